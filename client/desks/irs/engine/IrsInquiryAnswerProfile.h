#pragma once
// The IRS desk's inquiry answer window (its values in
// data/desks/irs/inquiryAnswer.csv): codes 21xx and 2220, tag 204,
// IrsObj, the tenor "02年06月" of an inquiry (uncoloured, right of the
// right-aligned rate index), one typing rule of 3 and 3 digits for amounts
// and rates, an answer count to 61 and no deal notice to the main window.
#include "desks/common/engine/InquiryAnswerProfile.h"

#include <string>

namespace korz
{

const InquiryAnswerProfile &IrsInquiryAnswerProfile();

// The tenor of an inquiry: its years and months as received, with "年" and
// "月" ("02", "06" give "02年06月"; Big5).
std::string IrsInquiryAnswerTenor(const std::string &inquiry);

} // namespace korz
