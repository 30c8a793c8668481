// The FRA desk as korzgw's exchange knows it: its tables. Its quote books
// (the function codes of its quote and trade records, the rights that let a
// dealer and his firm trade it, the contract field that names a book, its
// running numbers and control commands), its deals, its inquiries and its
// market board.
#ifndef KORZGW_FRADESK_H
#define KORZGW_FRADESK_H

#include "exchange/markets/DealDesk.h"
#include "exchange/markets/Desks.h"
#include "exchange/markets/InquiryDesk.h"
#include "exchange/markets/MarketBoardDesk.h"
#include "exchange/markets/QuoteDesk.h"

#include <string>

namespace korzgw
{

extern const QuoteDesk kFraDesk;
// Its deals: an FRA deal's key is its contract ("0306"), its quantity 億元.
extern const DealDesk kFraDeals;
// Its inquiries: an inquiry's instrument is an FRA contract "0104", start
// month from 1, end month after it, on any day.
bool fraInquiryContract(const std::string &contract, const std::string &today);
extern const InquiryDesk kFraInquiryDesk;
// Its market board: a row is a rate index and a contract's start and end month.
extern const MarketBoardDesk kFraBoard;
// Its control commands: one set, "fra-", of the books' and the inquiries'
// commands (FraControlVerbs).
DeskControls fraControls(const DeskControlParts &parts);

} // namespace korzgw

#endif
