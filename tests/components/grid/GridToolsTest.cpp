/*
 * Checks GridTools' process-wide show-hint chain, its clipboard and stream helpers, TObjectList's
 * ownership, and TRoseColoredGrid's defaults, cell hints, stored form and tool-tip routing. Hint
 * handlers are registered against an owner pointer and a code and dispatched newest first, ending
 * with the application handler; each grid adds itself when built and leaves when destroyed. Tests
 * that change the chain measure counts against the value they found and remove their handlers,
 * since the chain outlives each test.
 */
#include "components/grid/GridTools.h"
#include "components/grid/TObjectList.h"
#include "components/rosegrid/TRoseColoredGrid.h"
#include "platform/Big5Text.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QHelpEvent>
#include <QMimeData>
#include <QToolTip>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace korz;

namespace
{

TEST(GridTools, ShowHintHandlersRunNewestFirstThenTheApplication)
{
    std::vector<std::string> order;
    int a = 0, b = 0;
    // The application handler runs last, after every registered handler.
    GridTools::SetApplicationShowHint([&](QString &hint, bool &, THintInfo &) {
        order.push_back("application saw " + hint.toStdString());
    });
    GridTools::AddShowHintHandler(&a, 1, [&](QString &hint, bool &, THintInfo &) {
        order.push_back("first saw " + hint.toStdString());
        hint += "1";
    });
    // This handler clears canShow, yet the handlers after it in the chain still run and see its
    // hint.
    GridTools::AddShowHintHandler(&b, 1, [&](QString &hint, bool &canShow, THintInfo &) {
        order.push_back("second");
        hint = "2";
        canShow = false;
    });
    GridTools::AddShowHintHandler(&b, 1, [&](QString &, bool &, THintInfo &) {});
    QString hint = "x";
    bool canShow = true;
    THintInfo info;
    GridTools::DispatchShowHint(hint, canShow, info);
    EXPECT_FALSE(canShow);
    // The duplicate of b ran first and did nothing.
    EXPECT_EQ(order, (std::vector<std::string>{"second", "first saw 2", "application saw 21"}));

    // Counts are relative because grids built elsewhere in the process may also sit in the chain.
    const int count = GridTools::ShowHintHandlerCount();
    GridTools::RemoveShowHintHandler(&b, 1); // both of its entries
    EXPECT_EQ(GridTools::ShowHintHandlerCount(), count - 2);
    GridTools::RemoveShowHintHandler(&a, 2); // another code: not removed
    EXPECT_EQ(GridTools::ShowHintHandlerCount(), count - 2);
    // a and the application handler are removed so later tests start with the chain as it was
    // before.
    GridTools::RemoveShowHintHandler(&a, 1);
    GridTools::SetApplicationShowHint({});
}

TEST(GridTools, ClipboardCarriesTheWholeStreamAndATerminator)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    // Each stream, including an empty one, is stored as its bytes plus one NUL byte, and reading
    // back drops that byte.
    for (int size : {0, 1, 32769}) {
        QByteArray stream(size, 'a');
        GridTools::CopyStreamToClipboard(stream);
        const QByteArray raw = clipboard->mimeData()->data(GridTools::CF_TEXT);
        ASSERT_EQ(raw.size(), size + 1) << size;
        EXPECT_EQ(raw.back(), '\0');
        QByteArray back("something longer than the text");
        // Reading replaces the whole buffer, so its longer old contents must be gone.
        ASSERT_TRUE(GridTools::CopyClipboardToStream(back));
        EXPECT_EQ(back, stream); // nothing of the old contents stays behind
    }
    // Other programs see Unicode text; the grid reads Big5 back.
    const QByteArray big5Text = toBig5Bytes(QString::fromUtf8("報價\t1\r\n"));
    // The Big5 stream is also offered as Unicode text, and Unicode text put there by others is
    // read back as Big5.
    GridTools::CopyStreamToClipboard(big5Text);
    EXPECT_EQ(clipboard->text(), QString::fromUtf8("報價\t1\r\n"));
    clipboard->setText(QString::fromUtf8("成交"));
    QByteArray fromOthers;
    ASSERT_TRUE(GridTools::CopyClipboardToStream(fromOthers));
    EXPECT_EQ(fromOthers, toBig5Bytes(QString::fromUtf8("成交")));
    // No data of the format: the stream stays as it was.
    clipboard->clear();
    QByteArray kept("kept");
    // With no data of the asked format the call returns false and the stream keeps its old bytes.
    EXPECT_FALSE(GridTools::CopyClipboardToStream(kept, "application/x-other"));
    EXPECT_EQ(kept, "kept");
}

TEST(GridTools, SmallHelpers)
{
    EXPECT_EQ(GridTools::Min(-2, 3), -2);
    EXPECT_EQ(GridTools::Max(-2, 3), 3);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    GridTools::WriteStringToStream(buffer, "ab");
    GridTools::WriteStringToStream(buffer, "");
    // Strings are written by length, so the embedded NUL is kept and the empty string adds
    // nothing.
    GridTools::WriteStringToStream(buffer, std::string("c\0d", 3));
    EXPECT_EQ(buffer.data(), QByteArray("abc\0d", 5));

    struct Item {
        std::vector<int> *freed;
        int id;
        ~Item() { freed->push_back(id); }
    };
    std::vector<int> freed;
    {
        TObjectList<Item> list;
        for (int i = 0; i < 4; ++i)
            list.Add(std::make_unique<Item>(Item{&freed, i}));
        freed.clear(); // the temporaries
        list.Delete(1);
        EXPECT_EQ(freed, std::vector<int>{1});
        // After Delete(1) the list holds ids 0, 2, 3, so index 1 is id 2; Remove frees it and
        // returns its index, then -1 once it is gone.
        Item *third = list.Items(1);
        EXPECT_EQ(list.Remove(third), 1);
        EXPECT_EQ(list.Remove(third), -1);
        EXPECT_EQ(list.Count(), 2);
    }
    EXPECT_EQ(freed, (std::vector<int>{1, 2, 3, 0})); // the rest from the last
}

TEST(RoseColoredGrid, DefaultsAndDecorated)
{
    TRoseColoredGrid grid;
    EXPECT_EQ(grid.Alignment(), taLeftJustify);
    EXPECT_EQ(grid.VertAlignment(), vaCenter);
    EXPECT_EQ(grid.TextBorder(), static_cast<TColor>(0x1FFFFFFF));
    EXPECT_EQ(grid.Wordwrap(), ww_none);
    EXPECT_TRUE(grid.Editable());
    EXPECT_FALSE(grid.AutoSwitchEditing());
    EXPECT_FALSE(grid.FixedButtons());
    EXPECT_EQ(grid.FocusBeginColor(), 65535);
    EXPECT_EQ(grid.FocusEndColor(), 16777215);
    EXPECT_EQ(grid.FixedColor(), clBtnFace);
    EXPECT_EQ(grid.SelectedCellColor(), clActiveCaption);
    EXPECT_EQ(grid.SelectedFontColor(), clWhite);
    EXPECT_EQ(grid.RowEvenGradientBeginColor(), 5263615);
    EXPECT_EQ(grid.SelectedRowGradientBeginColor(), 16732240);
    EXPECT_EQ(grid.RowOddGradientEndColor(), 5308240);
    EXPECT_TRUE(grid.ShowCellHints());
    EXPECT_TRUE(grid.SelectEditText());
    EXPECT_EQ(grid.NextCellEdit(), nc_rightdown);
    EXPECT_EQ(grid.AfterLastCellEdit(), lc_newcolrow);
    EXPECT_EQ(grid.AfterLastCellTab(), lc_first);
    EXPECT_TRUE(grid.DrawSelection());
    EXPECT_EQ(grid.GridLineWidth(), 1);
    EXPECT_TRUE(grid.ClipboardEnabled());
    EXPECT_FALSE(grid.Decorated());

    // Decorating turns on graphic buttons, row gradient and row highlight and changes the selected
    // cell color; turning any part off makes Decorated report false.
    grid.SetDecorated(true);
    EXPECT_TRUE(grid.GraphicButtons() && grid.RowGradient() && grid.SelectedRowHightlight());
    EXPECT_EQ(grid.SelectedCellColor(), 16711840);
    grid.SetSelectedRowHightlight(false);
    EXPECT_FALSE(grid.Decorated());
    grid.SetDecorated(false);
    EXPECT_FALSE(grid.GraphicButtons() || grid.RowGradient());
    // A color chosen while undecorated is kept when decorating again.
    grid.SetSelectedCellColor(clNavy);
    grid.SetDecorated(true);
    EXPECT_EQ(grid.SelectedCellColor(), clNavy);

    // The grid's own comparisons: bytes, with case, shorter prefix first.
    grid.SetCells(1, 1, "ab");
    grid.SetCells(1, 2, "abc");
    grid.SetCells(1, 3, "B");
    EXPECT_EQ(grid.OnCompareCol(&grid, 1, 1, 2), rel_less);
    EXPECT_EQ(grid.OnCompareCol(&grid, 1, 1, 3), rel_greater);
    EXPECT_EQ(grid.OnCompareRow(&grid, 1, 1, 1), rel_equal);
}

TEST(RoseColoredGrid, CellHintsAndTheStoredForm)
{
    TRoseColoredGrid grid;
    grid.resize(340, 160);
    grid.SetFixedColor(clGray);
    // Fixed cells take their brush from FixedColor.
    EXPECT_EQ(grid.ColorCell(0, 1), clGray); // the fixed brush follows FixedColor
    grid.SetHintCell(2, 1, big5("中文提示"));
    int inquired = 0;
    // EditCell asks this handler once, passing the grid itself as sender.
    grid.OnInquireCellEditable = [&](TMyCustomGrid *sender, int, int, bool &) {
        EXPECT_EQ(sender, &grid);
        ++inquired;
    };
    EXPECT_TRUE(grid.EditCell(1, 1));
    EXPECT_EQ(inquired, 1);

    const TRect cell = grid.CellRect(2, 1);
    QString hint = "grid hint";
    bool canShow = true;
    THintInfo info;
    // The hint is matched through the grid's viewport, with the cursor 3 pixels inside cell (2,
    // 1).
    info.HintControl = grid.viewport();
    info.CursorPos = QPoint(cell.Left + 3, cell.Top + 3);
    GridTools::DispatchShowHint(hint, canShow, info);
    EXPECT_EQ(hint, QString::fromUtf8("中文提示"));
    EXPECT_EQ(info.CursorRect, QRect(cell.Left, cell.Top, cell.Width(), cell.Height()));
    // The hint is placed 6 pixels below the cell's bottom, mapped to screen coordinates.
    EXPECT_EQ(info.HintPos, grid.viewport()->mapToGlobal(QPoint(cell.Left, cell.Bottom + 6)));
    // A cell without a hint of its own shows none, whatever the grid's hint.
    info.CursorPos = QPoint(grid.CellRect(3, 2).Left + 1, grid.CellRect(3, 2).Top + 1);
    hint = "grid hint";
    GridTools::DispatchShowHint(hint, canShow, info);
    EXPECT_TRUE(hint.isEmpty());

    // The keys of a stored description, read and loaded by the widget.
    std::vector<FormProperty> props;
    ASSERT_TRUE(ParseFormProperties("Cells = (1 0 'Bond' 2 0 '買價')\n"
                                    "PropFixedRow = (0 1 2 0)\n",
                                    props));
    // The stale text in (3, 0) is not in the Cells key, so Loaded must clear it.
    grid.SetCells(3, 0, "stale");
    for (const FormProperty &p : props)
        EXPECT_EQ(grid.ReadStoredKey(p.name, p.value), GridStoredForm::ReadResult::Read);
    grid.Loaded();
    EXPECT_EQ(grid.Cells(2, 0), big5("買價"));
    EXPECT_EQ(grid.Cells(3, 0), "");
    EXPECT_EQ(grid.AlignCell(2, 0), taCenter);
    const std::vector<FormProperty> written = grid.WriteStoredKeys();
    // Seven keys: HintCell, Cells and the five Prop lists, with PropFixedRow last.
    ASSERT_EQ(written.size(), 7u);
    EXPECT_EQ(written[0].name, "HintCell");
    EXPECT_EQ(written[1].name, "Cells");
    EXPECT_EQ(written[6].name, "PropFixedRow");
}

TEST(RoseColoredGrid, DestroyedGridLeavesTheHintChain)
{
    const int before = GridTools::ShowHintHandlerCount();
    {
        TRoseColoredGrid first;
        TRoseColoredGrid second;
        // Each grid adds one handler when built and removes it when destroyed.
        EXPECT_EQ(GridTools::ShowHintHandlerCount(), before + 2);
    }
    EXPECT_EQ(GridTools::ShowHintHandlerCount(), before);
    QString hint;
    bool canShow = true;
    THintInfo info;
    // Dispatching after both grids are gone must not reach their handlers.
    GridTools::DispatchShowHint(hint, canShow, info); // nothing dangling runs
}

} // namespace

namespace
{

TEST(RoseColoredGrid, ToolTipsGoThroughTheChainOnlyWhenAHandlerTakesThem)
{
    TRoseColoredGrid grid;
    grid.resize(340, 160);
    grid.show();
    grid.SetHintCell(1, 1, big5("提示"));
    // A widget with hints of its own per item, as item views and tab bars have.
    class ItemHints : public QWidget
    {
      protected:
        // Handles its own tool-tip event and shows its own text, so the grid's chain is not
        // involved.
        bool event(QEvent *e) override
        {
            if (e->type() != QEvent::ToolTip)
                return QWidget::event(e);
            auto *help = static_cast<QHelpEvent *>(e);
            QToolTip::showText(help->globalPos(), "item", this);
            return true;
        }
    } plain;
    plain.resize(50, 50);
    plain.show();

    const TRect cell = grid.CellRect(1, 1);
    const QPoint inCell(cell.Left + 2, cell.Top + 2);
    QHelpEvent onGrid(QEvent::ToolTip, inCell, grid.viewport()->mapToGlobal(inCell));
    // A tool-tip event on the grid's viewport over cell (1, 1) shows that cell's hint.
    QApplication::sendEvent(grid.viewport(), &onGrid);
    EXPECT_EQ(QToolTip::text(), QString::fromUtf8("提示"));

    QHelpEvent onPlain(QEvent::ToolTip, QPoint(5, 5), plain.mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(&plain, &onPlain);
    EXPECT_EQ(QToolTip::text(), "item"); // the widget's own hint, untouched
    // The tip is hidden so it does not carry into later tests.
    QToolTip::hideText();
}

} // namespace
