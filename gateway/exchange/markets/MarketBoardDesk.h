// A desk's market board as korzgw knows it: the table that makes the shared
// board (MarketBoard) the board of one desk. It names the board's function
// codes and files, the fields that hold the instrument's key parts in the
// detail query and the broadcast, the columns of the sample market that hold
// them, and how a deal's quantity becomes 億元. Each desk has one table, in
// its desk file; what
// differs between the desks' boards is here, never in the shared code.
#ifndef KORZGW_MARKETBOARDDESK_H
#define KORZGW_MARKETBOARDDESK_H

#include <string>
#include <vector>

namespace korzgw
{

// One part of a board row's instrument key (an FRA contract's start and end
// month; an IRS tenor and quote set): its field in the detail query and the
// broadcast, its column in market.csv (parts without a column of their own
// share the desk's keyColumn), its width and the values it may hold (none:
// any digits, or, padded, a code of letters and digits blank-padded on the
// right, as a bond ID).
struct BoardKeyPart {
    const char *field;
    const char *column;
    size_t width;
    std::vector<std::string> values;
    bool padded;
    // The width the board keeps the part in where the desk's books keep it
    // in another form than its records carry (a bond option's strike rate
    // "000.00", carried as its two-digit place in the bond's strike list):
    // the books turn it (MarketBoard::useBooks). 0: kept as carried.
    size_t keptWidth = 0;
};

struct MarketBoardDesk {
    // The desk's lines in market.csv and deals.csv.
    const char *product;
    // The market query and its answer, the broadcast, the detail query and
    // its answer. A board whose queries korzgw does not answer yet has only
    // the broadcast (the others and the files nullptr).
    const char *marketQuery, *marketAnswer, *broadcast, *detailQuery, *detailAnswer;
    // The codes of the market file and of the detail file.
    const char *marketFile, *detailFile;
    // The key's column in market.csv when its parts have none of their own.
    const char *keyColumn;
    std::vector<BoardKeyPart> keyParts;
    // The key part whose value is the 億元 of one traded unit (an IRS quote
    // set); -1: each traded unit is unitYi 億元.
    int unitPart;
    double unitYi;
    // Whether a row is of a rate index (two digits in front of the key) too.
    bool indexed;
    // The answer to a detail query whose key the desk cannot read.
    const char *unreadableKey;
    // The day store's section of the board's own deals, for a board that
    // keeps the deals it is told of itself (the sample's and its market's);
    // none: the board reads the desk's deals of the day where the deal query
    // does.
    const char *ownSection;
};

} // namespace korzgw

#endif
