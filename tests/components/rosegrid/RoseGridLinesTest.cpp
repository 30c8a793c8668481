/*
 * Exercises the grid's clipboard text format, the position-based quicksort and the row and column
 * operations of TRoseColoredGrid. The text helpers and the sort are checked on their own. The
 * fixture tests then show a real window and wait until it is active, so that focus, key clicks and
 * the system clipboard all reach the grid. Copy, cut and paste are checked against the raw CF_TEXT
 * bytes. Removing, inserting, swapping and sorting must carry colours, hints and objects with the
 * text and keep the current cell on its data. Column sizing is compared with Qt font metrics plus
 * four pixels.
 */
#include "components/grid/GridClipText.h"
#include "components/grid/GridQuickSort.h"
#include "components/grid/GridTools.h"
#include "components/rosegrid/TRoseColoredGrid.h"
#include "components/rosegrid/TRxInplaceEdit.h"
#include "platform/Big5Text.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QMimeData>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace korz;

namespace
{

// A shown 6 x 10 coloured grid, one fixed row and column.
class RoseLines : public ::testing::Test
{
  protected:
    // Key clicks and clipboard shortcuts need the window active and focused. A fatal ASSERT here
    // stops the test before its body runs if the window never activates.
    void SetUp() override
    {
        grid = std::make_unique<TRoseColoredGrid>();
        grid->SetColCount(6);
        grid->SetRowCount(10);
        grid->resize(500, 300);
        grid->show();
        QApplication::setActiveWindow(grid.get());
        grid->setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowActive(grid.get()));
    }
    // The arguments are left, top, right, bottom, so columns come first, in the same order as
    // Cells(col, row).
    void select(int l, int t, int r, int b) { grid->SetSelection(TGridRect{l, t, r, b}); }
    QByteArray clipboardBytes() const
    {
        // Only the CF_TEXT format is read. The expectations append '\0' because the stored bytes
        // end with a NUL that the grid's text does not contain.
        return QGuiApplication::clipboard()->mimeData()->data(GridTools::CF_TEXT);
    }
    // Delivers events already posted to the grid, such as an editor accept queued by Return, so
    // that their effect, or their being dropped, can be checked at once.
    void settle() { QCoreApplication::sendPostedEvents(grid.get()); }
    std::unique_ptr<TRoseColoredGrid> grid;
};

TEST(GridClipText, LinesAndFields)
{
    using V = std::vector<std::string>;
    // Lines breaks on CRLF, on a lone CR and on a lone LF. In "c\r\rd" the two CRs are two breaks
    // and give an empty line between "c" and "d", while "\r\n" counts as a single break. A
    // trailing tab stays part of its line.
    EXPECT_EQ(GridClipText::Lines("a\tb\t\r\nc\r\rd\ne"), (V{"a\tb\t", "c", "", "d", "e"}));
    // A NUL ends the text: of the seven bytes, only the first line "x" is returned and "y" is
    // never reached.
    EXPECT_EQ(GridClipText::Lines(std::string("x\r\n\0y\r\n", 7)), (V{"x"}));
    // Empty input gives no lines at all, not one empty line.
    EXPECT_EQ(GridClipText::Lines(""), V{});
    struct Case {
        const char *line;
        V fields;
    } cases[] = {
        {"a\tb\t", {"a", "b"}},         {"", {}},           {"a", {"a"}},
        {"a\tb", {"a", "b"}},           {"\t\t", {"", ""}}, {"\t", {""}},
        {"ab\t\tc\t", {"ab", "", "c"}},
    };
    // Fields drops a single trailing separator. "a\tb\t" therefore gives two fields, "\t" gives
    // one empty field and "\t\t" gives two. A line written with a tab after every cell reads back
    // exactly its cell count.
    for (const Case &c : cases)
        EXPECT_EQ(GridClipText::Fields(c.line, '\t'), c.fields) << c.line;
}

TEST(GridQuickSort, OrdersAndStaysInBoundsWhateverTheComparisonSays)
{
    std::vector<int> v{5, 3, 9, 1, 3, 7, 0, 8};
    // Only positions 1 to size-2 may be sorted, and the swap callback asserts that both indexes
    // stay inside that range. The compare is given positions, so byValue sees each swap as soon as
    // it is done.
    auto run = [&](std::vector<int> &data, t_relation wanted, auto compare) {
        QuickSortPositions(1, int(data.size()) - 2, compare, wanted, [&](int a, int b) {
            ASSERT_GE(std::min(a, b), 1);
            ASSERT_LE(std::max(a, b), int(data.size()) - 2);
            std::swap(data[a], data[b]);
        });
    };
    auto byValue = [&](int a, int b) {
        return v[a] < v[b] ? rel_less : v[a] > v[b] ? rel_greater : rel_equal;
    };
    run(v, rel_less, byValue);
    // With rel_less wanted, the middle values 3,9,1,3,7,0 become 0,1,3,3,7,9. The 5 and the 8 at
    // the ends are never compared or swapped.
    EXPECT_EQ(v, (std::vector<int>{5, 0, 1, 3, 3, 7, 9, 8})); // ends untouched
    run(v, rel_greater, byValue);
    EXPECT_EQ(v, (std::vector<int>{5, 9, 7, 3, 3, 1, 0, 8}));

    // Answers that contradict themselves: still a permutation of the range, and it ends.
    std::mt19937 rng(7);
    // For each constant answer, and then for random answers, the sort must finish and leave a
    // permutation. Sorting a copy must give 0..299 again, and the outermost elements 0 and 299
    // must stay in place.
    for (t_relation always : {rel_less, rel_greater, rel_equal}) {
        std::vector<int> w(300);
        for (int i = 0; i < 300; ++i)
            w[i] = i;
        run(w, rel_less, [&](int, int) { return always; });
        run(w, rel_less, [&](int, int) { return t_relation(rng() % 3); });
        std::vector<int> sorted = w;
        std::sort(sorted.begin(), sorted.end());
        for (int i = 0; i < 300; ++i)
            EXPECT_EQ(sorted[i], i);
        EXPECT_EQ(w.front(), 0);
        EXPECT_EQ(w.back(), 299);
    }
}

TEST_F(RoseLines, CopyPutsTheExactBytesAndPasteIsCutToTheSelection)
{
    grid->SetCells(1, 1, "a");
    grid->SetCells(2, 1, "b");
    grid->SetCells(1, 2, "c");
    grid->SetCells(2, 2, "d");
    select(1, 1, 2, 2);
    grid->WMCopy();
    // Each cell is followed by a tab and each row by CRLF, giving 12 text bytes for the 2 x 2
    // block. The clipboard holds a NUL after them.
    EXPECT_EQ(clipboardBytes(), QByteArray("a\tb\t\r\nc\td\t\r\n", 12) + '\0');

    // A 2 x 2 selection takes the 2 x 2 block of the clipboard starting at its first field.
    select(3, 3, 4, 4);
    grid->WMPaste();
    EXPECT_EQ(grid->Cells(3, 3), "a");
    EXPECT_EQ(grid->Cells(4, 3), "b");
    EXPECT_EQ(grid->Cells(3, 4), "c");
    EXPECT_EQ(grid->Cells(4, 4), "d");

    select(4, 6, 4, 6); // one cell takes the first field of the first line only
    grid->WMPaste();
    EXPECT_EQ(grid->Cells(4, 6), "a");
    EXPECT_EQ(grid->Cells(5, 6), "");
    EXPECT_EQ(grid->Cells(4, 7), "");

    // A TAB inside a cell splits it when pasted back.
    grid->SetCells(1, 8, "x\ty");
    select(1, 8, 1, 8);
    grid->WMCopy();
    select(2, 8, 3, 8);
    // The copied line "x\ty\t" yields two fields, which fill the two selected cells.
    grid->WMPaste();
    EXPECT_EQ(grid->Cells(2, 8), "x");
    EXPECT_EQ(grid->Cells(3, 8), "y");

    // Big5 texts go through as bytes.
    grid->SetCells(1, 9, big5("報價"));
    // CellsToStream returns the same format without the NUL that copying adds to the clipboard.
    // The Big5 bytes come back unconverted.
    EXPECT_EQ(grid->CellsToStream('\t', TGridRect{1, 9, 1, 9}),
              QByteArray::fromStdString(big5("報價") + "\t\r\n"));
}

TEST_F(RoseLines, CutAndPasteGoThroughTheEditRulesCopyAlways)
{
    std::vector<std::string> events;
    grid->OnValidateEdit = [&](TMyCustomGrid *, int c, int r, bool &ok) {
        events.push_back("validate " + std::to_string(c) + "," + std::to_string(r));
        // Only cell (2, 2) is refused by validation.
        ok = !(c == 2 && r == 2);
    };
    grid->OnAfterEdit = [&](TMyCustomGrid *, int c, int r) {
        events.push_back("after " + std::to_string(c) + "," + std::to_string(r));
    };
    // Only column 3 gets an integer length, two digits. Pasting "z" there is expected to fail, and
    // pasting "12" to succeed.
    grid->OnInquireCellEditInfo = [](TMyCustomGrid *, int c, int, double &, double &,
                                     unsigned &intLen, unsigned &, unsigned &, std::string &) {
        if (c == 3)
            intLen = 2; // numbers of two digits
    };
    grid->SetEditCell(1, 2, false);
    for (int c = 1; c <= 3; ++c)
        grid->SetCells(c, 2, "9");
    GridTools::CopyStreamToClipboard(QByteArray("x\ty\tz\t\r\n"));
    select(1, 2, 3, 2);
    grid->WMPaste();
    // Read-only, refused by validation, not a number: every cell keeps its text.
    EXPECT_EQ(grid->Cells(1, 2), "9");
    EXPECT_EQ(grid->Cells(2, 2), "9");
    EXPECT_EQ(grid->Cells(3, 2), "9");
    // Only (2, 2) reached validation. The read-only cell (1, 2) is skipped before it, and "z" in
    // column 3 is rejected before validation is asked.
    EXPECT_EQ(events, (std::vector<std::string>{"validate 2,2"}));

    GridTools::CopyStreamToClipboard(QByteArray("x\ty\t12\t\r\n"));
    events.clear();
    grid->WMPaste();
    EXPECT_EQ(grid->Cells(3, 2), "12");
    // Validation runs before each write, and OnAfterEdit fires only for the cell actually changed:
    // (3, 2), whose "12" fits two digits.
    EXPECT_EQ(events, (std::vector<std::string>{"validate 2,2", "validate 3,2", "after 3,2"}));

    // Cut copies everything, then empties what may be emptied.
    grid->WMCut();
    EXPECT_EQ(clipboardBytes(), QByteArray("9\t9\t12\t\r\n") + '\0');
    EXPECT_EQ(grid->Cells(1, 2), "9");
    EXPECT_EQ(grid->Cells(2, 2), "9");
    EXPECT_EQ(grid->Cells(3, 2), "");

    // Switched off: nothing changes, the clipboard neither.
    grid->SetClipboardEnabled(false);
    grid->SetCells(3, 2, "55");
    grid->WMCut();
    grid->WMCopy();
    GridTools::CopyStreamToClipboard(QByteArray("1\t2\t3\t\r\n"));
    grid->WMPaste();
    EXPECT_EQ(grid->Cells(3, 2), "55");
    // The clipboard still holds the stream written directly by CopyStreamToClipboard, so neither
    // the disabled cut nor the disabled copy replaced it.
    EXPECT_EQ(clipboardBytes(), QByteArray("1\t2\t3\t\r\n") + '\0');
}

TEST_F(RoseLines, ClipboardKeys)
{
    grid->SetCells(1, 1, "k");
    grid->GotoCell(1, 1);
    // Ctrl+Insert copies the current cell, Shift+Insert pastes into the new current cell, and
    // Shift+Delete cuts it.
    QTest::keyClick(grid.get(), Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(clipboardBytes(), QByteArray("k\t\r\n") + '\0');
    grid->GotoCell(2, 1);
    QTest::keyClick(grid.get(), Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(grid->Cells(2, 1), "k");
    QTest::keyClick(grid.get(), Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(grid->Cells(2, 1), "");
}

TEST_F(RoseLines, StreamToCellsGrowsAnUnboundedRange)
{
    // A right and bottom of -1 leave the range unbounded. Three fields from column 4 need columns
    // 4 to 6, so ColCount grows from 6 to 7. Three lines from row 8, the middle one empty, reach
    // row 10, so RowCount grows from 10 to 11.
    grid->StreamToCells(QByteArray("1\t2\t3\t\r\n\r\n4\t"), '\t', TGridRect{4, 8, -1, -1});
    EXPECT_EQ(grid->ColCount(), 7);
    EXPECT_EQ(grid->RowCount(), 11);
    EXPECT_EQ(grid->Cells(6, 8), "3");
    EXPECT_EQ(grid->Cells(4, 10), "4");
    // A negative side of CellsToStream's range means the whole grid on that side.
    EXPECT_TRUE(grid->CellsToStream('\t', TGridRect{5, 10, -1, -1}).startsWith("\t\t\r\n"));
}

TEST_F(RoseLines, RemoveRowCarriesEverythingUpAndKeepsTheCurrentRowOnItsData)
{
    int object = 0;
    for (int r = 1; r < 10; ++r)
        grid->SetCells(1, r, "row" + std::to_string(r));
    grid->SetColorCell(2, 3, clRed);
    grid->SetHintCell(2, 3, "hint3");
    grid->SetObjects(2, 3, &object);
    grid->FontFixedRow(0).SetColor(clBlue);
    grid->GotoCell(1, 5);
    // Rows 3 to 9 move up by one. "row5" lands in row 4, cell (2, 3)'s colour, hint and object
    // land on (2, 2), and the current row 5 becomes 4.
    grid->RemoveRow(2);
    EXPECT_EQ(grid->RowCount(), 9);
    EXPECT_EQ(grid->Row(), 4);
    EXPECT_EQ(grid->Cells(1, 4), "row5");
    EXPECT_EQ(grid->ColorCell(2, 2), clRed);
    EXPECT_EQ(grid->HintCell(2, 2), "hint3");
    EXPECT_EQ(grid->Objects(2, 2), &object);
    EXPECT_NE(grid->ColorCell(2, 3), clRed);
    EXPECT_EQ(grid->Cells(1, 9), ""); // the freed last row is empty
    // The fixed row is not shifted, so its blue font stays on row 0.
    EXPECT_EQ(grid->CellFont(1, 0).Color(), clBlue);

    // Ignored: a fixed row, a row past the end, the only data row.
    grid->RemoveRow(0);
    grid->RemoveRow(9);
    EXPECT_EQ(grid->RowCount(), 9);
    // With two rows only row 1 is a data row, so removing it is refused.
    grid->SetRowCount(2);
    grid->RemoveRow(1);
    EXPECT_EQ(grid->RowCount(), 2);
}

TEST_F(RoseLines, RemoveRowClosesAndReopensTheEditorOnItsData)
{
    grid->SetOptions(grid->Options() | goEditing);
    grid->SetCells(2, 5, "old");
    grid->GotoCell(2, 5);
    grid->StartEdit();
    TRxInplaceEdit *ed = grid->RxEditor();
    ed->SetText("typed");
    // Removing a row above the edited cell writes "typed" into the cell's new place (2, 4). The
    // editor is then reopened on row 4.
    grid->RemoveRow(1);
    EXPECT_EQ(grid->Cells(2, 4), "typed");
    EXPECT_TRUE(ed->isVisible());
    EXPECT_EQ(ed->EditorRow, 4);
    EXPECT_EQ(grid->Row(), 4);

    // The edited row itself goes: the editor closes and stays closed.
    std::vector<std::string> events;
    grid->OnAfterEdit = [&](TMyCustomGrid *, int, int) { events.push_back("after"); };
    QTest::keyClick(ed, Qt::Key_Return); // accept posted for (2, 4)
    grid->StartEdit();
    // Here the edited row itself is removed.
    grid->RemoveRow(4);
    EXPECT_FALSE(ed->isVisible());
    EXPECT_FALSE(grid->Editing());
    settle();
    EXPECT_TRUE(events.empty()); // the accept named the removed row: dropped
}

TEST_F(RoseLines, InsertAndSwapCarryColoursHintsAndObjects)
{
    grid->SetFixedCols(1);
    grid->SetCells(1, 1, "c1");
    grid->SetColorCell(1, 1, clLime);
    grid->GotoCell(2, 1);
    // With one fixed column, index 0 inserts before column 1. The old column 1, with its text and
    // colour, moves to column 2, and the current column 2 follows to 3.
    grid->InsertCol(0); // at the first non-fixed column
    EXPECT_EQ(grid->ColCount(), 7);
    EXPECT_EQ(grid->Cells(1, 1), "");
    EXPECT_EQ(grid->Cells(2, 1), "c1");
    EXPECT_EQ(grid->ColorCell(2, 1), clLime);
    EXPECT_EQ(grid->Col(), 3);

    grid->SetHintCell(2, 1, "h");
    // Inserting before row 1 moves row 1's text and hint to row 2, and the current row follows.
    grid->InsertRow(1);
    EXPECT_EQ(grid->RowCount(), 11);
    EXPECT_EQ(grid->Cells(2, 2), "c1");
    EXPECT_EQ(grid->HintCell(2, 2), "h");
    EXPECT_EQ(grid->Row(), 2);

    int object = 0;
    grid->SetObjects(2, 5, &object);
    // All properties of the two rows are exchanged. The object set on row 5 lands on row 2, and
    // the current row 2 follows its data to row 5.
    grid->SwapRows(2, 5);
    EXPECT_EQ(grid->Cells(2, 5), "c1");
    EXPECT_EQ(grid->ColorCell(2, 5), clLime);
    EXPECT_EQ(grid->HintCell(2, 5), "h");
    EXPECT_EQ(grid->Objects(2, 2), &object);
    EXPECT_EQ(grid->Row(), 5);
    grid->SwapCols(2, 4);
    EXPECT_EQ(grid->Cells(4, 5), "c1");
    EXPECT_EQ(grid->ColorCell(4, 5), clLime);
    EXPECT_EQ(grid->Objects(4, 2), &object);
}

TEST_F(RoseLines, SortColRowByTextsMovesTheRowsWithTheirProperties)
{
    const std::vector<std::string> keys{"9", "10", "a", "B", "b", "1", "", "Z", "10"};
    for (int r = 1; r <= 9; ++r) {
        grid->SetCells(2, r, keys[r - 1]);
        grid->SetCells(1, r, "id" + std::to_string(r));
    }
    grid->SetColorCell(3, 1, clRed);   // with "9"
    grid->SetHintCell(4, 3, "with a"); // with "a"
    grid->GotoCell(1, 1);
    // Sorting by text gives a byte-wise order: the empty text first, then digits before capitals
    // before small letters, and "10" before "9". The row holding "9" ends at row 5 and takes its
    // red cell with it. The row holding "a" ends at row 8 and takes its hint with it.
    grid->SortColRow(2, 1, 9, true, true);
    std::vector<std::string> sorted;
    for (int r = 1; r <= 9; ++r)
        sorted.push_back(grid->Cells(2, r));
    EXPECT_EQ(sorted, (std::vector<std::string>{"", "1", "10", "10", "9", "B", "Z", "a", "b"}));
    EXPECT_EQ(grid->ColorCell(3, 5), clRed);
    EXPECT_EQ(grid->HintCell(4, 8), "with a");
    EXPECT_EQ(grid->Cells(1, grid->Row()), "id1"); // the current row went with its data

    // Descending reverses the order, so "b" comes first and the empty text last.
    grid->SortColRow(2, 1, 9, true, false);
    EXPECT_EQ(grid->Cells(2, 1), "b");
    EXPECT_EQ(grid->Cells(2, 9), "");

    // Columns by a row, through a replaced comparison (numbers).
    for (int c = 1; c < 6; ++c)
        grid->SetCells(c, 0, std::to_string(10 - c * 2));
    // Row 0 holds 8, 6, 4, 2, 0 in columns 1 to 5. The handler compares these as numbers instead
    // of as texts.
    grid->OnCompareRow = [this](TMyCustomGrid *, int row, int a, int b) {
        const int x = std::stoi(grid->Cells(a, row)), y = std::stoi(grid->Cells(b, row));
        return x < y ? rel_less : x > y ? rel_greater : rel_equal;
    };
    // Sorting columns 1 to 5 by row 0 in ascending order puts 0 in column 1 and 8 in column 5.
    grid->SortColRow(0, 1, 5, false, true);
    EXPECT_EQ(grid->Cells(1, 0), "0");
    EXPECT_EQ(grid->Cells(5, 0), "8");
}

TEST_F(RoseLines, AutoSizeAndAdjustLastCol)
{
    grid->SetCells(1, 3, "wide text here");
    grid->SetCells(1, 5, "x");
    grid->AutoSizeCol(1);
    const QFontMetrics fm(grid->CellFont(1, 3).ToQFont());
    // The expected width is the text's horizontal advance plus 4, within one pixel.
    EXPECT_NEAR(grid->ColWidths(1), fm.horizontalAdvance(QStringLiteral("wide text here")) + 4, 1);
    grid->AutoSizeCol(4); // all empty
    EXPECT_EQ(grid->ColWidths(4), 0);
    grid->AutoSizeCol(99); // ignored

    grid->SetColCount(3);
    for (int c = 0; c < 3; ++c)
        grid->SetColWidths(c, 64);
    grid->SetGridLineWidth(1);
    grid->SetOptions(grid->Options() | goVertLine);
    // Adds the frame and scroll bar overhead so that the viewport itself is exactly 300 pixels
    // wide.
    grid->resize(300 + (grid->width() - grid->viewport()->width()), grid->height());
    ASSERT_EQ(grid->viewport()->width(), 300);
    grid->AdjustLastCol();
    // The last column takes what is left after the two 64-pixel columns and three grid lines of
    // width 1: 300 - 128 - 3 = 169.
    EXPECT_EQ(grid->ColWidths(2), 300 - 128 - 3);

    grid->SetAutoAdjustLastCol(true);
    grid->resize(grid->width() + 20, grid->height());
    // With automatic adjusting on, the resize alone recomputes it: 320 - 128 - 3 = 189.
    EXPECT_EQ(grid->ColWidths(2), 320 - 128 - 3);
}

// Sizing measures each text once per font and in a shorter way than the
// platform's bounding rectangle: the widths are still the platform's, for
// texts of every kind, in the grid's font and in a cell's own font.
TEST_F(RoseLines, ColumnsAsWideAsThePlatformMeasuresTheirTexts)
{
    const char *const texts[] = {"10,000.25", "T0001", "T1711", "09:30:00", "王大明",
                                 "大華證券 AV",  "  blanks  ", "fi ffl WAVE", "two\nlines here",
                                 "tab\there", "Taibor", "1x12", "11111", "Y7", "V4/7", "r1"};
    grid->Font().SetHeight(-13);
    grid->FontCell(2, 4).SetHeight(-19);
    grid->FontCell(2, 4).SetStyleBit(fsBold, true);
    int r = 1;
    for (const char *t : texts) {
        grid->SetCells(1, r, big5(t));
        // The same text in a cell of its own column, bold in row 4.
        grid->SetCells(2, r, big5(t));
        grid->SetCells(3, 1, big5(t));
        grid->AutoSizeCols();
        const QString shown = QString::fromUtf8(t);
        const QFontMetrics fm(grid->CellFont(1, r).ToQFont());
        // The expected width is Qt's bounding rectangle for the text, including tabs and line
        // breaks, plus 4.
        const int platform = fm.boundingRect(QRect(0, 0, 0, 0), Qt::AlignRight, shown).width() + 4;
        EXPECT_EQ(grid->ColWidths(3), platform) << t;
        const QFontMetrics bold(grid->CellFont(2, 4).ToQFont());
        // The column was just sized for this text, so there is nothing to widen and the call
        // returns false.
        EXPECT_EQ(grid->AutoWidenCol(3, 1), false) << t;
        grid->SetColWidths(3, 0);
        EXPECT_TRUE(grid->AutoWidenCol(3, 1)) << t;
        EXPECT_EQ(grid->ColWidths(3), platform) << t;
        if (r == 4)
            EXPECT_GE(grid->ColWidths(2),
                      bold.boundingRect(QRect(0, 0, 0, 0), Qt::AlignRight, shown).width() + 4)
                << t;
        // r cycles through 1 to 9, so later texts overwrite earlier rows, and the text in row 4 is
        // measured in the bold 19-pixel cell font.
        r = r % 9 + 1;
    }
}

// Widening by one row takes that row's texts alone and never narrows.
TEST_F(RoseLines, AutoWidenByOneRow)
{
    grid->SetCells(1, 2, "a much wider text than the others");
    grid->SetCells(1, 3, "mid text");
    grid->SetCells(2, 3, "x");
    for (int c = 0; c < 6; ++c)
        grid->SetColWidths(c, 40);
    // Only row 3 is measured, so column 1 fits "mid text" and ignores the wider text in row 2.
    EXPECT_TRUE(grid->AutoWidenCols(3));
    const QFontMetrics fm(grid->CellFont(1, 3).ToQFont());
    EXPECT_EQ(grid->ColWidths(1),
              fm.boundingRect(QRect(0, 0, 0, 0), Qt::AlignRight, QStringLiteral("mid text"))
                      .width() +
                  4);
    EXPECT_EQ(grid->ColWidths(2), 40); // "x" is narrower than 40
    EXPECT_EQ(grid->ColWidths(0), 40); // empty cells leave their column
    // A second call finds nothing to widen, and a row past the end is refused. Both return false.
    EXPECT_FALSE(grid->AutoWidenCols(3));
    EXPECT_FALSE(grid->AutoWidenCols(99));
    EXPECT_FALSE(grid->AutoWidenCol(1, 7)); // an empty cell
}

} // namespace
