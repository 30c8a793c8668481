#include "desks/fra/engine/FraAutoTradeProfile.h"

#include "core/products/TFra.h"

namespace korz
{

AutoTradeProfile FraAutoTradeProfile()
{
    // The profile's codes and positions are FRA's.
    AutoTradeProfile p;
    p.tag = 505;
    p.caption = "FRA 自動交易測試";
    p.product = []() -> TTradeObj * { return FraObj; };
    return p;
}

} // namespace korz
