#include "exchange/markets/Desks.h"

#include "exchange/markets/ForDesk.h"
#include "exchange/markets/FraDesk.h"
#include "exchange/markets/IrsDesk.h"

namespace korzgw
{

const std::vector<DeskTables> &korzgwDesks()
{
    static const std::vector<DeskTables> desks = {
        {kFraDesk, &kFraInquiryDesk, &kFraBoard},
        {kIrsDesk, &kIrsInquiryDesk, &kIrsBoard},
        {kForDesk, nullptr, nullptr},
    };
    return desks;
}

} // namespace korzgw
