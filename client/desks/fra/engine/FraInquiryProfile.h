#pragma once
// The FRA desk's inquiry profile (1101 ... 1220, FraObj, the one quote
// validity of every FRA inquiry window; its values in
// data/desks/fra/inquiry.csv) and its contract form: a start month and the
// end month three months later.
#include "desks/common/engine/InquiryProfile.h"

#include <string>

namespace korz
{

const InquiryProfile &FraInquiryProfile();

struct FraContractForm {
    int start = 0, end = 0;
    bool valid = false;
    std::string text; // the inquiry grid's "1X4"
    std::string code; // the record's "0104"
};

// The contract form of the two month texts (each 0 when no whole number).
// Valid when the start is above 0 and the end after it, and the end fits
// the record's two digits.
FraContractForm FraContract(const std::string &startText, const std::string &endText);

} // namespace korz
