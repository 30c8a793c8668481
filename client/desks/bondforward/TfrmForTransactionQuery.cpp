/*
 * Builds the bond forward deal query window. The shared deal query form gets the bond forward
 * profile, a window tag and a caption, and the window is then named.
 */
#include "desks/bondforward/TfrmForTransactionQuery.h"

#include "desks/bondforward/engine/ForDealQueryProfile.h"
#include "desks/common/frame/DeskWindowClass.h"

namespace korz
{

TfrmForTransactionQuery::TfrmForTransactionQuery(QWidget *parent)
    : TDeskDealQueryForm(ForDealQueryProfile(), deskWindowTag("TfrmForTransactionQuery"),
                         QString::fromUtf8("債券遠期-成交狀況查詢)"), parent)
{
    setObjectName(QStringLiteral("frmForTransactionQuery"));
}

} // namespace korz
