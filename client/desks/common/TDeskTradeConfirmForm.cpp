/*
 * Builds a desk's trade confirmation dialog from its profile and keeps its widgets in step with a
 * TradeConfirmEngine, whose changed hook calls refresh. The constructor lays out the profile's
 * rows in their listed order, creates the engine with hooks back into the form, and sends the two
 * buttons and Enter in the password box to BtnOKClick and BtnCancelClick. HandOver colours the
 * dialog for a buy or a sell quote and fills in the quote's texts before handing the quote to the
 * engine. When the form closes, the engine is asked first and the form is then freed, and
 * StopTimers tells the engine the form is closing.
 */
#include "desks/common/TDeskTradeConfirmForm.h"

#include "core/objects/TUserData.h"
#include "desks/common/ConfirmDialogLayout.h"
#include "desks/common/frame/DeskLogin.h"
#include "platform/Big5Text.h"
#include "platform/Guarded.h"
#include "platform/VirtualKeys.h"
#include "platform/WindowMessages.h"
#include "platform/widgets/DialogCaption.h"
#include "platform/widgets/StayOnTop.h"

#include <QCheckBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace korz
{
namespace
{
// Only the tag comes from the profile. The activate and close notices are fixed, and the form is
// sent as a buffer.
FrameSpec confirmSpec(const TradeConfirmProfile &profile)
{
    FrameSpec s;
    s.tag = profile.tag;
    // Every desk's dialog reports under 103, whatever its tag.
    s.notices.activate = true;
    s.notices.activateCode = "103";
    s.notices.activateNumber = 0;
    s.notices.close = FrameNotices::Close::Code;
    s.notices.closeCode = "103";
    s.sendForm = SendForm::Buffer;
    return s;
}
} // namespace

TDeskTradeConfirmForm::TDeskTradeConfirmForm(const TradeConfirmProfile &profile, QWidget *parent)
    : TDeskForm(confirmSpec(profile), Style::Normal, parent)
{
    // The dialog is a top-level window whose title bar carries no close, minimise or maximise
    // buttons.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    StayOnTop::keep(this);
    setAutoFillBackground(true);
    const TradeConfirmProfile::Form &form = profile.form;
    if (form.caption.get())
        setCaption(QString::fromUtf8(form.caption.get()));
    ConfirmDialogLayout layout(this);
    // No caption button at all: the window manager's title bar would bring its own.
    CaptionBar = new DialogCaption(this, false);
    using Row = TradeConfirmProfile::Form::Row;
    // A row kind the profile does not list never gets its widget built, so lbAmount, lblRight and
    // edtQty must be checked for null before use.
    for (const Row row : form.rows) {
        switch (row) {
        case Row::Key:
            LabBond_Id = layout.addTextRow(QString::fromUtf8(form.keyCaption.get()));
            break;
        case Row::Side:
            LabBuySale = layout.addTextRow(QString::fromUtf8("買賣別:"));
            break;
        case Row::Party:
            LabBuyBroker = layout.addTextRow(QString::fromUtf8("交易對象:"));
            break;
        case Row::Rate:
            LabRate = layout.addTextRow(QString::fromUtf8(form.rateCaption));
            break;
        case Row::Kind:
            lblRight = layout.addTextRow(QString::fromUtf8(form.kindCaption));
            lblRight->setObjectName("lblRight");
            break;
        case Row::Password:
            layout.addPasswordRow(txtPassword, CBPassword);
            break;
        case Row::Amount:
            if (form.fixedQuantity) {
                // One unit of the quote set is traded: its amount shows instead.
                lbAmount = layout.addTextRow(QString::fromUtf8(form.amountCaption.get()));
                lbAmount->setObjectName("lbAmount");
            } else {
                lblQty = new QLabel(QString::fromUtf8("數量:"));
                edtQty = new QSpinBox;
                // The range starts at 1 to 9 and is widened by refresh once the engine reports a
                // maximum. For example, a maximum of 5 gives a range of 1 to 5, resets the value
                // to 1 and shows "5".
                edtQty->setRange(1, 9);
                edtQty->setValue(1);
                edtQty->setObjectName("edtQty");
                lblMaxQty = new QLabel;
                layout.addRow(lblQty, edtQty, lblMaxQty);
                // The maximum label stays hidden until refresh has a maximum to show in it.
                lblMaxQty->setVisible(false);
            }
            break;
        }
    }
    layout.addButtons(QString::fromUtf8(form.okText.get()),
                      QString::fromUtf8(form.cancelText.get()), BtnOK, BtnCancel);
    layout.addStatusBar(StatusBar1, {120, 120, 125});
    // The form's client size under the caption bar, or what its texts need.
    resize(form.width, form.height + CaptionBar->sizeHint().height());

    TradeConfirmEngine::Hooks hooks;
    // Every engine change repaints the whole dialog through refresh.
    hooks.changed = [this] { refresh(); };
    // Closing from inside a handler: the form goes once the event is handled.
    hooks.close = [this] { Close(); };
    hooks.loggedIn = [] { return DeskLoggedIn(); };
    engine_ = std::make_unique<TradeConfirmEngine>(profile, deskFrame(), hooks);
    connect(BtnOK, &QPushButton::clicked, this,
            [this] { guarded("BtnOKClick", [this] { BtnOKClick(); }); });
    connect(BtnCancel, &QPushButton::clicked, this,
            [this] { guarded("BtnCancelClick", [this] { BtnCancelClick(); }); });
    // The filter catches Enter in the password box, so that key confirms the trade instead of
    // doing anything else.
    txtPassword->installEventFilter(this);
    // Enter in the quantity presses 確定交易 (the default button), Esc 取消交易
    // while it is enabled.
    setDefaultButton(BtnOK);
    setCancelButton(BtnCancel);
    InitForm();
}

TDeskTradeConfirmForm::~TDeskTradeConfirmForm() = default;

void TDeskTradeConfirmForm::HandOver(const TradeConfirmHandOver &h, bool buyQuote,
                                     const QString &caption)
{
    if (!caption.isEmpty())
        setCaption(caption);
    // A buy quote shows green text on a pale green ground, and a sell quote shows red text on a
    // pale red ground.
    const QColor font = buyQuote ? QColor(0, 128, 0) : QColor(255, 0, 0);
    for (QLabel *l : {LabBuySale, LabBuyBroker}) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, font);
        l->setPalette(p);
    }
    QPalette p = palette();
    p.setColor(QPalette::Window, buyQuote ? QColor(204, 255, 204) : QColor(255, 193, 193));
    setPalette(p);
    LabBond_Id->setText(fromBig5(h.contract));
    LabBuySale->setText(fromBig5(h.sideLabel));
    LabBuyBroker->setText(fromBig5(h.dealerName));
    if (lbAmount)
        lbAmount->setText(fromBig5(h.amount));
    if (lblRight)
        lblRight->setText(fromBig5(h.kindText));
    // A remembered password is filled in with its box ticked. Otherwise the password and the box
    // are left as they were.
    if (UserData && UserData->RememberPassword) {
        CBPassword->setChecked(true);
        txtPassword->setText(fromBig5(UserData->Password));
    }
    // The engine gets the quote only after the labels are set. The rate, the status texts and
    // which buttons are enabled come from the engine's own state through refresh.
    engine_->HandOver(h);
}

void TDeskTradeConfirmForm::refresh()
{
    const TradeConfirmEngine &e = *engine_;
    LabRate->setText(fromBig5(e.rateText()));
    // The three status panes take the engine's status texts 0 to 2 in order.
    for (int i = 0; i < 3; ++i)
        StatusBar1[i]->setText(fromBig5(e.status()[size_t(i)]));
    BtnOK->setEnabled(e.okEnabled());
    BtnCancel->setEnabled(e.cancelEnabled());
    CBPassword->setEnabled(e.rememberEnabled());
    if (!edtQty)
        return;
    const bool qty = e.quantityEnabled();
    lblQty->setEnabled(qty);
    edtQty->setEnabled(qty);
    lblMaxQty->setEnabled(qty);
    // The range is reset only when the engine's maximum differs from the current one, so repeated
    // refreshes keep a quantity the dealer has chosen. A maximum below 2 leaves the range as it
    // is.
    if (qty && e.quantityMax() >= 2 && edtQty->maximum() != e.quantityMax()) {
        edtQty->setRange(1, e.quantityMax());
        edtQty->setValue(1);
        lblMaxQty->setText(QString::number(e.quantityMax()));
        lblMaxQty->setVisible(true);
    } else if (!qty) {
        // While quantity entry is disabled, the quantity goes back to 1.
        edtQty->setValue(1);
    }
}

void TDeskTradeConfirmForm::BtnOKClick()
{
    // Enter in the password box calls this method directly, bypassing the button, so the button's
    // enabled state has to be checked here.
    if (!BtnOK->isEnabled())
        return;
    // A form without a quantity box always sends a quantity of 1.
    engine_->BtnOKClick(toBig5(txtPassword->text()), edtQty ? edtQty->value() : 1,
                        CBPassword->isChecked());
}

void TDeskTradeConfirmForm::BtnCancelClick()
{
    if (BtnCancel->isEnabled())
        Close();
}

std::intptr_t TDeskTradeConfirmForm::handleMessage(const WindowMessage &m)
{
    // The message is answered here and not passed on: the dialog is shown, raised and given the
    // focus.
    if (m.msg == WM_BRINGTOFRONT) {
        Show();
        raise();
        activateWindow();
        return 0;
    }
    return TDeskForm::handleMessage(m);
}

bool TDeskTradeConfirmForm::DeskFormCloseQuery()
{
    bool ok = true;
    // The engine decides whether the dialog may close.
    guarded("FormCloseQuery", [&] { ok = engine_->CloseQuery(); });
    return ok;
}

void TDeskTradeConfirmForm::DeskFormClose(CloseAction &action)
{
    // The form is freed whenever it closes.
    action = CloseAction::Free;
}

void TDeskTradeConfirmForm::StopTimers()
{
    engine_->FormClose();
}

bool TDeskTradeConfirmForm::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == txtPassword && e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        // The Enter key is consumed after confirming, so it goes no further than this one press.
        if (VirtualKeyOf(k->key()) == VK_RETURN) {
            guarded("txtPasswordKeyPress", [this] { BtnOKClick(); });
            return true;
        }
    }
    return TDeskForm::eventFilter(watched, e);
}

} // namespace korz
