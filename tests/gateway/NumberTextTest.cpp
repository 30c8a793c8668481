// The one reading of the numbers that control commands type and records
// carry: exact, bounded, and nothing that is not plain digits is a number.
#include "stores/NumberText.h"

#include <gtest/gtest.h>

#include <climits>

using namespace korzgw;

namespace
{

TEST(NumberTextTest, ReadsPlainDigitsExactlyAndWithinTheRange)
{
    struct Case {
        const char *text;
        int places;
        long long lowest, highest;
        bool read;
        long long value;
    };
    const Case cases[] = {
        {"1.65", 4, 0, 9999999, true, 16500},
        {"001.6500", 4, 0, 9999999, true, 16500},
        {"1.650000", 4, 0, 9999999, true, 16500}, // more places, all zeros
        {".5", 1, 1, 999, true, 5},
        {"7.", 1, 1, 999, true, 70},
        {"999.9999", 4, 0, 9999999, true, 9999999},
        {"42", 0, 1, 100000, true, 42},
        {"1.65001", 4, 0, 9999999, false, 0}, // more places than the field holds
        {"1000", 4, 0, 9999999, false, 0},    // above the range
        {"0", 1, 1, 999, false, 0},           // below it
        {"nan", 4, 0, 9999999, false, 0},
        {"NaN", 4, 0, 9999999, false, 0},
        {"inf", 4, 0, 9999999, false, 0},
        {"-1.5", 4, 0, 9999999, false, 0},
        {"+1.5", 4, 0, 9999999, false, 0},
        {"1e2", 4, 0, 9999999, false, 0},
        {"0x10", 0, 0, 100000, false, 0},
        {" 1.5", 4, 0, 9999999, false, 0},
        {"1.5 ", 4, 0, 9999999, false, 0},
        {"1.2.3", 4, 0, 9999999, false, 0},
        {".", 4, 0, 9999999, false, 0},
        {"", 0, 0, 100000, false, 0},
        {"99999999999999999999999", 0, 0, LLONG_MAX, false, 0},
        {"922337203685477.5808", 4, 0, LLONG_MAX, false, 0},
    };
    for (const Case &c : cases) {
        long long value = -7;
        EXPECT_EQ(readNumber(c.text, c.places, c.lowest, c.highest, value), c.read) << c.text;
        EXPECT_EQ(value, c.read ? c.value : -7) << c.text;
    }
}

} // namespace
