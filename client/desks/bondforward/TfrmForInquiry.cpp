/*
 * Adds a contract date picker and a bond code combo to the desk inquiry form's header, and fills
 * the combo from the inquiry profile's product. It supplies the hooks the base form calls:
 * fillContract turns the two fields into an inquiry entry, enableContract locks and unlocks them,
 * and createConfirm makes the bond forward dialog. The combo is editable but inserts nothing, so a
 * typed code reaches ForInquiryContract as text, together with every code in the list for
 * checking.
 */
#include "desks/bondforward/TfrmForInquiry.h"

#include "core/products/TTradeObj.h"
#include "desks/bondforward/TfrmForConfirmInquiry.h"
#include "desks/bondforward/engine/ForInquiryProfile.h"
#include "desks/common/frame/DeskWindowClass.h"
#include "platform/Big5Text.h"
#include "platform/Clock.h"
#include "platform/PickList.h"
#include "platform/widgets/CurrencyEdit.h"
#include "platform/widgets/DatePicker.h"
#include "platform/widgets/QtPickList.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace korz
{

TfrmForInquiry::TfrmForInquiry(QWidget *parent)
    : TDeskInquiryForm(ForInquiryProfile(), deskWindowTag("TfrmForInquiry"), parent)
{
    setObjectName(QStringLiteral("frmForInquiry"));
    setCaption(QString::fromUtf8("(債券遠期-線上詢價)"));
    // The header is the base form's UP_Panel, not a new widget; the new labels and fields are
    // parented to it.
    pnlHead = UP_Panel;
    pnlHead->setObjectName(QStringLiteral("pnlHead"));
    edtDate = new DatePicker(pnlHead);
    edtDate->setObjectName(QStringLiteral("edtDate"));
    cboBondID = new QComboBox(pnlHead);
    cboBondID->setObjectName(QStringLiteral("cboBondID"));
    // A code may be typed; the inquiry takes only one of the list.
    cboBondID->setEditable(true);
    cboBondID->setInsertPolicy(QComboBox::NoInsert);
    cboBondID->setMinimumWidth(80);
    if (TTradeObj *product = ForInquiryProfile().product()) {
        ComboPickList combo(cboBondID);
        product->FillProductCombo(combo);
    }
    // With no product or an empty product list the combo stays empty, and currentText is then an
    // empty code.
    if (cboBondID->count() > 0)
        cboBondID->setCurrentIndex(0);
    contractBox()->addWidget(new QLabel(QString::fromUtf8("契約到期日："), pnlHead));
    contractBox()->addWidget(edtDate);
    contractBox()->addWidget(new QLabel(QString::fromUtf8("債券代號："), pnlHead));
    contractBox()->addWidget(cboBondID);
    // Puts the two new fields in the tab order between the broker and the amount, both owned by
    // the base form.
    setTabOrder(cboBrokerName, edtDate);
    setTabOrder(edtDate, cboBondID);
    setTabOrder(cboBondID, edtMoney);
    setTabOrder(edtMoney, cmdInquiry);
    refresh();
}

void TfrmForInquiry::fillContract(InquiryEntry &e) const
{
    std::vector<std::string> bonds;
    for (int i = 0; i < cboBondID->count(); ++i)
        bonds.push_back(toBig5(cboBondID->itemText(i)));
    // The client clock's date goes in beside the picked contract date, and the texts go in as
    // Big5.
    ForInquiryContract(e, toBig5(cboBondID->currentText()), edtDate->date(), Clock::now().date(),
                       bonds);
}

void TfrmForInquiry::enableContract(bool on)
{
    edtDate->setEnabled(on);
    cboBondID->setEnabled(on);
}

TDeskInquiryConfirmForm *TfrmForInquiry::createConfirm()
{
    // Each call makes a new dialog with no parent.
    return new TfrmForConfirmInquiry();
}

} // namespace korz
