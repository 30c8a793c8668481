/*
 * Builds the FRA deal query window from the shared FraDealQueryProfile, the tag registered for
 * TfrmFraTransactionQuery and the window's caption.
 */
#include "desks/fra/TfrmFraTransactionQuery.h"

#include "desks/common/frame/DeskWindowClass.h"
#include "desks/fra/engine/FraDealQueryProfile.h"

namespace korz
{

TfrmFraTransactionQuery::TfrmFraTransactionQuery(QWidget *parent)
    : TDeskDealQueryForm(FraDealQueryProfile(), deskWindowTag("TfrmFraTransactionQuery"),
                         QString::fromUtf8("遠期利率協定-成交狀況查詢)"), parent)
{
    setObjectName(QStringLiteral("frmFraTransactionQuery"));
}

} // namespace korz
