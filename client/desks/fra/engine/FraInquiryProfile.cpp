/*
 * Makes the FRA inquiry profile once from its table, and turns the inquiry window's two month
 * texts into a contract form with its grid text, record code and validity.
 */
#include "desks/fra/engine/FraInquiryProfile.h"

#include "core/text/CoreText.h"
#include "desktables/FraInquiry.h"

#include <cstdio>

namespace korz
{

const InquiryProfile &FraInquiryProfile()
{
    static const InquiryProfile profile = tableProfile(1, desktables::fraInquiry);
    return profile;
}

FraContractForm FraContract(const std::string &startText, const std::string &endText)
{
    FraContractForm f;
    long long s = 0, e = 0;
    // A month that does not parse becomes 0. For the start month, that alone makes the form
    // invalid.
    f.start = parseIntText(trimText(startText), s) ? int(s) : 0;
    f.end = parseIntText(trimText(endText), e) ? int(e) : 0;
    // A three-digit end month would shift every later field of the record.
    f.valid = f.start > 0 && f.end > f.start && f.end <= 99;
    // The grid text keeps the trimmed inputs even when the form is invalid; for example, "1" and
    // "-" give "1X-".
    f.text = trimText(startText) + "X" + trimText(endText);
    char code[16] = "";
    if (f.valid)
        std::snprintf(code, sizeof code, "%2.2d%2.2d", f.start, f.end);
    f.code = code;
    return f;
}

} // namespace korz
