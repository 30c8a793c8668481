/*
 * Builds the FRA automatic trade window from a new FraAutoTradeProfile made from the desk's table.
 */
#include "desks/fra/TfrmFraAutoTrade.h"

#include "desks/fra/engine/FraAutoTradeProfile.h"

namespace korz
{

TfrmFraAutoTrade::TfrmFraAutoTrade(QWidget *parent)
    : TDeskAutoTradeForm(FraAutoTradeProfile(), parent)
{
    setObjectName(QStringLiteral("frmFraAutoTrade"));
}

} // namespace korz
