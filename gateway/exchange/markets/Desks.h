// The desks korzgw's exchange trades, each by its tables: its quote books,
// its inquiries and its market board (its deals are named by its quote
// books' table). korzgw puts together one market of each part for every desk
// here, in this order, and its control commands; a new desk is its desk file
// and one line of this list. A desk whose inquiries or board korzgw does not
// serve yet has none.
#ifndef KORZGW_DESKS_H
#define KORZGW_DESKS_H

#include "exchange/ControlVerbs.h"
#include "exchange/markets/InquiryDesk.h"
#include "exchange/markets/MarketBoardDesk.h"
#include "exchange/markets/QuoteDesk.h"

#include <memory>
#include <string>
#include <vector>

namespace korzgw
{

class DealFile;
class DeskInquiries;
class MarketBook;
class QuoteMarket;

// What a desk's control commands act on: its markets (no inquiries where it
// has none), and korzgw's public quote book (IRS's), whose commands the IRS
// desk places among its own.
struct DeskControlParts {
    ExchangeLogic &logic;
    QuoteMarket &market;
    DeskInquiries *inquiries;
    ControlVerbs &publicBook;
};

// A desk's control commands: the sets made for it, and every set it answers
// for in the order in which they are asked whose a verb is (the first that
// owns it runs it) and the list of commands names them.
struct DeskControls {
    std::vector<std::unique_ptr<ControlVerbs>> made;
    std::vector<ControlVerbs *> order;
};

// What a desk's books are made with.
struct DeskMarketParts {
    ExchangeLogic &logic;
    const QuoteDesk &desk;
    DealFile &deals;
    const MarketBook &sample;
};

struct DeskTables {
    const QuoteDesk &quotes;
    const InquiryDesk *inquiries;
    const MarketBoardDesk *board;
    // Made once the markets are, in the desk's own file.
    DeskControls (*controls)(const DeskControlParts &parts);
    // Makes the desk's books where they are more than the shared quote
    // market (none: a QuoteMarket); none made, with the reason, stops korzgw.
    std::unique_ptr<QuoteMarket> (*market)(const DeskMarketParts &parts,
                                           std::string &error) = nullptr;
};

// The control commands of a desk that has only its books' (QuoteBookVerbs).
DeskControls bookControls(const DeskControlParts &parts);

const std::vector<DeskTables> &korzgwDesks();

} // namespace korzgw

#endif
