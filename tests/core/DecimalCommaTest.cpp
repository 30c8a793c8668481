// Numbers of records, files and ini values under a user's locale with a
// decimal comma: prices are read, checked and written as under the C locale.
#include "CoreTestSupport.h"
#include "DecimalCommaLocale.h"
#include "components/sortgrid/SortGridCompare.h"
#include "core/products/TFor.h"
#include "core/products/TFra.h"
#include "core/products/TIrs.h"
#include "core/products/TOpt.h"
#include "core/text/CoreText.h"
#include "platform/CLocaleNumber.h"

#include <functional>
#include <gtest/gtest.h>

using namespace korz;
using korztest::DecimalCommaLocale;

namespace
{

// A 20-byte quote entry whose bytes 10-17 hold the rate.
std::string quoteEntry(const std::string &rate)
{
    // The rate is padded with spaces to 8 bytes, so "101.5" becomes "101.5   " and the entry stays
    // 20 bytes long.
    std::string r = rate;
    r.resize(8, ' ');
    return "Q0001V01T" + r + "010";
}

// Constructing the DecimalCommaLocale member switches the process to a decimal comma; SetUp
// confirms the switch took effect before any test runs.
class DecimalComma : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Qt's default locale writes a comma in any case.
        ASSERT_EQ(QLocale().toString(101.5, 'f', 1), "101,5");
        // The C library's own numbers change too, where the locale can be had.
        if (locale.ok()) {
            // These C library checks run only when the locale could be had; the Qt check above is
            // always asserted.
            ASSERT_EQ(DecimalCommaLocale::printed(), "101,5");
            ASSERT_EQ(DecimalCommaLocale::read(), 101.0);
        }
    }
    DecimalCommaLocale locale;
    korztest::LogRecorder log;
};

} // namespace

TEST_F(DecimalComma, PriceChecksReadTheBestQuoteWhole)
{
    // Without the locale, the C library's own parsing still reads a point, so the price checks
    // would prove nothing.
    if (!locale.ok())
        GTEST_SKIP() << "no " << DecimalCommaLocale::kName << " and no localedef";
    TTradeObj base;
    base.FindOrAddNode("BOND001", "01", "", "")->SellList = {quoteEntry("101.5000")};
    TFra fra;
    fra.UpdateQuoteBook(korztest::broadcastRecord("0513", "X0306S011" + quoteEntry("101.5000")));
    TIrs irs;
    irs.UpdateQuoteBook(korztest::broadcastRecord("0533", "X0505B011" + quoteEntry("101.5000")));
    TFor bf;
    bf.UpdateQuoteBook(korztest::broadcastRecord("0553", "XA95101 01S1" + quoteEntry("101.5000")));

    // Each check hands back the best quote, 101.5; the IRS check only when
    // it refuses.
    struct Case {
        const char *what;
        std::function<bool(double &)> check;
        double want;
        bool ok;
        // handedBack is the rate left in the argument after the call. For example, a base buy at
        // 101.25 is accepted and the rate becomes 101.5, while an IRS sell at 101.75 is accepted
        // and left as it was.
        double handedBack;
    } cases[] = {
        {"base buy below the best sell",
         [&](double &r) { return base.IsValidBuyPrice("BOND00101", r); }, 101.25, true, 101.5},
        {"base buy above the best sell",
         [&](double &r) { return base.IsValidBuyPrice("BOND00101", r); }, 101.75, false, 101.5},
        {"FRA buy below the best sell",
         [&](double &r) { return fra.IsValidIndexBuyPrice("3x6", r, "01"); }, 101.25, true, 101.5},
        {"FRA buy above the best sell",
         [&](double &r) { return fra.IsValidIndexBuyPrice("3x6", r, "01"); }, 101.75, false, 101.5},
        {"IRS sell above the best buy",
         [&](double &r) { return irs.IsValidIndexSellPrice("0505", r, "01"); }, 101.75, true,
         101.75},
        {"IRS sell below the best buy",
         [&](double &r) { return irs.IsValidIndexSellPrice("0505", r, "01"); }, 101.25, false,
         101.5},
        {"bond forward buy yield above the best sell",
         [&](double &r) { return bf.IsValidBuyPrice("A95101 01", r); }, 101.75, true, 101.5},
        {"bond forward buy yield below the best sell",
         [&](double &r) { return bf.IsValidBuyPrice("A95101 01", r); }, 101.25, false, 101.5},
    };
    for (const Case &c : cases) {
        // The rate is reset to want for each case because every check writes to it.
        double rate = c.want;
        EXPECT_EQ(c.check(rate), c.ok) << c.what;
        EXPECT_DOUBLE_EQ(rate, c.handedBack) << c.what;
    }
}

TEST_F(DecimalComma, DecimalTextsAreReadAndWrittenWithAPoint)
{
    // Both parsers must accept leading and trailing spaces, a sign, an exponent and a bare
    // integer, and give the same value.
    const std::pair<const char *, double> read[] = {
        {"101.5000", 101.5}, {" -0.25 ", -0.25}, {"+3.5", 3.5}, {"1e2", 100.0}, {"7", 7.0}};
    for (const auto &c : read) {
        double v = 0;
        EXPECT_TRUE(parseDecimalText(c.first, v)) << c.first;
        EXPECT_DOUBLE_EQ(v, c.second) << c.first;
        v = 0;
        EXPECT_TRUE(SortTextToFloat(c.first, v)) << c.first;
        EXPECT_DOUBLE_EQ(v, c.second) << c.first;
    }
    for (const char *no : {"101,5", "1.2.3", "", "-", "inf", "nan", "1e999"}) {
        // Starting at 9 shows that a refused text leaves the output untouched, including for an
        // overflow such as 1e999.
        double v = 9;
        EXPECT_FALSE(parseDecimalText(no, v)) << no;
        EXPECT_EQ(v, 9) << no;
    }
    EXPECT_EQ(FormatStrike("101.5"), "101.50");
    EXPECT_EQ(FormatStrike("0.5"), "0.50");
    EXPECT_EQ(formatCFixed(1.125, 2), "1.12"); // ties to even, as printf
    EXPECT_EQ(formatCFixed(2.0, 0), "2");

    TOpt opt;
    // An 0585 record with its header, then bond A95101 and two strikes; "  99.5" comes back as
    // "99.50", with the spaces dropped and two decimals.
    opt.UpdateTradeBond("0585" + std::string("00000000093000") + "0000" + "A95101 Y02" + "101.50" +
                        "  99.5");
    std::vector<std::string> strikes;
    opt.SetStrikeList("A95101 ", strikes);
    EXPECT_EQ(strikes, (std::vector<std::string>{"101.50", "99.50"}));
}
