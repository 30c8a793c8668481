/*
 * Login MDI child window that mirrors a LoginModel. Its constructor registers the window with
 * FormRegistry under LoginModel::kTag and installs callbacks the model uses to refresh or close
 * the window. The model holds all state: field values, read-only and enabled flags, what the login
 * waits for, and busy. readFields pushes the widgets into the model before a login, and showModel
 * pulls the model back into the widgets. Dispatched data messages go to the model. The
 * registration is removed once, on close or at destruction, whichever comes first.
 */
#include "core/login/TfrmLogin.h"

#include "core/objects/FormRegistry.h"
#include "core/text/TextHelpers.h"
#include "platform/Big5Text.h"
#include "platform/VirtualKeys.h"
#include "platform/WindowMessages.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>

namespace korz
{

TfrmLogin::TfrmLogin(const std::string &iniPath, const std::string &brokerListFile,
                     WindowHandle mainWindow, QWidget *parent)
    : Form(Style::MDIChild, parent), model_(iniPath, brokerListFile, mainWindow)
{
    setObjectName(QStringLiteral("frmLogin"));
    setCaption(QString::fromUtf8("衍生性商品"));
    // The same tag is used for the form and for the registry entry.
    setTag(LoginModel::kTag);
    WindowHandle h = Handle();
    FormRegistry(LoginModel::kTag, frRegister, key_, h);
    // registered_ makes unregister run only once, so FormClose and the destructor can both call
    // it.
    registered_ = true;

    cboServer = new QComboBox(this);
    cboServer->setObjectName(QStringLiteral("cboServer"));
    cboBrokerID = new QComboBox(this);
    cboBrokerID->setObjectName(QStringLiteral("cboBrokerID"));
    cboBrokerID->setEditable(true);
    // Enter in the dealer box logs in; it does not add the typed text to the list.
    cboBrokerID->setInsertPolicy(QComboBox::NoInsert);
    txtUserID = new QLineEdit(this);
    txtUserID->setObjectName(QStringLiteral("txtUserID"));
    // Both user ID and password are limited to eight characters.
    txtUserID->setMaxLength(8);
    txtPassword = new QLineEdit(this);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setMaxLength(8);
    txtPassword->setEchoMode(QLineEdit::Password);
    cmdLogin = new QPushButton(QString::fromUtf8("上 機[&L]"), this);
    cmdLogin->setObjectName(QStringLiteral("cmdLogin"));
    cmdLogin->setDefault(true);
    cmdLogin->setAutoDefault(true);
    cmdCancel = new QPushButton(QString::fromUtf8("取 消[&C]"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // Enter on the focused cancel button cancels.
    cmdCancel->setAutoDefault(true);
    auto *form = new QFormLayout(this);
    form->addRow(QString::fromUtf8("主機："), cboServer);
    form->addRow(QString::fromUtf8("券商："), cboBrokerID);
    form->addRow(QString::fromUtf8("帳號："), txtUserID);
    form->addRow(QString::fromUtf8("密碼："), txtPassword);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdLogin);
    buttons->addWidget(cmdCancel);
    form->addRow(buttons);
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    // The window has a fixed size: room for the longest text from the start.
    const QFontMetrics fm = lblStatus->fontMetrics();
    lblStatus->setMinimumSize(fm.horizontalAdvance(QString::fromUtf8("正在連線 Gateway，請稍候…")),
                              fm.height());
    form->addRow(lblStatus);
    form->setSizeConstraint(QLayout::SetFixedSize);

    // The callbacks are set before FormCreate so anything FormCreate triggers already reaches this
    // window.
    model_.onClose = [this] { Close(); };
    model_.onChanged = [this] { showModel(); };
    model_.FormCreate();
    // The lists are filled after the model has loaded them and before showModel, so ServerIndex
    // has items to select.
    for (const std::string &s : model_.Servers)
        cboServer->addItem(fromBig5(s));
    for (const std::string &b : model_.BrokerItems)
        cboBrokerID->addItem(fromBig5(b));
    showModel();
    // The user starts typing where the login needs him: the user ID, or the
    // password when the last user is filled in already.
    (txtUserID->text().isEmpty() ? txtUserID : txtPassword)->setFocus();

    connect(cmdLogin, &QPushButton::clicked, this, &TfrmLogin::cmdLoginClick);
    connect(cmdCancel, &QPushButton::clicked, this, &TfrmLogin::cmdCancelClick);
}

TfrmLogin::~TfrmLogin()
{
    // Covers a window destroyed without going through FormClose.
    unregister();
}

void TfrmLogin::unregister()
{
    if (!registered_)
        return;
    registered_ = false;
    WindowHandle h = Handle();
    FormRegistry(LoginModel::kTag, frUnregister, key_, h);
}

void TfrmLogin::showModel()
{
    cboServer->setCurrentIndex(model_.ServerIndex);
    // Setting only changed texts keeps the cursor where the user is typing.
    if (cboBrokerID->currentText() != fromBig5(model_.BrokerText))
        cboBrokerID->setEditText(fromBig5(model_.BrokerText));
    if (txtUserID->text() != fromBig5(model_.UserID))
        txtUserID->setText(fromBig5(model_.UserID));
    if (txtPassword->text() != fromBig5(model_.Password))
        txtPassword->setText(fromBig5(model_.Password));
    txtUserID->setReadOnly(model_.InputReadOnly);
    txtPassword->setReadOnly(model_.InputReadOnly);
    cmdLogin->setEnabled(model_.LoginEnabled);
    cmdCancel->setEnabled(model_.CancelEnabled);
    switch (model_.WaitingFor) {
    case LoginModel::Waiting::Connection:
        lblStatus->setText(QString::fromUtf8("正在連線 Gateway，請稍候…"));
        break;
    case LoginModel::Waiting::Answer:
        lblStatus->setText(QString::fromUtf8("已連線，等待登入回應…"));
        break;
    case LoginModel::Waiting::Nothing:
        lblStatus->clear();
        break;
    }
    // The wait cursor is set on the main form too, not only on this window.
    const auto cursor = model_.Busy ? Qt::WaitCursor : Qt::ArrowCursor;
    setCursor(cursor);
    if (Form *main = Form::mainForm())
        main->setCursor(cursor);
    // FocusUserID is a one-shot request, cleared here so later refreshes do not take the focus
    // again.
    if (model_.FocusUserID) {
        model_.FocusUserID = false;
        txtUserID->setFocus();
    }
}

void TfrmLogin::readFields()
{
    model_.ServerIndex = cboServer->currentIndex();
    model_.BrokerText = toBig5(cboBrokerID->currentText());
    model_.UserID = toBig5(txtUserID->text());
    model_.Password = toBig5(txtPassword->text());
}

void TfrmLogin::cmdLoginClick()
{
    // The model gets the typed values first. The login call is passed the current time as HHMMSS,
    // and the second showModel shows the state the login left.
    readFields();
    showModel();
    model_.cmdLoginClick(NowHHMMSS());
    showModel();
}

void TfrmLogin::cmdCancelClick()
{
    // Cancelling only tells the model; any change to the window comes back through onChanged or
    // onClose.
    model_.cmdCancelClick();
}

std::intptr_t TfrmLogin::handleMessage(const WindowMessage &m)
{
    if (m.msg == WM_DISPATCHDATA) {
        // wParam is narrowed to int and passed to the model with the message text; the message
        // counts as handled.
        model_.WMDispatchData(int(m.wParam), m.text);
        return 0;
    }
    return Form::handleMessage(m);
}

void TfrmLogin::keyPressEvent(QKeyEvent *e)
{
    QPushButton *button = nullptr;
    const VirtualKey vk = VirtualKeyOf(e->key());
    if (vk == VK_RETURN)
        button = cmdLogin;
    else if (vk == VK_ESCAPE)
        button = cmdCancel;
    // Any modifier other than the keypad one sends the key to the base form. Keypad Enter still
    // logs in, while Ctrl+Enter does not.
    if (!button || e->modifiers() & ~Qt::KeypadModifier) {
        Form::keyPressEvent(e);
        return;
    }
    // The key is consumed even when the button is disabled, so it does nothing then.
    e->accept();
    if (button->isEnabled())
        button->click();
}

void TfrmLogin::FormClose(CloseAction &action)
{
    // Unregisters before the window is freed, so the main window no longer finds it under the tag.
    unregister();
    // The password does not stay behind in the window.
    model_.Password.clear();
    txtPassword->clear();
    action = CloseAction::Free;
}

} // namespace korz
