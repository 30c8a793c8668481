/*
 * Tests the key filter behind the grid's in-place editor and the sorted string list that its pick
 * lists search. FilterNumericKey takes the edit limits, the grid flags, a key with its shift state
 * and key-down flag, and the editor's text and caret. It edits the text and caret in place, sets
 * complete when the entry is full, and returns whether it used the key. The CaseStrings tests
 * check that the list stays ordered in either direction and that FindPrefix finds the first item
 * with a given beginning.
 */
#include "components/rosegrid/RoseEditFilter.h"
#include "components/grid/TCaseStrings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace korz;

namespace
{

// One row of the table: the limits, the starting text and caret, the keys typed, and the text,
// caret and complete flag expected afterwards.
struct NumericCase {
    const char *name;
    unsigned intLen, fracLen;
    double minV, maxV;
    const char *start;
    int caret;
    const char *keys;
    const char *text;
    int endCaret;
    bool complete;
};

// Types each key of the case into a fresh edit holding start with the caret at caret.
TEST(RoseEditFilter, NumericFilterTable)
{
    // A refused key leaves text and caret as they were, and complete is set once the entry is
    // full, as "830.521" fills three digits on each side.
    const NumericCase cases[] = {
        {"point moves left to fit maximum", 3, 3, 0, 999.999, "", 0, "3058", "30.58", 5, false},
        {"point after integer part", 3, 3, 0, 0, "", 0, "3058", "305.8", 5, false},
        {"typed before digits", 3, 3, 0, 999.999, "305.21", 0, "8", "830.521", 1, true},
        {"full zero completes to the minimum", 1, 0, 1, 9, "", 0, "0", "1", 1, true},
        {"second digit refused", 1, 0, 1, 9, "1", 1, "5", "1", 1, false},
        {"minus refused", 3, 2, 0, 0, "12", 2, "-", "12", 2, false},
        {"letter refused", 3, 2, 0, 0, "12", 2, "a", "12", 2, false},
        {"point refused without fraction", 3, 0, 0, 0, "12", 2, ".", "12", 2, false},
        {"last fraction digit completes", 2, 2, 0, 0, "1.5", 3, "7", "1.57", 4, true},
        {"excess fraction cut", 3, 1, 0, 0, "1.", 2, "23", "1.2", 3, true},
        {"integer above maximum refused", 3, 0, 0, 500, "", 0, "600", "60", 2, false},
    };
    for (const NumericCase &c : cases) {
        SCOPED_TRACE(c.name);
        TEditLimits limits;
        limits.MaxIntegerPartLength = c.intLen;
        limits.MaxFractionPartLength = c.fracLen;
        limits.MinValue = c.minV;
        limits.MaxValue = c.maxV;
        const TEditFilterGrid grid{true, true};
        TEditText edit{QString::fromLatin1(c.start), c.caret, 0};
        bool complete = false;
        for (const char *k = c.keys; *k; ++k)
            EXPECT_TRUE(FilterNumericKey(limits, grid, *k, 0, false, edit, complete));
        EXPECT_EQ(edit.Text.toStdString(), c.text);
        EXPECT_EQ(edit.SelStart, c.endCaret);
        EXPECT_EQ(complete, c.complete);
    }
}

TEST(RoseEditFilter, EnterUsesDefaultTextAndEnforcesMinimum)
{
    TEditLimits limits;
    limits.MaxIntegerPartLength = 1;
    limits.MinValue = 1;
    limits.MaxValue = 9;
    limits.DefaultText = "1";
    const TEditFilterGrid grid{true, false};
    bool complete = false;

    TEditText empty;
    // The filter does not use Enter (13) and returns false so the key goes on; an empty entry
    // takes DefaultText.
    EXPECT_FALSE(FilterNumericKey(limits, grid, 13, 0, false, empty, complete));
    EXPECT_EQ(empty.Text, "1");
    EXPECT_TRUE(complete); // an empty entry moves on with AutoEditNextCell

    TEditText zero{"0", 1, 0};
    // 0 is below the minimum of 1 and is raised to it, without marking the entry complete.
    EXPECT_FALSE(FilterNumericKey(limits, grid, 13, 0, false, zero, complete));
    EXPECT_EQ(zero.Text, "1");
    EXPECT_FALSE(complete);

    limits.MaxFractionPartLength = 2;
    limits.MinValue = 2.5;
    TEditText low{"1", 1, 0};
    // A raised value is written with the full fraction length, so 2.5 becomes "2.50".
    FilterNumericKey(limits, grid, 13, 0, false, low, complete);
    EXPECT_EQ(low.Text, "2.50");
}

TEST(RoseEditFilter, DeleteBackspaceAndPlainLengthInBig5Bytes)
{
    TEditLimits numeric;
    numeric.MaxIntegerPartLength = 3;
    const TEditFilterGrid grid;
    bool complete = false;
    TEditText edit{"123", 1, 0};
    // Delete on key-down removes the character after the caret: "123" with the caret at 1 becomes
    // "13", and the caret stays at 1.
    EXPECT_TRUE(FilterNumericKey(numeric, grid, Qt::Key_Delete, 0, true, edit, complete));
    EXPECT_EQ(edit.Text, "13");
    EXPECT_EQ(edit.SelStart, 1);
    // Shift+Delete is the grid's cut key: refused by the filter.
    EXPECT_TRUE(FilterNumericKey(numeric, grid, Qt::Key_Delete, ssShift, true, edit, complete));
    EXPECT_EQ(edit.Text, "13");
    // Backspace is refused by the filter, so the editor's own handling deletes.
    EXPECT_TRUE(FilterNumericKey(numeric, grid, 8, 0, false, edit, complete));
    EXPECT_EQ(edit.Text, "13");
    // Other key-downs are not the filter's business but used up.
    EXPECT_TRUE(FilterNumericKey(numeric, grid, Qt::Key_Left, 0, true, edit, complete));

    TEditLimits plain;
    plain.MaxTextLength = 4;
    TEditText text{"ab", 2, 0};
    const QChar wide(0x4E2D); // two Big5 bytes
    // Without numeric limits, MaxTextLength counts Big5 bytes: "ab" plus one wide character is 4
    // bytes and fits.
    EXPECT_TRUE(FilterNumericKey(plain, grid, wide.unicode(), 0, false, text, complete));
    EXPECT_EQ(text.Text, QString("ab") + wide);
    EXPECT_TRUE(FilterNumericKey(plain, grid, wide.unicode(), 0, false, text, complete));
    EXPECT_EQ(text.Text, QString("ab") + wide); // would be 6 bytes
    EXPECT_TRUE(FilterNumericKey(plain, grid, 'z', 0, true, text, complete));

    TEditLimits none;
    // With no limits at all the filter leaves the key to the editor.
    EXPECT_FALSE(FilterNumericKey(none, grid, 'x', 0, false, text, complete));
}

TEST(CaseStrings, FindPrefixFollowsTheDirection)
{
    for (bool ascending : {true, false}) {
        SCOPED_TRACE(ascending);
        TCaseStrings list;
        list.SetAscending(ascending);
        // The items are added out of order, so only the list's own sorting can put them in order.
        const std::vector<std::string> items{"100", "10", "1000"};
        for (size_t i = 0; i < items.size(); ++i)
            list.Add(items[i], int(i));
        TCaseStrings cased;
        cased.SetAscending(ascending);
        cased.Add("ab", 0);
        cased.Add("Ab", 1);
        for (int i = 1; i < list.Count(); ++i)
            EXPECT_LT(list.Compare(list[i - 1].Text, list[i].Text), 0);
        // Prefix "1" finds the first match in list order: "10" when ascending, "1000" when
        // descending.
        const int one = FindPrefix(&list, "1", true);
        EXPECT_EQ(list[one].Text, ascending ? "10" : "1000");
        // The match is case-sensitive, so "a" and "A" reach different items.
        EXPECT_EQ(cased[FindPrefix(&cased, "a", true)].Text, "ab");
        EXPECT_EQ(cased[FindPrefix(&cased, "A", true)].Text, "Ab");
        // No match still names a neighbour; callers compare the beginnings.
        const int five = FindPrefix(&list, "5", true);
        EXPECT_GE(five, 0);
        EXPECT_NE(list[five].Text.substr(0, 1), "5");
        EXPECT_GE(list.IndexOf("1000"), 0);
        // Object keeps the value given to Add, here 2, whatever position sorting gave the item.
        EXPECT_EQ(list[list.IndexOf("1000")].Object, 2);
    }
    TCaseStrings empty;
    // An empty list and a null list both give −1.
    EXPECT_EQ(FindPrefix(&empty, "1", true), -1);
    EXPECT_EQ(FindPrefix(nullptr, "1", true), -1);
}

TEST(CaseStrings, ChangingDirectionResorts)
{
    TCaseStrings list;
    for (const char *s : {"b", "c", "a"})
        list.Add(s, 0);
    // The list starts ascending, and changing the direction resorts the items already in it.
    EXPECT_EQ(list[0].Text, "a");
    list.SetAscending(false);
    EXPECT_EQ(list[0].Text, "c");
    EXPECT_EQ(list[2].Text, "a");
}

} // namespace
