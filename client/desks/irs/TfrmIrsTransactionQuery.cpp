/*
 * Gives the shared deal query form the IRS profile, its window tag, its caption and its object
 * name.
 */
#include "desks/irs/TfrmIrsTransactionQuery.h"

#include "desks/common/frame/DeskWindowClass.h"
#include "desks/irs/engine/IrsDealQueryProfile.h"

namespace korz
{

TfrmIrsTransactionQuery::TfrmIrsTransactionQuery(QWidget *parent)
    : TDeskDealQueryForm(IrsDealQueryProfile(), deskWindowTag("TfrmIrsTransactionQuery"),
                         QString::fromUtf8("利率交換-成交狀況查詢)"), parent)
{
    setObjectName(QStringLiteral("frmIrsTransactionQuery"));
}

} // namespace korz
