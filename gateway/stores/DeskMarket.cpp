#include "stores/DeskMarket.h"

#include "stores/GatewayText.h"

namespace korzgw
{

const char *const kNotInMarket = "0082";
const char *const kRateOutOfRange = "0083";
const char *const kNoSuchFirm = "0084";

const char *const kFraBook = "FRA";
const char *const kFraInquiries = "FRA inquiries";
const char *const kIrsBook = "IRS";
const char *const kIrsInquiries = "IRS inquiries";
const char *const kForBook = "FOR";
const char *const kForInquiries = "FOR inquiries";
const char *const kOptBook = "OPT";
const char *const kOptInquiries = "OPT inquiries";

const long long DeskMarket::kHighestRate;
const long long DeskMarket::kHighestYield;
const long long DeskMarket::kHighestVolatility;

namespace
{

// Months of the FRA inquiry window's contracts: a start month and the end
// month three months later, each of two digits.
const int kInquiryMonths = 3;
const int kLastInquiryStart = 99 - kInquiryMonths;

void fraInquiryKeys(DeskMarket &market)
{
    for (int start = 1; start <= kLastInquiryStart; ++start)
        market.addKey(zeroPadded(start, 2) + zeroPadded(start + kInquiryMonths, 2));
}

// An IRS inquiry's tenor: whole years and the months of a year, not none.
void irsInquiryKeys(DeskMarket &market)
{
    for (int years = 0; years <= 99; ++years)
        for (int months = 0; months < 12; ++months)
            if (years > 0 || months > 0)
                market.addKey(zeroPadded(years, 2) + zeroPadded(months, 2));
}

} // namespace

const std::vector<DeskMarketSource> kDeskMarkets = {
    {kFraBook, "Fra_List", 4, true, nullptr, DeskMarket::kHighestRate},
    {kFraInquiries, "Fra_List", 4, true, &fraInquiryKeys, DeskMarket::kHighestRate},
    {kIrsBook, "Irs_List", 2, false, nullptr, DeskMarket::kHighestRate},
    {kIrsInquiries, nullptr, 0, false, &irsInquiryKeys, DeskMarket::kHighestRate},
    // Bond IDs of seven characters (the quote records' width).
    {kForBook, "bf_list", 7, false, nullptr, DeskMarket::kHighestYield},
    {kForInquiries, "bf_list", 7, false, nullptr, DeskMarket::kHighestYield},
    {kOptBook, "bo_list", 7, false, nullptr, DeskMarket::kHighestVolatility},
    {kOptInquiries, "bo_list", 7, false, nullptr, DeskMarket::kHighestVolatility},
};

} // namespace korzgw
