/*
 * Holds korzgw's fixed desk list in the order FRA, IRS, FOR, OPT, where OPT has no board and its
 * own market maker. It also builds the control commands of a desk that has only quote book
 * commands.
 */
#include "exchange/markets/Desks.h"

#include "exchange/markets/ForDesk.h"
#include "exchange/markets/FraDesk.h"
#include "exchange/markets/IrsDesk.h"
#include "exchange/markets/OptDesk.h"
#include "exchange/markets/QuoteBookVerbs.h"
#include "exchange/markets/QuoteMarket.h"

namespace korzgw
{

const std::vector<DeskTables> &korzgwDesks()
{
    static const std::vector<DeskTables> desks = {
        {kFraDesk, &kFraInquiryDesk, &kFraBoard, fraControls},
        {kIrsDesk, &kIrsInquiryDesk, &kIrsBoard, irsControls},
        {kForDesk, &kForInquiryDesk, &kForBoard, forControls},
        {kOptDesk, &kOptInquiryDesk, nullptr, optControls, makeOptMarket},
    };
    return desks;
}

// get() is taken before the move, so order keeps a valid pointer to the set that made owns.
DeskControls bookControls(const DeskControlParts &parts)
{
    DeskControls c;
    const QuoteDesk &desk = parts.market.desk();
    auto books = std::make_unique<QuoteBookVerbs>(desk);
    books->setMarket(parts.market);
    c.order = {books.get()};
    c.made.push_back(std::move(books));
    return c;
}

} // namespace korzgw
