/*
 * Makes the bond forward automatic trade window from the desk form, passing it a new
 * ForAutoTradeProfile.
 */
#include "desks/bondforward/TfrmForAutoTrade.h"

#include "desks/bondforward/engine/ForAutoTradeProfile.h"

namespace korz
{

TfrmForAutoTrade::TfrmForAutoTrade(QWidget *parent)
    : TDeskAutoTradeForm(ForAutoTradeProfile(), parent)
{
    setObjectName(QStringLiteral("frmForAutoTrade"));
}

} // namespace korz
