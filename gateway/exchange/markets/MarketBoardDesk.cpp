#include "exchange/markets/MarketBoardDesk.h"

namespace korzgw
{

const MarketBoardDesk kFraBoard = {
    "FRA", // product
    "0514",
    "0515",
    "0516",
    "0517",
    "0518", // codes
    "515",
    "518",                                                          // files
    "contract",                                                     // keyColumn
    {{"StartMonth", nullptr, 2, {}}, {"EndMonth", nullptr, 2, {}}}, // keyParts
    -1,                                                             // unitPart
    "0003",                                                         // unreadableKey
};

// A 0537 that names no tenor, set or index the board has is answered "0002",
// whatever is wrong with it.
const MarketBoardDesk kIrsBoard = {
    "IRS", // product
    "0534",
    "0535",
    "0536",
    "0537",
    "0538", // codes
    "535",
    "538",                                                                // files
    nullptr,                                                              // keyColumn
    {{"IrsTenor", "tenor", 2, {}}, {"QuoteSet", "set", 2, {"03", "05"}}}, // keyParts
    1,                                                                    // unitPart
    "0002",                                                               // unreadableKey
};

} // namespace korzgw
