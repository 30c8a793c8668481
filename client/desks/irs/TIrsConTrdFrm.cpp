/*
 * Builds the IRS trade confirmation dialog from the confirmation profile that IrsTradeProfile
 * provides.
 */
#include "desks/irs/TIrsConTrdFrm.h"

#include "desks/irs/engine/IrsTradeProfile.h"

namespace korz
{

TIrsConTrdFrm::TIrsConTrdFrm(QWidget *parent)
    : TDeskTradeConfirmForm(IrsTradeProfile::confirmProfile(), parent)
{
    setObjectName(QStringLiteral("IrsConTrdFrm"));
}

} // namespace korz
