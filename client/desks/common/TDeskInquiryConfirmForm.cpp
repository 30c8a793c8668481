/*
 * Shows a desk's inquiry confirmation dialog and relays its input to an InquiryConfirmEngine. The
 * profile's confirm rows build the caption and value labels, and each row's item binds its value
 * label to a field. HandOver fills those labels, sets the side colours and a remembered password,
 * and only then passes the deal to the engine. The engine calls changed to refresh the status bar,
 * the buttons and the counter, and calls close to shut the dialog.
 */
#include "desks/common/TDeskInquiryConfirmForm.h"

#include "core/objects/TUserData.h"
#include "desks/common/ConfirmDialogLayout.h"
#include "desks/common/frame/DeskLogin.h"
#include "platform/Big5Text.h"
#include "platform/Guarded.h"
#include "platform/widgets/DialogCaption.h"
#include "platform/widgets/StayOnTop.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace korz
{
namespace
{
// Takes the tag from the profile's confirm part, and sends its form in parts under the
// sent-inquiry-confirm log mark.
FrameSpec inquiryConfirmSpec(const InquiryProfile &profile)
{
    FrameSpec s;
    s.tag = profile.confirm.tag;
    // Every desk's dialog reports its closing under 104, whatever its tag.
    s.notices.close = FrameNotices::Close::Code;
    s.notices.closeCode = "104";
    s.sendForm = SendForm::Parts;
    s.sendMark = LogMark::SentInquiryConfirm;
    return s;
}
} // namespace

TDeskInquiryConfirmForm::TDeskInquiryConfirmForm(const InquiryProfile &profile, QWidget *parent)
    : TDeskForm(inquiryConfirmSpec(profile), Style::Normal, parent), p_(profile)
{
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    StayOnTop::keep(this);
    setAutoFillBackground(true);
    setCaption(QString::fromUtf8(profile.confirm.caption.get()));
    ConfirmDialogLayout layout(this);
    // Its one caption button closes it; the window manager's title bar would
    // bring minimise and maximise too.
    CaptionBar = new DialogCaption(this, true);
    using Item = InquiryProfile::Confirm::Item;
    // A row whose item has no case here gets its labels but no field. HandOver checks the due
    // date, call/put and strike labels for null, while the key, rate, side, party and amount
    // labels are used directly, so the profile's rows must include those.
    for (const InquiryProfile::Confirm::Row &row : profile.confirm.rows.get()) {
        auto *caption = new QLabel(QString::fromUtf8(row.caption), this);
        auto *value = new QLabel(this);
        layout.addRow(caption, value);
        value->setObjectName(QString::fromUtf8(row.objectName));
        if (row.captionName)
            caption->setObjectName(QString::fromUtf8(row.captionName));
        switch (row.item) {
        case Item::Key:
            LabBond_Id = value;
            break;
        case Item::DueDate:
            LblDueDate = value;
            break;
        case Item::Rate:
            LabRate = value;
            rateCaption_ = caption;
            break;
        case Item::CallPut:
            lblCallPut = value;
            break;
        case Item::Strike:
            lblBondRate = value;
            break;
        case Item::Side:
            LabBuySale = value;
            break;
        case Item::Party:
            LabTrader = value;
            break;
        case Item::Amount:
            lblAmount = value;
            break;
        }
    }
    layout.addPasswordRow(txtPassword, CBPassword);
    layout.addButtons(QString::fromUtf8("確定交易[&D]"), QString::fromUtf8("離    開[&X]"), BtnOK,
                      BtnCancel);
    BtnOK->setAutoDefault(true);
    // Placed beside the buttons but kept hidden. refresh still writes the engine's counter into
    // it.
    lblCounter = new QLabel;
    lblCounter->setVisible(false);
    layout.addBesideButtons(lblCounter);
    layout.addStatusBar(StatusBar1, {120, 100, 125});
    // The caption bar's height is added to the profile's height, so the rows keep their full
    // height under it.
    resize(profile.confirm.width, profile.confirm.height + CaptionBar->sizeHint().height());

    InquiryConfirmEngine::Hooks hooks;
    hooks.changed = [this] { refresh(); };
    hooks.close = [this] { Close(); };
    hooks.loggedIn = [] { return DeskLoggedIn(); };
    engine_ = std::make_unique<InquiryConfirmEngine>(profile, deskFrame(), hooks);
    connect(BtnOK, &QPushButton::clicked, this,
            [this] { guarded("BtnOKClick", [this] { BtnOKClick(); }); });
    connect(BtnCancel, &QPushButton::clicked, this,
            [this] { guarded("BtnCancelClick", [this] { BtnCancelClick(); }); });
    // Enter presses 確定交易 (the default button), Esc 離開 while it is enabled.
    setDefaultButton(BtnOK);
    setCancelButton(BtnCancel);
    InitForm();
    refresh();
}

TDeskInquiryConfirmForm::~TDeskInquiryConfirmForm() = default;

void TDeskInquiryConfirmForm::HandOver(const InquiryConfirmHandOver &h)
{
    // A buy quote: the dealer sells, in red on light green; a sell quote:
    // he buys, in green on light red.
    QPalette side = LabBuySale->palette();
    side.setColor(QPalette::WindowText, h.buyQuote ? QColor(255, 0, 0) : QColor(0, 128, 0));
    LabBuySale->setPalette(side);
    QPalette p = palette();
    p.setColor(QPalette::Window, h.buyQuote ? QColor(204, 255, 204) : QColor(255, 193, 193));
    setPalette(p);
    LabBond_Id->setText(fromBig5(h.contract));
    if (LblDueDate)
        LblDueDate->setText(fromBig5(h.dueDate));
    LabRate->setText(fromBig5(h.rate));
    if (lblCallPut)
        lblCallPut->setText(fromBig5(h.callPut));
    if (lblBondRate)
        lblBondRate->setText(fromBig5(h.strike));
    // The rate's caption names the quote method the quote was asked in.
    if (const InquiryProfile::QuoteMethod *m = p_.method(h.method))
        rateCaption_->setText(QString::fromUtf8(m->label));
    lblAmount->setText(fromBig5(h.amount));
    LabBuySale->setText(QString::fromUtf8(h.buyQuote ? "確定賣出" : "確定買進"));
    LabTrader->setText(fromBig5(h.traderText));
    // A remembered password is filled in and its box ticked. Otherwise both are left as they were.
    if (UserData && UserData->RememberPassword) {
        CBPassword->setChecked(true);
        txtPassword->setText(fromBig5(UserData->Password));
    }
    // The labels are filled before the engine gets the deal, so any refresh the engine triggers
    // finds them set.
    engine_->HandOver(h);
}

void TDeskInquiryConfirmForm::refresh()
{
    const InquiryConfirmEngine &e = *engine_;
    for (int i = 0; i < 3; ++i)
        StatusBar1[i]->setText(fromBig5(e.status()[size_t(i)]));
    // The first status panel shows sunken while OK is enabled and raised while it is not.
    StatusBar1[0]->setFrameStyle(QFrame::Panel | (e.okEnabled() ? QFrame::Sunken : QFrame::Raised));
    BtnOK->setEnabled(e.okEnabled());
    BtnCancel->setEnabled(e.cancelEnabled());
    lblCounter->setText(QString::number(e.counter()));
}

void TDeskInquiryConfirmForm::BtnOKClick()
{
    // Enter and the button's mnemonic also come through here, so the enabled state is checked
    // again. The password goes to the engine in Big5 with the remember flag.
    if (BtnOK->isEnabled())
        engine_->BtnOKClick(toBig5(txtPassword->text()), CBPassword->isChecked());
}

void TDeskInquiryConfirmForm::BtnCancelClick()
{
    // Esc reaches this through the cancel button, so a disabled 離開 does not close the dialog.
    if (BtnCancel->isEnabled())
        Close();
}

bool TDeskInquiryConfirmForm::DeskFormCloseQuery()
{
    bool ok = true;
    // The engine decides whether the dialog may close.
    guarded("FormCloseQuery", [&] { ok = engine_->CloseQuery(); });
    return ok;
}

void TDeskInquiryConfirmForm::DeskFormClose(CloseAction &action)
{
    action = CloseAction::Free;
}

void TDeskInquiryConfirmForm::StopTimers()
{
    // Stopping the timers is where the engine is told the dialog closes.
    engine_->FormClose();
}

} // namespace korz
