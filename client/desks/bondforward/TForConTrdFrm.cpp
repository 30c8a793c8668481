/*
 * Builds the bond forward trade confirmation dialog by giving the desk confirmation dialog the
 * trade profile's confirmation settings.
 */
#include "desks/bondforward/TForConTrdFrm.h"

#include "desks/bondforward/engine/ForTradeProfile.h"

namespace korz
{

TForConTrdFrm::TForConTrdFrm(QWidget *parent)
    : TDeskTradeConfirmForm(ForTradeProfile::confirmProfile(), parent)
{
    setObjectName(QStringLiteral("ForConTrdFrm"));
}

} // namespace korz
