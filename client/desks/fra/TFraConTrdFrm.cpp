/*
 * Builds the FRA trade confirmation dialog from the confirmation profile that FraTradeProfile
 * shares.
 */
#include "desks/fra/TFraConTrdFrm.h"

#include "desks/fra/engine/FraTradeProfile.h"

namespace korz
{

TFraConTrdFrm::TFraConTrdFrm(QWidget *parent)
    : TDeskTradeConfirmForm(FraTradeProfile::confirmProfile(), parent)
{
    setObjectName(QStringLiteral("FraConTrdFrm"));
}

} // namespace korz
