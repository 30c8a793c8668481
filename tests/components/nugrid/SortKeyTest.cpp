/*
 * Checks that ApplySortSpec reads a sort text (column characters, a comma, then six flags), moves
 * the named columns of a TNuGrid to the front and sorts its data rows by them. A malformed text
 * must return false and leave the grid untouched. The SortDialog fixture then builds the same text
 * two ways: through TFrmSortModel, and through the TFrmSort dialog driven by simulated keys and
 * clicks. The fill and column helpers keep row 0 as the title row, so only rows 1 and up carry
 * data.
 */
#include "components/nugrid/SortKey.h"
#include "components/nugrid/TFrmSort.h"
#include "components/nugrid/TFrmSortModel.h"
#include "components/nugrid/TNuGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace korz;

namespace
{

// A grid of cols columns whose rows are given as texts of columns 1.. .
void fill(TNuGrid &grid, int cols, const std::vector<std::vector<std::string>> &rows)
{
    grid.SetColCount(cols);
    // One row more than the data, because row 0 holds titles and data start at row 1.
    grid.SetRowCount(static_cast<int>(rows.size()) + 1);
    for (int c = 1; c < cols; ++c) {
        grid.Columns().Items(c).Title().SetCaption(QStringLiteral("c%1").arg(c));
        // Odd columns are right-justified and even ones left, so a test can see whether an
        // alignment travelled with its column.
        grid.Columns().Items(c).SetAlignment(c % 2 ? taRightJustify : taLeftJustify);
    }
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c)
            grid.SetCells(static_cast<int>(c) + 1, static_cast<int>(r) + 1, rows[r][c]);
}

// Reads rows 1 to RowCount()-1 of column c; the title row 0 is left out.
std::vector<std::string> column(const TNuGrid &grid, int c)
{
    std::vector<std::string> out;
    for (int r = 1; r < grid.RowCount(); ++r)
        out.push_back(grid.Cells(c, r));
    return out;
}

using Texts = std::vector<std::string>;

TEST(ApplySortSpec, KeyColumnsComeFirstAndSortTheRows)
{
    TNuGrid grid;
    // Columns 1..11; column 9 is the first key.
    std::vector<std::vector<std::string>> rows;
    const char *nine[] = {"b", "a", "c", "b"};
    const char *one[] = {"2", "1", "1", "1"};
    for (int r = 0; r < 4; ++r) {
        std::vector<std::string> row;
        for (int c = 1; c <= 11; ++c)
            row.push_back(c == 9   ? nine[r]
                          : c == 1 ? one[r]
                                   : "r" + std::to_string(r) + "c" + std::to_string(c));
        rows.push_back(row);
    }
    fill(grid, 12, rows);
    // Columns 'a' and 'b' stand for 10 and 11, so the order is 9, 1..8, 10, 11. The first flag
    // makes key one descending, and key two stays ascending text. Column 9 descending gives c, b,
    // b, a. The two b rows (original rows 0 and 3) are then ordered by column 1, so 1 comes before
    // 2.
    ASSERT_TRUE(ApplySortSpec(grid, "912345678ab,100000"));
    EXPECT_EQ(column(grid, 1), (Texts{"c", "b", "b", "a"}));
    EXPECT_EQ(column(grid, 2), (Texts{"1", "1", "2", "1"})); // ties on 9 broken by column 1
    // Grid row 2 now holds original row 3, and old column 2 sits at column 3.
    EXPECT_EQ(grid.Cells(3, 2), "r3c2");                     // old column 2 follows
    // Column 10 ('a' in the text) keeps its place; row 1 holds original row 2, whose key was c.
    EXPECT_EQ(grid.Cells(10, 1), "r2c10");
    EXPECT_EQ(grid.Cells(11, 4), "r1c11");
    // Titles and alignments move along; widths stay with the grid column.
    EXPECT_EQ(grid.Columns().Items(1).Title().Caption(), QStringLiteral("c9"));
    EXPECT_EQ(grid.Columns().Items(2).Title().Caption(), QStringLiteral("c1"));
    // Column 9 was odd and so right-justified by fill, and that alignment moved with it to column
    // 1.
    EXPECT_EQ(grid.Columns().Items(1).Alignment(), taRightJustify);
    EXPECT_EQ(grid.Columns().Items(10).Title().Caption(), QStringLiteral("c10"));
}

TEST(ApplySortSpec, ComparisonRules)
{
    struct Case {
        const char *name;
        std::string spec;
        std::vector<std::vector<std::string>> rows; // columns 1, 2
        Texts firstColumn;
        Texts secondColumn;
    };
    // Going by these cases, flags 1 to 3 set descending order for keys one to three, and flags 4
    // to 6 compare those keys as numbers. Under a number key "#" ranks above every number, so it
    // lands last ascending and first descending.
    const Case cases[] = {
        // Texts differing only in case are equal; the second key is not asked.
        {"case", "12,000000", {{"abc", "2"}, {"ABC", "1"}}, {"abc", "ABC"}, {"2", "1"}},
        // "1.0" and "1.00" differ as texts, so the number key decides: equal.
        {"number text", "12,000100", {{"1.00", "2"}, {"1.0", "1"}}, {"1.00", "1.0"}, {"2", "1"}},
        {"numbers ascending",
         "12,000100",
         {{"10", ""}, {"9", ""}, {"-1.5", ""}},
         {"-1.5", "9", "10"},
         {"", "", ""}},
        {"hash last ascending",
         "12,000100",
         {{"#", ""}, {"5", ""}, {"3", ""}},
         {"3", "5", "#"},
         {"", "", ""}},
        {"hash first descending",
         "12,100100",
         {{"5", ""}, {"#", ""}, {"7", ""}},
         {"#", "7", "5"},
         {"", "", ""}},
        // Text descending, second key ascending.
        {"two keys",
         "12,100000",
         {{"a", "2"}, {"b", "9"}, {"a", "1"}},
         {"b", "a", "a"},
         {"9", "1", "2"}},
        // The order moves column 2 first.
        {"reordered", "21,000000", {{"x", "b"}, {"y", "a"}}, {"a", "b"}, {"y", "x"}},
    };
    // Each case gets a fresh grid of three columns, that is two data columns, so each
    // two-character spec names every data column.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TNuGrid grid;
        fill(grid, 3, c.rows);
        ASSERT_TRUE(ApplySortSpec(grid, c.spec));
        EXPECT_EQ(column(grid, 1), c.firstColumn);
        EXPECT_EQ(column(grid, 2), c.secondColumn);
    }
}

TEST(ApplySortSpec, OneDataColumn)
{
    TNuGrid grid;
    fill(grid, 2, {{"b"}, {"c"}, {"a"}});
    // A single data column needs just one column character.
    ASSERT_TRUE(ApplySortSpec(grid, "1,000000"));
    EXPECT_EQ(column(grid, 1), (Texts{"a", "b", "c"}));
}

TEST(ApplySortSpec, AnyComparisonResultIsSafe)
{
    // "#", non-numbers and numbers mixed: the comparison is no consistent
    // order, yet the sort ends with the same rows.
    TNuGrid grid;
    std::vector<std::vector<std::string>> rows;
    const char *values[] = {"#", "x", "1.0", "1.00", "#1", "", "7", "abc", "-3", "#"};
    // Multipliers 7 and 3 spread the ten values over the two key columns in different orders,
    // while column 3 holds the row number as an id.
    for (int i = 0; i < 300; ++i)
        rows.push_back({values[(i * 7) % 10], values[(i * 3) % 10], std::to_string(i)});
    fill(grid, 4, rows);
    // Three keys: key two descending, and number comparison on all three.
    ASSERT_TRUE(ApplySortSpec(grid, "123,010111"));
    Texts ids = column(grid, 3);
    // Both id lists are sorted as text, so equality shows every id survived exactly once, whatever
    // order the sort left.
    std::sort(ids.begin(), ids.end());
    Texts expected;
    for (int i = 0; i < 300; ++i)
        expected.push_back(std::to_string(i));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ids, expected);
}

TEST(ApplySortSpec, MalformedSortTextLeavesTheGridAsItWas)
{
    const std::string specs[] = {
        "1?3,000000", // not a column character
        "12,000000",  // fewer columns than the grid's data columns
        "",           // none at all
        "12z,000000", // "z" is no column
        "129,000000", // column 9 is not in the grid
    };
    // Each spec starts from a fresh grid of three data columns, so "12" is one column short and
    // "9" is past the end.
    for (const std::string &spec : specs) {
        SCOPED_TRACE(spec);
        TNuGrid grid;
        fill(grid, 4, {{"b", "2", "x"}, {"a", "1", "y"}});
        std::vector<Texts> before;
        // Snapshots columns 0 to 4, which covers column 0 and one index past the last column, so a
        // write anywhere would show up.
        for (int c = 0; c < 5; ++c)
            before.push_back(column(grid, c));
        const QString caption = grid.Columns().Items(1).Title().Caption();
        EXPECT_FALSE(ApplySortSpec(grid, spec));
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(column(grid, c), before[static_cast<size_t>(c)]);
        EXPECT_EQ(grid.Columns().Items(1).Title().Caption(), caption);
        // fill made column 1 right-justified, and it must still be, so no column moved.
        EXPECT_EQ(grid.Columns().Items(1).Alignment(), taRightJustify);
    }
    // Extra column characters are ignored.
    TNuGrid grid;
    fill(grid, 3, {{"b", "1"}, {"a", "2"}});
    // The grid has two data columns: "12" is used, "345" is dropped, and the rows sort on column 1
    // then 2.
    EXPECT_TRUE(ApplySortSpec(grid, "12345,000000"));
    EXPECT_EQ(column(grid, 1), (Texts{"a", "b"}));
}

class SortDialog : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        fill(grid, 4, {{"b", "2", "x"}, {"a", "3", "y"}, {"c", "1", "z"}});
        // Each entry gives a caption, a grid column and a third value. Only Amount has 1 there,
        // and choosing it puts the number flag into the sort text.
        keys = {{QStringLiteral("Name"), 1, 0},
                {QStringLiteral("Amount"), 2, 1},
                {QStringLiteral("Note"), 3, 0}};
    }
    TNuGrid grid;
    TSortKeyList keys;
};

TEST_F(SortDialog, ModelBuildsTheSortText)
{
    TFrmSortModel model(grid, keys, keys, keys);
    model.FormShow();
    // The first item of each key list is the none entry, so with three keys the second list holds
    // four items.
    EXPECT_EQ(model.KeyItems(0).front(), QString::fromUtf8("無"));
    EXPECT_EQ(model.KeyItems(1).size(), 4u);
    EXPECT_FALSE(model.Confirm()); // no key chosen: nothing happens
    EXPECT_EQ(grid.Cells(1, 1), "b");

    // Only a second key: it moves first and sorts with the first key's
    // direction (descending here).
    model.SetKeyIndex(1, 2);
    model.SetAscending(0, false);
    ASSERT_TRUE(model.Confirm());
    // Amount (column 2) leads, followed by the unused columns 1 and 3. Flag 1 is the descending
    // first key, and flag 4 is the number comparison Amount brings.
    EXPECT_EQ(model.Spec(), "213,100100");
    EXPECT_EQ(column(grid, 1), (Texts{"3", "2", "1"}));
    // Rows were (b,2), (a,3), (c,1); sorted by amount descending they give 3, 2, 1 with names a,
    // b, c.
    EXPECT_EQ(column(grid, 2), (Texts{"a", "b", "c"}));
}

TEST_F(SortDialog, DrivenWithTheKeyboardAndMouse)
{
    std::string spec = "123,000000";
    bool ran = false;
    // The zero-delay timer fires inside the modal loop of ShowSortDialog below, once the dialog is
    // shown, so the lambda can find and drive it.
    QTimer::singleShot(0, [&] {
        TFrmSort *dlg = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *f = qobject_cast<TFrmSort *>(w); f && f->isVisible())
                dlg = f;
        ASSERT_NE(dlg, nullptr);
        // An ASSERT failure only leaves the lambda, so ran records whether the body got this far.
        ran = true;
        EXPECT_EQ(dlg->Caption(), QString::fromUtf8("排序"));
        EXPECT_EQ(dlg->CboThirdKey->currentText(), QString::fromUtf8("無"));
        dlg->CboFirstKey->setFocus();
        QTest::keyClick(dlg->CboFirstKey, Qt::Key_Down); // "無" -> Name
        QTest::keyClick(dlg->CboFirstKey, Qt::Key_Down); // -> Amount
        // Judging by the resulting text, RBFirstD sets the first key descending.
        QTest::mouseClick(dlg->RBFirstD, Qt::LeftButton);
        QTest::mouseClick(dlg->BtnOK, Qt::LeftButton);
    });
    ShowSortDialog(grid, spec, keys, keys, keys);
    EXPECT_TRUE(ran);
    EXPECT_EQ(spec, "213,100100");
    EXPECT_EQ(column(grid, 1), (Texts{"3", "2", "1"}));
    // Titles moved with the columns: column 1 now carries fill's caption of old column 2.
    EXPECT_EQ(grid.Columns().Items(1).Title().Caption(), QStringLiteral("c2"));

    // Cancel hands the sort order text back unchanged.
    QTimer::singleShot(0, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *f = qobject_cast<TFrmSort *>(w); f && f->isVisible()) {
                // Picking Name here would change the text if accepted; cancel must discard it.
                f->CboFirstKey->setCurrentIndex(1);
                QTest::mouseClick(f->BtnCancel, Qt::LeftButton);
            }
    });
    ShowSortDialog(grid, spec, keys, keys, keys);
    EXPECT_EQ(spec, "213,100100");
    EXPECT_EQ(column(grid, 1), (Texts{"3", "2", "1"}));
}

} // namespace
