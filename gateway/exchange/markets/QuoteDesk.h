// A desk's quote books as korzgw's exchange knows them: the table that makes
// the shared quote market (QuoteMarket) the market of one desk. It names the
// function codes of the desk's quote and trade records, the fields of its new
// quote that name a book, the rights that let a dealer and his firm trade it,
// the day's running numbers it keeps and the words of its control commands.
// Each desk has one table (FraDesk.h, IrsDesk.h, ForDesk.h); what differs
// between the desks' books is here, never in the shared code.
#ifndef KORZGW_QUOTEDESK_H
#define KORZGW_QUOTEDESK_H

#include "exchange/markets/DealDesk.h"

#include <string>
#include <vector>

namespace korzgw
{

// A rate as the quote records carry it: "001.6500" <-> 16500 (false when the
// text is not that form).
bool parseQuoteRate(const std::string &text, long long &rate);
std::string quoteRateText(long long rate);

// One part of the instrument key of a book (an FRA contract; an IRS tenor and
// quote set; a bond and its tenor in weeks): the field that holds it in the
// new quote and in the book broadcast, its word in the control commands, and
// what it may hold.
struct QuoteKeyPart {
    const char *field;
    const char *word;
    // The values it may hold; none: the keys of the desk's market (its
    // product list). The book command names the parts without values and
    // shows the books of every value of the others.
    std::vector<std::string> values;
    // true: a code of letters and digits, blank-padded on the right (a bond
    // ID); false: digits filling the field.
    bool padded;
    // The field of the book broadcast and of the all-quotes file's lines
    // that shows the part, where they show it otherwise than the new quote
    // (a bond option's strike rate by its place in its bond's strike list);
    // none: the part's own field.
    const char *shownField = nullptr;
    // Its values are the market's own lists (a bond's strikes), which the
    // market's hooks know: the book command does not name it but shows
    // every value, as it does the parts with values.
    bool marketValues = false;
    // What the control commands' word means where it is not the value
    // itself (the usage says so after the word): none.
    const char *wordMeans = nullptr;
};

// One side of one instrument of one rate index (none on a desk without rate
// indexes): one quote book. The instrument is the key parts run together
// ("0306"; tenor and set "0203"; bond and tenor "A14010101").
struct QuoteBookKey {
    std::string index, instrument;
    char side = 'B';
    bool operator<(const QuoteBookKey &o) const
    {
        return index != o.index             ? index < o.index
               : instrument != o.instrument ? instrument < o.instrument
                                            : side < o.side;
    }
};

struct QuoteDesk {
    // The desk's market (GatewayData::marketRefusal) and its books in the
    // sample market (MarketBook::quoteFile); also in korzgw's texts.
    const char *name;
    // The desk in the records that name it (the book broadcast, 0590).
    const char *productDigit;
    // The quote window's new quote, change and deletion, and their reply.
    const char *newQuote, *modifyQuote, *deleteQuote, *quoteReply;
    // A side of a book changed; every book emptied.
    const char *bookChanged, *booksCleared;
    // The trade window's trade, its reply, the deal notice and the deletion
    // of a quote the taker was told is gone.
    const char *trade, *tradeReply, *dealNotice, *deleteGone;
    unsigned long long userRight;  // the bit of a user type that trades the desk
    unsigned long long firmMarket; // the bit of a firm's type that is in its market
    // The fields of the new quote and the book broadcast that name the rate
    // index (nullptr: the desk's books have none, and neither do its quote
    // file's lines and control commands) and the side, and the parts of the
    // instrument key.
    const char *indexField, *sideField;
    std::vector<QuoteKeyPart> keyParts;
    // Which buy quote is best: true the highest rate (FRA and IRS rates),
    // false the lowest (bond forward yields: a lower yield is a higher
    // price). The sells rank the other way.
    bool bestBuyHighest;
    // The word of the quotes' rate in the control commands ("RATE", "YIELD").
    const char *rateWord;
    // The user's running numbers of the day (ExchangeLogic::noteNumber).
    const char *quoteNumber, *tradeNumber;
    // korzgw's own running numbers: the book tickets and the trade tickets
    // of the trades it makes as another dealer.
    const char *bookTickets, *tradeTickets;
    // The control commands' prefix ("fra-": fra-quote, fra-trade ...).
    const char *verbPrefix;
    // The code of the all-quotes file of the books.
    const char *quoteFile;
    // Where the books' deals go.
    const DealDesk &deals;
    // The rate the 0048 rule holds a quote against when the opposite side
    // is empty: true the instrument's last deal of the day, whichever way it
    // was made, else the board's close of the day before; false the books'
    // own last deal of the day.
    bool rangeFromTheDay;
    // One step of a quote range (a dealer's or his firm's), in
    // ten-thousandths of a rate: 100 a basis point, 10000 a point of
    // volatility.
    long long rangeUnit;
};

} // namespace korzgw

#endif
