/*
 * Checks TNumConv, which converts a digit string from one base to another, for bases 2 to 36.
 * Result returns the digits padded with spaces to 100 characters, or an empty string on failure.
 * ErrorMessage returns the "\r"-ended messages collected so far, and reading it clears them back
 * to "Sucess!". Bad bases and values are reported from their setters, missing inputs only when
 * Result is read, and a value is converted only when its inputs change.
 */
#include "components/controls/NumConv.h"

#include <gtest/gtest.h>

using korz::TNumConv;

namespace
{

std::string padded(const std::string &digits)
{
    // Every successful Result carries trailing spaces up to 100 characters; "FF" to base 2 gives
    // "11111111" followed by 92 spaces.
    return digits + std::string(100 - digits.size(), ' ');
}

struct ConvCase {
    int from;
    int to;
    const char *value;
    const char *digits; // expected digits, or nullptr for a failure
    const char *error;  // expected ErrorMessage
};

} // namespace

TEST(NumConv, ConversionTable)
{
    // Each case uses a fresh converter: mixed-case letters, base 36, leading zeros, the largest
    // signed 64-bit value, digits invalid for the source base, and values that overflow 64 bits.
    const ConvCase cases[] = {
        {16, 2, "FF", "11111111", "Sucess!"},
        {16, 2, "ff", "11111111", "Sucess!"},
        {10, 16, "255", "FF", "Sucess!"},
        {10, 36, "35", "Z", "Sucess!"},
        {36, 10, "ZZ", "1295", "Sucess!"},
        {2, 10, "0", "0", "Sucess!"},
        {10, 2, "0000000000000000000000000001", "1", "Sucess!"},
        // The largest 64-bit value, and its 63 binary digits (past the old 60-place buffer).
        {10, 16, "9223372036854775807", "7FFFFFFFFFFFFFFF", "Sucess!"},
        {16, 2, "7FFFFFFFFFFFFFFF",
         "111111111111111111111111111111111111111111111111111111111111111", "Sucess!"},
        {8, 10, "19", nullptr, "19 Not a Real Value of 8. Numerical System!\r"},
        {10, 2, "1A", nullptr, "1A Not a Real Value of 10. Numerical System!\r"},
        // A sign or punctuation is no digit of any base.
        {10, 2, "-5", nullptr, "-5 Not a Real Value of 10. Numerical System!\r"},
        {16, 2, "1:", nullptr, "1: Not a Real Value of 16. Numerical System!\r"},
        {10, 2, "9223372036854775808", nullptr, "Integer Overflow! Input Value Too Large!\r"},
        {36, 2, "ZZZZZZZZZZZZZZ", nullptr, "Integer Overflow! Input Value Too Large!\r"},
    };
    for (const ConvCase &c : cases) {
        SCOPED_TRACE(std::string(c.value) + " base " + std::to_string(c.from));
        TNumConv conv;
        conv.setConvertFrom(c.from);
        conv.setConvertTo(c.to);
        conv.setValue(c.value);
        EXPECT_EQ(conv.Result(), c.digits ? padded(c.digits) : std::string());
        // ErrorMessage is read after Result, so errors found during the conversion are included.
        EXPECT_EQ(conv.ErrorMessage(), c.error);
    }
}

TEST(NumConv, StoredFormWithBothBasesZeroReportsBoth)
{
    TNumConv conv;
    conv.setConvertFrom(0);
    conv.setConvertTo(0);
    // A base of 0 is reported by its setter, and the messages appear in the order the setters ran.
    EXPECT_EQ(conv.ErrorMessage(),
              "Input Numerical System Number Error!\rOutput Numerical System Number Error!\r");
    // Reading cleared them.
    EXPECT_EQ(conv.ErrorMessage(), "Sucess!");
}

TEST(NumConv, MissingInputsAreReportedOnReadingTheResult)
{
    TNumConv conv;
    // With nothing set, Result is empty, and the missing value, output base and input base are
    // each reported.
    EXPECT_EQ(conv.Result(), "");
    EXPECT_EQ(conv.ErrorMessage(), "Input Value for Conversion Not Defined!\r"
                                   "Output Numerical System Not Defined!!\r"
                                   "Input Numerical System Not Defined!\r");

    conv.setConvertFrom(37); // refused, the earlier base is kept
    conv.setConvertFrom(10);
    EXPECT_EQ(conv.ConvertFrom(), 10);
    conv.setValue("12");
    EXPECT_EQ(conv.Result(), "");
    // Only the missing output base is reported here, so refusing 37 leaves no message behind.
    EXPECT_EQ(conv.ErrorMessage(), "Output Numerical System Not Defined!!\r");
}

TEST(NumConv, ValueLengthLimitsAndRecomputation)
{
    TNumConv conv;
    conv.setConvertFrom(10);
    conv.setConvertTo(10);
    conv.setValue("");
    conv.setValue(std::string(29, '1'));
    // Both the empty value and the 29-character value are refused, and each adds one "Input Value
    // Error!".
    EXPECT_EQ(conv.ErrorMessage(), "Input Value Error!\rInput Value Error!\r");

    conv.setValue("42");
    EXPECT_EQ(conv.Result(), padded("42"));
    // A refused value keeps the last result until a valid input changes.
    conv.setValue("");
    EXPECT_EQ(conv.Result(), padded("42"));
    // While its code is pending no new result is given.
    conv.setConvertTo(2);
    EXPECT_EQ(conv.Result(), "");
    EXPECT_EQ(conv.ErrorMessage(), "Input Value Error!\r");
    conv.setConvertTo(2);
    // Once the pending error has been read, the unchanged value converts again: 42 = 32 + 8 + 2,
    // which is "101010".
    EXPECT_EQ(conv.Result(), padded("101010"));
}
