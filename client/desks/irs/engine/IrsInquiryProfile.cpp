/*
 * Holds the IRS inquiry profile, built once from its table. Turns the two typed tenor texts into
 * either the record's four-digit tenor or an error.
 */
#include "desks/irs/engine/IrsInquiryProfile.h"

#include "core/text/CoreText.h"
#include "desktables/IrsInquiry.h"
#include "platform/Big5Text.h"

#include <cstdio>

namespace korz
{

const InquiryProfile &IrsInquiryProfile()
{
    static const InquiryProfile profile = tableProfile(2, desktables::irsInquiry);
    return profile;
}

IrsTenor IrsInquiryTenor(const std::string &yearText, const std::string &monthText)
{
    IrsTenor t;
    const std::string year = trimText(yearText), month = trimText(monthText);
    // The text is set before the checks, so a refused tenor still carries it.
    t.text = year + big5("年") + month + big5("月");
    // A value outside two digits would shift every later field of the record.
    const auto part = [](const std::string &text, long long &n) {
        return parseIntText(text, n) && n >= 0 && n <= 99;
    };
    long long y = 0, m = 0;
    // The year is checked first, so when both parts are bad only the year's error is given.
    if (!part(year, y)) {
        t.error = "契約年限的「年」需為0到99的整數！";
        return t;
    }
    if (!part(month, m)) {
        t.error = "契約年限的「月」需為0到99的整數！";
        return t;
    }
    if (y == 0 && m == 0) {
        t.error = "契約年限不可為0年0月！";
        return t;
    }
    char code[16];
    // Each part is padded to two digits: 2 and 6 give "0206", and 10 and 0 give "1000".
    std::snprintf(code, sizeof code, "%2.2d%2.2d", int(y), int(m));
    t.code = code;
    t.valid = true;
    return t;
}

} // namespace korz
