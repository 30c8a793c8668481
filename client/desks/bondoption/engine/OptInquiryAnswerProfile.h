#pragma once
// The bond option desk's inquiry answer window (its values in
// data/desks/bondoption/inquiryAnswer.csv): codes 41xx and 4220, tag 404,
// OptObj, nineteen columns with the strike, call or put and the method among
// the bond forward's, both amounts typed, premiums or volatilities as each
// inquiry asks, no ceiling, the amounts part of the quote, the order question
// of rates, an answer count to 60 and no deal notice to the main window.
#include "desks/common/engine/InquiryAnswerProfile.h"

namespace korz
{

const InquiryAnswerProfile &OptInquiryAnswerProfile();

} // namespace korz
