#pragma once
// The IRS desk's inquiry profile (2101 ... 2220, IrsObj, the one quote
// validity of every IRS inquiry window; its values in
// data/desks/irs/inquiry.csv) and its tenor: years and months.
#include "desks/common/engine/InquiryProfile.h"

#include <string>

namespace korz
{

const InquiryProfile &IrsInquiryProfile();

struct IrsTenor {
    bool valid = false;
    std::string text;  // the inquiry grid's "2年6月" (Big5)
    std::string code;  // the record's "0206"
    std::string error; // why it is refused (UTF-8), naming the field
};

// The tenor of the two combo texts. Valid when each is a whole number from 0
// to 99 and they are not both 0, so that each fits the record's two digits.
IrsTenor IrsInquiryTenor(const std::string &yearText, const std::string &monthText);

} // namespace korz
