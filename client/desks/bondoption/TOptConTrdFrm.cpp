/*
 * Builds the bond option trade confirmation dialog from the shared confirmation form and
 * OptTradeProfile's static confirmation profile.
 */
#include "desks/bondoption/TOptConTrdFrm.h"

#include "desks/bondoption/engine/OptTradeProfile.h"

namespace korz
{

TOptConTrdFrm::TOptConTrdFrm(QWidget *parent)
    : TDeskTradeConfirmForm(OptTradeProfile::confirmProfile(), parent)
{
    setObjectName(QStringLiteral("OptConTrdFrm"));
}

} // namespace korz
