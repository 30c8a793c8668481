#include "desks/common/frame/engine/TableValue.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

using namespace korz;

namespace
{

// A cell in the wrong column of a desk's table must not compile into a
// member of another kind: a number is no text (std::string would take it as
// one character), no flag and no character; a flag is no number; a text is no
// flag (a pointer would read as true) and no number.
template <class Cell, class Member> constexpr bool gives = std::is_convertible_v<Cell, Member>;
static_assert(gives<TableNumber, int> && gives<TableNumber, unsigned> &&
              gives<TableNumber, double>);
static_assert(!gives<TableNumber, std::string> && !gives<TableNumber, const char *> &&
              !gives<TableNumber, bool> && !gives<TableNumber, char>);
static_assert(gives<TableFlag, bool> && !gives<TableFlag, int> && !gives<TableFlag, unsigned> &&
              !gives<TableFlag, std::string>);
static_assert(gives<TableText, const char *> && gives<TableText, std::string> &&
              !gives<TableText, bool> && !gives<TableText, int>);

struct Row {
    const char *title;
    int width;
    bool shown;
    unsigned colour;
};

struct Profile {
    Required<int> height{"height"};
    Required<std::string> section{"section"};
    Required<double> limit{"limit"};
    std::vector<Row> rows;
    std::vector<int> widths;
};

TEST(TableValue, CellsLandInTheMembersTheyName)
{
    Profile p;
    giveTableValue(p.height, TableNumber(-11LL));
    giveTableValue(p.section, TableText("Fra_Market"));
    giveTableValue(p.limit, TableNumber(1000.5));
    giveTableValue(p.rows,
                   {{TableText("a"), TableNumber(66LL), TableFlag(true), TableNumber(0x00E6E6FFLL)},
                    {TableText("b"), TableNumber(20LL), TableFlag(false), TableNumber(7LL)}});
    giveTableValue(p.widths, {TableNumber(90LL), TableNumber(60LL)});
    EXPECT_EQ(p.height.get(), -11);
    EXPECT_EQ(p.section.get(), "Fra_Market");
    EXPECT_EQ(p.limit.get(), 1000.5);
    ASSERT_EQ(p.rows.size(), 2u);
    EXPECT_STREQ(p.rows[0].title, "a");
    EXPECT_EQ(p.rows[0].width, 66);
    EXPECT_TRUE(p.rows[0].shown);
    EXPECT_EQ(p.rows[0].colour, 0x00E6E6FFu);
    EXPECT_STREQ(p.rows[1].title, "b");
    EXPECT_EQ(p.rows[1].width, 20);
    EXPECT_FALSE(p.rows[1].shown);
    EXPECT_EQ(p.rows[1].colour, 7u);
    EXPECT_EQ(p.widths, (std::vector<int>{90, 60}));
}

// A fraction where a whole number belongs would be cut without a word.
TEST(TableValue, AFractionForAWholeNumberIsRefused)
{
    Profile p;
    EXPECT_THROW(giveTableValue(p.height, TableNumber(2.5)), std::logic_error);
    EXPECT_FALSE(p.height.given());
}

} // namespace
