/*
 * Builds the bond option inquiry window on the desk inquiry base. The bond, strike, call-or-put,
 * contract-date and quote-method widgets sit on the base's upper panel, in its contract box and
 * second row. When an inquiry is made, fillContract turns them into OptInquiryTerms for
 * OptInquiryContract. enableContract locks or frees them together, and createConfirm supplies the
 * option confirmation dialog. The strike is checked key by key through OptStrikeKey in eventFilter
 * and is rewritten with two decimals when the user leaves it. A 0585 record refills the bond list
 * and keeps the typed bond.
 */
#include "desks/bondoption/TfrmOptInquiry.h"

#include "core/products/TOpt.h"
#include "core/text/CoreText.h"
#include "desks/bondoption/TfrmOptConfirmInquiry.h"
#include "desks/bondoption/engine/OptInquiryProfile.h"
#include "desks/common/frame/DeskWindowClass.h"
#include "desks/common/frame/engine/RecordKit.h"
#include "platform/Big5Text.h"
#include "platform/Clock.h"
#include "platform/VirtualKeys.h"
#include "platform/widgets/CurrencyEdit.h"
#include "platform/widgets/DatePicker.h"
#include "platform/widgets/NumericEditKeys.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace korz
{
namespace
{
// A small framed group of two radio buttons side by side, the first checked.
QGroupBox *radioGroup(QWidget *parent, const char *name, const char *title, const char *first,
                      const char *second, QButtonGroup *&group)
{
    auto *box = new QGroupBox(QString::fromUtf8(title), parent);
    box->setObjectName(QString::fromLatin1(name));
    auto *l = new QHBoxLayout(box);
    l->setContentsMargins(4, 0, 4, 0);
    group = new QButtonGroup(box);
    int id = 0;
    for (const char *text : {first, second}) {
        auto *b = new QRadioButton(QString::fromUtf8(text), box);
        // The buttons are named after the group with their index appended, for example rgCallPut0
        // and rgCallPut1.
        b->setObjectName(QString::fromLatin1(name) + QString::number(id));
        // The ids follow the order of the texts, 0 for the first and 1 for the second;
        // fillContract relies on id 1 to mean Put or premium.
        group->addButton(b, id++);
        l->addWidget(b);
    }
    group->button(0)->setChecked(true);
    return box;
}
} // namespace

TfrmOptInquiry::TfrmOptInquiry(QWidget *parent)
    : TDeskInquiryForm(OptInquiryProfile(), deskWindowTag("TfrmOptInquiry"), parent)
{
    setObjectName(QStringLiteral("frmOptInquiry"));
    setCaption(QString::fromUtf8("(債券選擇權-線上詢價)"));
    // The contract widgets are built on the base's upper panel; pnlHead only names it for this
    // window.
    pnlHead = UP_Panel;
    pnlHead->setObjectName(QStringLiteral("pnlHead"));
    cboBondID = new QComboBox(pnlHead);
    cboBondID->setObjectName(QStringLiteral("cboBondID"));
    // Its text stays when the list changes; a bond korzgw does not list is
    // refused there.
    cboBondID->setEditable(true);
    cboBondID->setInsertPolicy(QComboBox::NoInsert);
    cboBondID->lineEdit()->setMaxLength(7);
    cboBondID->setMinimumWidth(80);
    // On construction the combo's text is still empty, so FillBondList restores an empty text, and
    // the next line then selects the first bond if there is one.
    FillBondList();
    if (cboBondID->count() > 0)
        cboBondID->setCurrentIndex(0);
    edtBondRate = new QLineEdit(pnlHead);
    edtBondRate->setObjectName(QStringLiteral("edtBondRate"));
    // Six characters fit a strike of the form ddd.dd.
    edtBondRate->setMaxLength(6);
    edtBondRate->setFixedWidth(50);
    edtBondRate->setAlignment(Qt::AlignRight);
    // Routes the strike's key presses through eventFilter, which applies OptStrikeKey to them.
    edtBondRate->installEventFilter(this);
    // radioGroup sets callPut and quoteType through its reference parameter, so they are ready
    // before the tab order uses their buttons.
    rgCallPut = radioGroup(pnlHead, "rgCallPut", "買賣權", "Call", "Put", callPut);
    edtDate = new DatePicker(pnlHead);
    edtDate->setObjectName(QStringLiteral("edtDate"));
    rgQuoteType = radioGroup(pnlHead, "rgQuoteType", "報價方式", "波動度", "權利金", quoteType);
    contractBox()->addWidget(new QLabel(QString::fromUtf8("債券代號："), pnlHead));
    contractBox()->addWidget(cboBondID);
    contractBox()->addWidget(new QLabel(QString::fromUtf8("履約利率:"), pnlHead));
    contractBox()->addWidget(edtBondRate);
    contractBox()->addWidget(rgCallPut);
    // The date and the quote method in a row under the others.
    secondRow()->addWidget(new QLabel(QString::fromUtf8("契約到期日："), pnlHead));
    secondRow()->addWidget(edtDate);
    secondRow()->addWidget(rgQuoteType);
    secondRow()->addStretch(1);
    // Enter in the strike moves on, as in the amount.
    connect(edtBondRate, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
    // Shown as "0.00" once left.
    connect(edtBondRate, &QLineEdit::editingFinished, this, [this] {
        double v = 0;
        const std::string t = trimText(edtBondRate->text().toStdString());
        // A blank or unparsable strike is left as typed, while "5" becomes "5.00".
        if (!t.empty() && parseDecimalText(t, v))
            edtBondRate->setText(QString::number(v, 'f', 2));
    });
    // The tab order runs from the broker to the bond, strike, call-or-put, amount, date and quote
    // method, and then to the inquiry button.
    setTabOrder(cboBrokerName, cboBondID);
    setTabOrder(cboBondID, edtBondRate);
    setTabOrder(edtBondRate, callPut->button(0));
    setTabOrder(callPut->button(0), edtMoney);
    setTabOrder(edtMoney, edtDate);
    setTabOrder(edtDate, quoteType->button(0));
    setTabOrder(quoteType->button(0), cmdInquiry);
    refresh();
}

void TfrmOptInquiry::FillBondList()
{
    // The text is saved before clear() so that the user's typed bond survives the refill.
    const QString text = cboBondID->currentText();
    std::vector<std::string> bonds;
    // Without OptObj the list stays empty and only the saved text remains.
    if (OptObj)
        OptObj->GetBondList(bonds);
    // Blocking the combo's signals stops handlers from reacting to the emptied list while it is
    // rebuilt.
    const QSignalBlocker block(cboBondID);
    cboBondID->clear();
    for (const std::string &b : bonds)
        cboBondID->addItem(fromBig5(b));
    cboBondID->setEditText(text);
}

void TfrmOptInquiry::fillContract(InquiryEntry &e) const
{
    OptInquiryTerms t;
    t.bond = toBig5(cboBondID->currentText());
    t.strike = edtBondRate->text().toStdString();
    // Button id 1 is Put in the call/put group and the premium method in the quote group.
    t.put = callPut->checkedId() == 1;
    t.premium = quoteType->checkedId() == 1;
    t.date = edtDate->date();
    // Today's date from Clock is passed along with the terms.
    OptInquiryContract(e, t, Clock::now().date());
}

void TfrmOptInquiry::enableContract(bool on)
{
    for (QWidget *w :
         std::initializer_list<QWidget *>{cboBondID, edtBondRate, rgCallPut, edtDate, rgQuoteType})
        w->setEnabled(on);
}

QSize TfrmOptInquiry::initialSize() const
{
    // The width is the inquiry panel's width plus 692, and the height is fixed at 280.
    return QSize(inquiryPanelWidth() + 692, 280);
}

TDeskInquiryConfirmForm *TfrmOptInquiry::createConfirm()
{
    return new TfrmOptConfirmInquiry();
}

bool TfrmOptInquiry::deskRecord(const std::string &rec)
{
    // Only 0585 is handled here; every other code returns false.
    if (midField(rec, HeaderField::FunCode) != "0585")
        return false;
    FillBondList();
    return true;
}

bool TfrmOptInquiry::eventFilter(QObject *watched, QEvent *e)
{
    // The strike rule takes the typed characters; control keys pass.
    if (watched == edtBondRate && e->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(e);
        const QString typed = key->text();
        const bool control = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
        // Only one printable ASCII character typed without Ctrl or Alt is checked; anything else
        // goes straight to the base filter.
        if (!control && typed.size() == 1 && typed[0].unicode() >= 0x20 &&
            typed[0].unicode() < 0x7F) {
            // A selected strike is typed over: counted without it, at the
            // caret.
            const QString into = NumericEditKeys::typedInto(edtBondRate);
            const int at = NumericEditKeys::typedAt(edtBondRate);
            // The caret position is the byte length of the text before it, taken from the text as
            // it would be after a selection is replaced.
            const char c = OptStrikeKey(into.toStdString(), into.left(at).toStdString().size(),
                                        char(typed[0].unicode()));
            // A zero from OptStrikeKey refuses the key, and the event is swallowed.
            if (!c)
                return true;
            // A different character from OptStrikeKey is inserted in place of the typed one. The
            // same character falls through to normal typing.
            if (c != typed[0].toLatin1()) {
                edtBondRate->insert(QString(QChar(c)));
                return true;
            }
        }
    }
    return TDeskInquiryForm::eventFilter(watched, e);
}

} // namespace korz
