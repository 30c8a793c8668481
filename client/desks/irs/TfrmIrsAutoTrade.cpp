/*
 * Gives the desk's automatic trade form the IRS profile and its object name.
 */
#include "desks/irs/TfrmIrsAutoTrade.h"

#include "desks/irs/engine/IrsAutoTradeProfile.h"

namespace korz
{

TfrmIrsAutoTrade::TfrmIrsAutoTrade(QWidget *parent)
    : TDeskAutoTradeForm(IrsAutoTradeProfile(), parent)
{
    setObjectName(QStringLiteral("frmIrsAutoTrade"));
}

} // namespace korz
