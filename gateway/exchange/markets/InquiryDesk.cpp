/*
 * Checks typed FRA contracts and IRS tenors, and fills each desk's inquiry table. Each table pairs
 * the quote desk and the function-code digit with the instrument fields and their check, the
 * inquiry market, the names of the running numbers, the day-store sections and the command words.
 */
#include "exchange/markets/InquiryDesk.h"

#include "exchange/markets/FraDesk.h"
#include "exchange/markets/IrsDesk.h"
#include "stores/DeskMarket.h"
#include "stores/GatewayText.h"

#include <cstdlib>

namespace korzgw
{

// An FRA contract is four digits holding two months. "0306" reads start 3 and end 6 and passes.
// "0603" fails because its end is not later than its start, and "0006" fails because its start is
// 0.
bool fraInquiryContract(const std::string &contract)
{
    if (contract.size() != 4 || !allDigits(contract))
        return false;
    const int start = std::atoi(contract.substr(0, 2).c_str());
    const int end = std::atoi(contract.substr(2).c_str());
    return start >= 1 && end > start;
}

bool irsInquiryTenor(const std::string &tenor)
{
    return tenor.size() == 4 && allDigits(tenor) && tenor != "0000";
}

const InquiryDesk kFraInquiryDesk = {
    kFraDesk,
    "1",
    "FraContract",
    "FraStartMonth",
    "FraEndMonth",
    &fraInquiryContract,
    kFraInquiries,
    "FraIOINumber",
    "FraQuoteNumber",
    "FraTradeNumber",
    "FraInquirySerial",
    "FraHouseInquiry",
    "FraHouseQuoteTicket",
    "fra-inquiries",
    "fra-inquiry-resends",
    "fra-",
    "CONTRACT",
};

const InquiryDesk kIrsInquiryDesk = {
    kIrsDesk,
    "2",
    "IrsInquiryTenor",
    "IrsTenorYears",
    "IrsTenorMonths",
    &irsInquiryTenor,
    kIrsInquiries,
    "IrsIOINumber",
    "IrsQuoteNumber",
    "IrsTradeNumber",
    "IrsInquirySerial",
    "IrsHouseInquiry",
    "IrsHouseQuoteTicket",
    "irs-inquiries",
    "irs-inquiry-resends",
    "irs-",
    "TENOR",
};

} // namespace korzgw
