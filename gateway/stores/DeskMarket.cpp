#include "stores/DeskMarket.h"

namespace korzgw
{

const char *const kNotInMarket = "0082";
const char *const kRateOutOfRange = "0083";
const char *const kNoSuchFirm = "0084";

const char *const kFraBook = "FRA";
const char *const kFraInquiries = "FRA inquiries";
const char *const kIrsBook = "IRS";
const char *const kIrsInquiries = "IRS inquiries";

const long long DeskMarket::kHighestRate;

} // namespace korzgw
