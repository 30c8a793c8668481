#include "exchange/markets/IrsDesk.h"

namespace korzgw
{

const QuoteDesk kIrsDesk = {
    "IRS",       // name
    "2",         // productDigit
    "2001",      // newQuote
    "2002",      // modifyQuote
    "2003",      // deleteQuote
    "2020",      // quoteReply
    "0533",      // bookChanged
    "0590",      // booksCleared
    "2201",      // trade
    "2202",      // tradeReply
    "2220",      // dealNotice
    "2221",      // deleteGone
    1ULL << 1,   // userRight: bit 1 of the user type
    1ULL << 2,   // firmMarket: bit 2 of the firm's type
    "RateIndex", // indexField
    "Side",      // sideField
    {{"IrsTenor", "TENOR", {}}, {"QuoteSet", "SET", {"03", "05"}}},
    "IrsQuoteNumber", // quoteNumber
    "IrsTradeNumber", // tradeNumber
    "IrsBookTicket",  // bookTickets
    "IrsTradeTicket", // tradeTickets
    "irs-",           // verbPrefix
    "532",            // quoteFile
};

} // namespace korzgw
