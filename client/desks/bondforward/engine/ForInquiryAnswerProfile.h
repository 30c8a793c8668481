#pragma once
// The bond forward desk's inquiry answer window (its values in
// data/desks/bondforward/inquiryAnswer.csv): codes 31xx and 3220, tag 304,
// ForObj, the bond in column 4 and the contract's maturity "yyyy/mm/dd" in
// column 5, one typing rule of 3 and 4 digits for amounts and yields, the
// order question of yields (asked when the sell yield lies above the buy
// yield), an answer count to 60 and no deal notice to the main window.
#include "desks/common/engine/InquiryAnswerProfile.h"

#include <string>

namespace korz
{

const InquiryAnswerProfile &ForInquiryAnswerProfile();

// The contract's maturity of an inquiry as "yyyy/mm/dd" ("20240520" gives
// "2024/05/20"); a date of another length is shown as received.
std::string ForInquiryMaturity(const std::string &inquiry);

} // namespace korz
