/*
 * Adds the IRS tenor to the desk's inquiry form. Two editable combos for years and months sit in
 * the contract box, and fillContract turns their texts into the record's tenor through
 * IrsInquiryTenor.
 */
#include "desks/irs/TfrmIrsInquiry.h"

#include "desks/common/frame/DeskWindowClass.h"
#include "desks/irs/TfrmIrsConfirmInquiry.h"
#include "desks/irs/engine/IrsInquiryProfile.h"
#include "platform/Big5Text.h"
#include "platform/widgets/CurrencyEdit.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace korz
{
namespace
{
QComboBox *tenorCombo(QWidget *parent, const char *name, const QStringList &items)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    // The dealer may type a value of his own besides the items.
    c->setEditable(true);
    // NoInsert keeps typed text out of the list, so the items stay as given.
    c->setInsertPolicy(QComboBox::NoInsert);
    c->addItems(items);
    c->setCurrentIndex(0);
    c->setFixedWidth(48);
    return c;
}
} // namespace

TfrmIrsInquiry::TfrmIrsInquiry(QWidget *parent)
    : TDeskInquiryForm(IrsInquiryProfile(), deskWindowTag("TfrmIrsInquiry"), parent)
{
    setObjectName(QStringLiteral("frmIrsInquiry"));
    setCaption(QString::fromUtf8("利率交換-線上詢價"));
    QStringList years;
    for (int y = 1; y <= 10; ++y)
        years << QString::number(y);
    cboYear = tenorCombo(UP_Panel, "cboYear", years);
    cboMonth = tenorCombo(UP_Panel, "cboMonth", {"0", "3", "6", "9"});
    contractBox()->addWidget(new QLabel(QString::fromUtf8("契約年限："), UP_Panel));
    contractBox()->addWidget(cboYear);
    contractBox()->addWidget(new QLabel(QString::fromUtf8("年"), UP_Panel));
    contractBox()->addWidget(cboMonth);
    contractBox()->addWidget(new QLabel(QString::fromUtf8("月"), UP_Panel));
    // The tenor combos come between the amount field and the inquiry button in tab order.
    setTabOrder(edtMoney, cboYear);
    setTabOrder(cboYear, cboMonth);
    setTabOrder(cboMonth, cmdInquiry);
    refresh();
}

void TfrmIrsInquiry::fillContract(InquiryEntry &e) const
{
    // The texts go in as typed, converted to Big5; an invalid tenor comes back with valid false
    // and an error text for the base form.
    const IrsTenor t =
        IrsInquiryTenor(toBig5(cboYear->currentText()), toBig5(cboMonth->currentText()));
    e.contractText = t.text;
    e.contractCode = t.code;
    e.contractValid = t.valid;
    e.contractError = t.error;
}

void TfrmIrsInquiry::enableContract(bool on)
{
    // Locks or frees both tenor combos together.
    cboYear->setEnabled(on);
    cboMonth->setEnabled(on);
}

TDeskInquiryConfirmForm *TfrmIrsInquiry::createConfirm()
{
    // Creates a new IRS confirmation dialog on each call.
    return new TfrmIrsConfirmInquiry();
}

} // namespace korz
