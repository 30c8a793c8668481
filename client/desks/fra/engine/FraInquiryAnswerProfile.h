#pragma once
// The FRA desk's inquiry answer window (its values in
// data/desks/fra/inquiryAnswer.csv): codes 11xx and 1220, tag 104,
// FraObj, the contract form "AxB" of an inquiry and the typing limits of its
// amounts (2 and 1 digits) and rates (3 and 2 digits).
#include "desks/common/engine/InquiryAnswerProfile.h"

#include <string>

namespace korz
{

const InquiryAnswerProfile &FraInquiryAnswerProfile();

// The contract form of an inquiry: months A and B without leading zeros
// ("03", "06" give "3x6").
std::string FraInquiryForm(const std::string &inquiry);

} // namespace korz
