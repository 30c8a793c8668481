/*
 * Builds the bond option automatic trade window from the shared automatic trade form and
 * OptAutoTradeProfile's profile.
 */
#include "desks/bondoption/TfrmOptAutoTrade.h"

#include "desks/bondoption/engine/OptAutoTradeProfile.h"

namespace korz
{

TfrmOptAutoTrade::TfrmOptAutoTrade(QWidget *parent)
    : TDeskAutoTradeForm(OptAutoTradeProfile(), parent)
{
    setObjectName(QStringLiteral("frmOptAutoTrade"));
}

} // namespace korz
