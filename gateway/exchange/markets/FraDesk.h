// The FRA desk as korzgw's exchange knows it: how its records write a rate,
// the key of its quote books, and its row among the desks (the function codes
// of its quote and trade records, the rights that let a dealer and his firm
// trade it, and the fields that name a book). The row has the shape of the
// file flows' table of the books, so that another desk adds a row of its own.
#ifndef KORZGW_FRADESK_H
#define KORZGW_FRADESK_H

#include <string>

namespace korzgw
{

// A rate as the FRA records carry it: "001.6500" <-> 16500 (false when the
// text is not that form).
bool parseFraRate(const std::string &text, long long &rate);
std::string fraRateText(long long rate);

// One side of one contract of one rate index: one quote book.
struct FraBookKey {
    std::string index, contract;
    char side = 'B';
    bool operator<(const FraBookKey &o) const
    {
        return index != o.index         ? index < o.index
               : contract != o.contract ? contract < o.contract
                                        : side < o.side;
    }
};

// A desk's quote books and trades at korzgw.
struct DeskBookRow {
    const char *product;      // the sample market's name of the desk's books
    const char *productDigit; // the desk in the records that name it
    // The quote window's new quote, change and deletion, and their reply.
    const char *newQuote, *modifyQuote, *deleteQuote, *quoteReply;
    // A side of a book changed; every book emptied.
    const char *bookChanged, *booksCleared;
    // The trade window's trade, its reply, the deal notice and the deletion
    // of a quote the taker was told is gone.
    const char *trade, *tradeReply, *dealNotice, *deleteGone;
    unsigned long long userRight;  // the bit of a user type that trades the desk
    unsigned long long firmMarket; // the bit of a firm's type that is in its market
    // The fields of a new quote that name its book.
    const char *indexField, *contractField, *sideField;
};

extern const DeskBookRow kFraDesk;

} // namespace korzgw

#endif
