/*
 * Builds the FIX settings dialog and keeps its line edits in step with a FixSetupModel, which
 * holds every value as Big5 text. The model loads its values in FormCreate and showModel copies
 * them into the widgets. Three edits report each user edit to the model at once. The other
 * editable fields reach the model only through readFields when OK is pressed. Whether the detail
 * panel shows is part of the model, and both the detail button and Shift+Ctrl+F12 toggle it.
 */
#include "core/login/TfrmFixSetup.h"

#include "platform/Big5Text.h"
#include "platform/VirtualKeys.h"
#include "platform/widgets/StayOnTop.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <array>

namespace korz
{
namespace
{

// Each edit carries an object name, such as "edMsgHost", so it can be found by name.
QLineEdit *edit(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

// One channel's group: sender, target, host and port, the edits named
// "ed" + channel + field.
QGroupBox *channelGroup(QWidget *parent, const char *title, const char *channel,
                        const std::array<QLineEdit **, 4> &edits)
{
    // The fields and labels are parallel to the edits array, so callers must pass the pointers in
    // the order sender, target, host, port.
    static const char *const fields[] = {"SenderID", "TargetID", "Host", "Port"};
    static const char *const labels[] = {"Sender ID：", "Target ID：", "Host：", "Port："};
    auto *group = new QGroupBox(QString::fromLatin1(title), parent);
    auto *form = new QFormLayout(group);
    for (size_t i = 0; i < edits.size(); ++i) {
        // For example, channel "Msg" with field "Port" gives "edMsgPort".
        const std::string name = std::string("ed") + channel + fields[i];
        *edits[i] = edit(group, name.c_str());
        // Labels go through fromUtf8 because they hold full-width colons, while titles and names
        // are plain Latin-1.
        form->addRow(QString::fromUtf8(labels[i]), *edits[i]);
    }
    return group;
}

} // namespace

// Builds both panels, loads the model and shows it, then sizes and centres the dialog before
// connecting signals.
TfrmFixSetup::TfrmFixSetup(const std::string &iniPath, const std::string &programDir,
                           QWidget *parent)
    : Form(Style::Normal, parent), model_(iniPath, programDir)
{
    setObjectName(QStringLiteral("frmFixSetup"));
    setCaption(QStringLiteral("Fix Setup"));
    // A free dialog kept above the main window, not an MDI child.
    setWindowFlags(Qt::Dialog);
    StayOnTop::keep(this);
    setTag(kTag);

    TopPanel = new QWidget(this);
    auto *top = new QFormLayout(TopPanel);
    edtGatewayIpAddress = edit(TopPanel, "edtGatewayIpAddress");
    edtFIXSenderID = edit(TopPanel, "edtFIXSenderID");
    top->addRow(QString::fromUtf8("資訊伺服器 網路位址："), edtGatewayIpAddress);
    top->addRow(QString::fromUtf8("FIX Sender ID："), edtFIXSenderID);
    btOK = new QPushButton(QString::fromUtf8("確 認"), TopPanel);
    btOK->setObjectName(QStringLiteral("btOK"));
    btOK->setDefault(true);
    btClose = new QPushButton(QString::fromUtf8("取 消"), TopPanel);
    btClose->setObjectName(QStringLiteral("btClose"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btOK);
    buttons->addWidget(btClose);
    top->addRow(buttons);

    DetailPanel = new QWidget(this);
    auto *detail = new QVBoxLayout(DetailPanel);
    // The member pointers are passed by address so channelGroup fills them in.
    auto *msg = channelGroup(DetailPanel, "Message Channel", "Msg",
                             {&edMsgSenderID, &edMsgTargetID, &edMsgHost, &edMsgPort});
    auto *file = channelGroup(DetailPanel, "File Channel", "File",
                              {&edFileSenderID, &edFileTargetID, &edFileHost, &edFilePort});
    auto *rest = new QFormLayout;
    edBasePath = edit(DetailPanel, "edBasePath");
    edProfile = edit(DetailPanel, "edProfile");
    edHeartBeat = edit(DetailPanel, "edHeartBeat");
    rest->addRow(QString::fromUtf8("BasePath："), edBasePath);
    rest->addRow(QString::fromUtf8("ProFile："), edProfile);
    rest->addRow(QString::fromUtf8("HeartBeat："), edHeartBeat);
    detail->addWidget(msg);
    detail->addWidget(file);
    detail->addLayout(rest);
    Button6 = new QPushButton(QString::fromUtf8("詳細"), DetailPanel);
    Button6->setObjectName(QStringLiteral("Button6"));
    detail->addWidget(Button6);

    // These read-only edits are never read back in readFields, so the model keeps its own values
    // for them.
    edMsgTargetID->setReadOnly(true);
    edFileTargetID->setReadOnly(true);
    edFileHost->setReadOnly(true);
    edFileHost->setEnabled(false);
    edProfile->setReadOnly(true);
    edProfile->setEnabled(false);
    edHeartBeat->setReadOnly(true);

    auto *layout = new QVBoxLayout(this);
    // With a fixed size constraint the dialog shrinks and grows as the detail panel is hidden or
    // shown.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(TopPanel);
    layout->addWidget(DetailPanel);

    // The model must be loaded before showModel, and showModel must run before adjustSize so the
    // size matches whether the detail panel is visible.
    model_.FormCreate();
    showModel();
    adjustSize();
    // Centres the dialog over the main form. For example, a main-form centre of (800,450) and a
    // 400x300 dialog, whose rect centre is (199,149), gives a top-left of (601,301).
    if (const Form *main = Form::mainForm())
        move(main->frameGeometry().center() - rect().center());

    // textEdited fires only on user edits, not on setText, so showModel's updates do not loop back
    // into the model. showModel then shows whatever the change handler set in other fields.
    connect(edtGatewayIpAddress, &QLineEdit::textEdited, this, [this](const QString &t) {
        model_.edtGatewayIpAddressChange(toBig5(t));
        showModel();
    });
    connect(edtFIXSenderID, &QLineEdit::textEdited, this, [this](const QString &t) {
        model_.edtFIXSenderIDChange(toBig5(t));
        showModel();
    });
    connect(edMsgHost, &QLineEdit::textEdited, this, [this](const QString &t) {
        model_.edMsgHostChange(toBig5(t));
        showModel();
    });
    connect(btOK, &QPushButton::clicked, this, &TfrmFixSetup::btOKClick);
    connect(btClose, &QPushButton::clicked, this, &TfrmFixSetup::btCloseClick);
    connect(Button6, &QPushButton::clicked, this, &TfrmFixSetup::Button6Click);
}

// Copies every model value into its edit and sets the detail panel and button caption.
void TfrmFixSetup::showModel()
{
    const std::pair<QLineEdit *, const std::string *> fields[] = {
        {edtGatewayIpAddress, &model_.edtGatewayIpAddress},
        {edtFIXSenderID, &model_.edtFIXSenderID},
        {edMsgSenderID, &model_.edMsgSenderID},
        {edMsgTargetID, &model_.edMsgTargetID},
        {edMsgHost, &model_.edMsgHost},
        {edMsgPort, &model_.edMsgPort},
        {edFileSenderID, &model_.edFileSenderID},
        {edFileTargetID, &model_.edFileTargetID},
        {edFileHost, &model_.edFileHost},
        {edFilePort, &model_.edFilePort},
        {edBasePath, &model_.edBasePath},
        {edProfile, &model_.edProfile},
        {edHeartBeat, &model_.edHeartBeat}};
    for (const auto &[e, v] : fields) {
        const QString text = fromBig5(*v);
        // Texts are only set when they differ, because setText moves the cursor and drops the undo
        // history of the field being typed in.
        if (e->text() != text)
            e->setText(text);
    }
    DetailPanel->setVisible(model_.detailShown);
    // The button caption shows the action the next click will take.
    Button6->setText(model_.detailShown ? QString::fromUtf8("隱 藏") : QString::fromUtf8("詳細"));
}

// Copies only the editable fields back into the model, converted to Big5.
void TfrmFixSetup::readFields()
{
    model_.edtGatewayIpAddress = toBig5(edtGatewayIpAddress->text());
    model_.edtFIXSenderID = toBig5(edtFIXSenderID->text());
    model_.edMsgSenderID = toBig5(edMsgSenderID->text());
    model_.edMsgHost = toBig5(edMsgHost->text());
    model_.edMsgPort = toBig5(edMsgPort->text());
    model_.edFileSenderID = toBig5(edFileSenderID->text());
    model_.edFilePort = toBig5(edFilePort->text());
    model_.edBasePath = toBig5(edBasePath->text());
}

void TfrmFixSetup::btOKClick()
{
    // Fields without a change handler reach the model only here, so this must precede the model's
    // OK handling.
    readFields();
    // The dialog stays open when the model rejects the values.
    if (model_.btOKClick())
        Close();
}

void TfrmFixSetup::Button6Click()
{
    model_.Button6Click();
    showModel();
}

void TfrmFixSetup::keyPressEvent(QKeyEvent *e)
{
    // Shift and Ctrl must both be held; other modifiers do not stop the toggle. Any other key goes
    // to the base form.
    if (VirtualKeyOf(e->key()) == VK_F12 && (e->modifiers() & Qt::ShiftModifier) &&
        (e->modifiers() & Qt::ControlModifier)) {
        Button6Click();
        e->accept();
        return;
    }
    Form::keyPressEvent(e);
}

void TfrmFixSetup::FormClose(CloseAction &action)
{
    // Closing frees the dialog instead of only hiding it.
    action = CloseAction::Free;
}

} // namespace korz
