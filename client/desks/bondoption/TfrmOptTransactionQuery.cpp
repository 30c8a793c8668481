/*
 * Builds the bond option deal query window on the desk deal query base, with the option query
 * profile, this window's tag and its caption.
 */
#include "desks/bondoption/TfrmOptTransactionQuery.h"

#include "desks/bondoption/engine/OptDealQueryProfile.h"
#include "desks/common/frame/DeskWindowClass.h"

namespace korz
{

TfrmOptTransactionQuery::TfrmOptTransactionQuery(QWidget *parent)
    : TDeskDealQueryForm(OptDealQueryProfile(), deskWindowTag("TfrmOptTransactionQuery"),
                         QString::fromUtf8("債券選擇權-成交狀況查詢)"), parent)
{
    setObjectName(QStringLiteral("frmOptTransactionQuery"));
}

} // namespace korz
