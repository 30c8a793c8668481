#include "desks/fra/TFraConTrdFrm.h"

#include "desks/fra/engine/FraTradeEngine.h"

namespace korz
{

TFraConTrdFrm::TFraConTrdFrm(QWidget *parent)
    : TDeskTradeConfirmForm(FraTradeEngine::ConfirmProfile(), parent)
{
    setObjectName(QStringLiteral("FraConTrdFrm"));
}

} // namespace korz
