#include "exchange/markets/FraDesk.h"

namespace korzgw
{

const QuoteDesk kFraDesk = {
    "FRA",       // name
    "1",         // productDigit
    "1001",      // newQuote
    "1002",      // modifyQuote
    "1003",      // deleteQuote
    "1020",      // quoteReply
    "0513",      // bookChanged
    "0590",      // booksCleared
    "1201",      // trade
    "1202",      // tradeReply
    "1220",      // dealNotice
    "1221",      // deleteGone
    1ULL,        // userRight: bit 0 of the user type
    1ULL << 3,   // firmMarket: bit 3 of the firm's type
    "RateIndex", // indexField
    "Side",      // sideField
    {{"FraContract", "CONTRACT", {}}},
    "FraQuoteNumber", // quoteNumber
    "FraTradeNumber", // tradeNumber
    "FraBookTicket",  // bookTickets
    "FraTradeTicket", // tradeTickets
    "fra-",           // verbPrefix
    "512",            // quoteFile
};

} // namespace korzgw
