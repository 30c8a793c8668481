#include "components/nugrid/NuGridTitleTree.h"
#include "components/nugrid/TNuGrid.h"
#include "platform/Big5Text.h"

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using namespace korz;

namespace
{

// The tree as text: "host(child child) leaf", empty leaves as "''".
std::string shape(const THeadTreeNode &host)
{
    std::string out;
    if (!host.Child)
        return out;
    const THeadTreeNode *n = host.Child;
    do {
        if (!out.empty())
            out += ' ';
        out += n->Text.isEmpty() ? std::string("''") : n->Text.toStdString();
        if (n->Child)
            out += '(' + shape(*n) + ')';
        n = n->Next;
    } while (n != host.Child);
    return out;
}

NuGridTitleTree build(std::initializer_list<const char *> captions, int width = 50)
{
    NuGridTitleTree tree;
    std::vector<NuGridTitleTree::Leaf> leaves;
    for (const char *c : captions)
        leaves.push_back({QString::fromLatin1(c), width, false});
    tree.Build(leaves);
    return tree;
}

TEST(TitleTree, BuiltFromCaptions)
{
    struct Case {
        std::initializer_list<const char *> captions;
        std::string expected;
    };
    const Case cases[] = {
        {{"Buy|Rate", "Buy|Amount", "Sell|Rate", "Sell|Amount", "Time"},
         "Buy(Rate Amount) Sell(Rate Amount) Time"},
        {{"A|B|x", "A|B|y", "A|z"}, "A(B(x y) z)"},
        {{"One", "Two"}, "One Two"},
        // A leaf equal to the first word left of a run stays on top.
        {{"A", "A|x"}, "A A(x)"},
        // ... and one right of it joins the run with an empty text.
        {{"A|x", "A"}, "A(x '')"},
        // Runs separated by another column are separate hosts.
        {{"A|x", "B", "A|y"}, "A(x) B A(y)"},
        // Several separators count as one.
        {{"A||x", "A|y"}, "A(x '')"},
        // Same first word at another level does not join across hosts.
        {{"A|B|x", "B|y"}, "A(B(x)) B(y)"},
    };
    for (const Case &c : cases) {
        NuGridTitleTree tree = build(c.captions);
        EXPECT_EQ(shape(tree.Root()), c.expected);
    }
}

TEST(TitleTree, WidthsAndMeasuredHeights)
{
    NuGridTitleTree tree = build({"A|B|x", "A|B|y", "A|z"}, 40);
    const THeadTreeNode *a = tree.Root().Child;
    EXPECT_EQ(a->Width, 40 + 1 + 40 + 1 + 40); // two hosts: B is 81 wide, A 3 leaves
    EXPECT_EQ(a->Child->Width, 81);
    // Every text is 12 pixels high; margin 10.
    std::vector<int> boxWidths;
    const int root = tree.Measure(
        [&](const QString &, int w) {
            boxWidths.push_back(w);
            return 12;
        },
        10);
    // x, y: 22 each; B band above: 22 -> level B = 44; z = 22 -> A's level 44; A band 22.
    EXPECT_EQ(root, 66);
    EXPECT_EQ(a->Height, 22);        // the band above its children
    EXPECT_EQ(a->Child->Height, 22); // B's band
    EXPECT_EQ(tree.LeafAt(0)->Height, 22);
    EXPECT_EQ(tree.LeafAt(2)->Height, 44); // z reaches down past B's band
    EXPECT_EQ(boxWidths.front(), 36);

    // A narrow column with a sort marker is measured in a 1-pixel box.
    NuGridTitleTree narrow;
    narrow.Build({{QStringLiteral("T"), 4, true}});
    int box = 0;
    narrow.Measure(
        [&](const QString &, int w) {
            box = w;
            return 5;
        },
        10);
    EXPECT_EQ(box, 1);
}

class ShownGrid : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        grid = std::make_unique<TNuGrid>();
        grid->resize(420, 200);
        grid->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
    }
    std::unique_ptr<TNuGrid> grid;
};

TEST_F(ShownGrid, AutoFitFillsTheClientWidth)
{
    grid->SetColCount(4);
    grid->Columns().Items(0).SetAutoFitColWidth(false);
    grid->Columns().Items(0).SetWidth(40);
    grid->Columns().Items(1).SetWidth(100);
    grid->Columns().Items(2).SetWidth(50);
    grid->Columns().Items(3).SetWidth(50);
    grid->SetAutoFitColWidths(true);
    const int client = grid->Core().ClientWidth();
    const int space = client - 40 - 4; // fixed column, one line per column
    EXPECT_EQ(grid->ColWidths(0), 40);
    EXPECT_EQ(grid->ColWidths(1) + grid->ColWidths(2) + grid->ColWidths(3), space);
    EXPECT_NEAR(grid->ColWidths(1), space / 2, 1);
    EXPECT_EQ(grid->ScrollBars(), ssNone);

    // Narrower than MinAutoFitWidth: fitted into that.
    grid->SetMinAutoFitWidth(client + 200);
    EXPECT_EQ(grid->ColWidths(1) + grid->ColWidths(2) + grid->ColWidths(3), client + 200 - 44);

    // Off again: each column gets its base width back.
    grid->SetMinAutoFitWidth(0);
    grid->SetAutoFitColWidths(false);
    EXPECT_EQ(grid->ColWidths(1), 100);
    EXPECT_EQ(grid->ColWidths(3), 50);
    EXPECT_EQ(grid->ScrollBars(), ssHorizontal);

    // Fixed columns wider than the space leave nothing for the others.
    grid->SetAutoFitColWidths(true);
    grid->Columns().Items(0).SetWidth(client + 50);
    EXPECT_EQ(grid->ColWidths(0), client + 50);
    for (int c = 1; c < 4; ++c)
        EXPECT_EQ(grid->ColWidths(c), 0) << c;
}

TEST_F(ShownGrid, RowHeightsAndTitleRow)
{
    const int natural = grid->DefaultRowHeight();
    grid->SetRowsHeight(-5);
    EXPECT_EQ(grid->RowsHeight(), 0);
    EXPECT_EQ(grid->DefaultRowHeight(), natural);
    grid->SetRowsHeight(30);
    EXPECT_EQ(grid->DefaultRowHeight(), 30);
    EXPECT_TRUE(grid->RowsWordWrap());
    EXPECT_FALSE(grid->SetFooterRowCount(-1));
    EXPECT_EQ(grid->FooterRowCount(), 0);

    // Multi-level titles: title row as tall as the tree, minus 1.
    for (int c = 0; c < grid->ColCount(); ++c)
        grid->Columns().Items(c).Title().SetCaption(c < 3 ? QStringLiteral("Buy|Rate")
                                                          : QStringLiteral("Time"));
    grid->SetUseMultiTitle(true);
    EXPECT_TRUE(grid->HasNgOption(dgTitles));
    EXPECT_EQ(grid->TitleOffset(), 1);
    EXPECT_EQ(grid->RowHeights(0), grid->TitleTree().Root().Height - 1);
    EXPECT_EQ(shape(grid->TitleTree().Root()), "Buy(Rate Rate Rate) Time Time");
    grid->grab(); // paints every cell, bands included, without failing

    // Clicks: the title row gives OnTitleClick with the current cell.
    int title = -1;
    int cell = -1;
    grid->OnTitleClick = [&](int c, int r) { title = c * 10 + r; };
    grid->OnCellClick = [&](int c, int r) { cell = c * 10 + r; };
    auto centre = [&](int c, int r) {
        TRect rc = grid->CellRect(c, r);
        return QPoint((rc.Left + rc.Right) / 2, (rc.Top + rc.Bottom) / 2);
    };
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, centre(3, 0));
    EXPECT_EQ(title, grid->Col() * 10 + grid->Row());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, centre(2, 2));
    EXPECT_EQ(cell, 22);
}

TEST_F(ShownGrid, SortMarkerPressRaisesTitleButtonClick)
{
    grid->Columns().Items(2).Title().SetSortMarker(smDownEh);
    grid->grab();
    const TRect m = grid->Columns().Items(2).Title().MarkerRect();
    ASSERT_FALSE(m.IsEmpty());
    TColumn *clicked = nullptr;
    int col = -1;
    grid->OnTitleBtnClick = [&](TMyCustomGrid *, int c, TColumn *column) {
        col = c;
        clicked = column;
    };
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(m.Left + 2, m.Top + 2));
    EXPECT_EQ(col, 2);
    EXPECT_EQ(clicked, &grid->Columns().Items(2));
}

TEST_F(ShownGrid, CellColorHandlerSeesRowBeforeColumn)
{
    grid->SetCells(2, 3, "x");
    std::vector<std::pair<int, int>> seen;
    grid->OnGetCellColor = [&](TMyCustomGrid *, int row, int col, TGridDrawState, TMyBrush &b,
                               TMyFont &) {
        seen.push_back({row, col});
        if (row == 3 && col == 2)
            b.SetColor(clRed);
    };
    const QImage img = grid->grab().toImage();
    EXPECT_NE(std::find(seen.begin(), seen.end(), std::make_pair(3, 2)), seen.end());
    const TRect r = grid->CellRect(2, 3);
    const QPoint inside = grid->viewport()->mapTo(grid.get(), QPoint(r.Right - 3, r.Bottom - 3));
    EXPECT_EQ(img.pixelColor(inside), QColor(Qt::red));
}

TEST_F(ShownGrid, RightReleaseShowsTheColumnMenuElseTheGridMenu)
{
    QMenu columnMenu;
    QMenu gridMenu;
    columnMenu.addAction(QStringLiteral("a"));
    gridMenu.addAction(QStringLiteral("b"));
    grid->Columns().Items(2).SetPopupMenu(&columnMenu);
    grid->SetPopupMenu(&gridMenu);
    int mouseUps = 0;
    grid->OnMouseUp = [&](TMyCustomGrid *, TMouseButton, TShiftState, int, int) { ++mouseUps; };
    auto centre = [&](int c, int r) {
        TRect rc = grid->CellRect(c, r);
        return QPoint((rc.Left + rc.Right) / 2, (rc.Top + rc.Bottom) / 2);
    };
    for (int row : {0, 3}) { // title cells too
        QTest::mouseClick(grid->viewport(), Qt::RightButton, Qt::NoModifier, centre(2, row));
        EXPECT_TRUE(columnMenu.isVisible()) << row;
        EXPECT_FALSE(gridMenu.isVisible()) << row;
        EXPECT_EQ(columnMenu.property(TCustomNuGrid::kPopupComponent).value<QObject *>(),
                  grid.get());
        columnMenu.hide();
    }
    EXPECT_EQ(mouseUps, 0); // the column's menu handled the release

    QTest::mouseClick(grid->viewport(), Qt::RightButton, Qt::NoModifier, centre(1, 3));
    EXPECT_FALSE(columnMenu.isVisible());
    EXPECT_TRUE(gridMenu.isVisible());
    EXPECT_EQ(mouseUps, 1);
    gridMenu.hide();

    // A freed menu leaves the column: the grid's menu serves it again.
    grid->Columns().Items(2).SetPopupMenu(nullptr);
    QTest::mouseClick(grid->viewport(), Qt::RightButton, Qt::NoModifier, centre(2, 3));
    EXPECT_TRUE(gridMenu.isVisible());
    gridMenu.hide();
}

// A parent's font that differs from the grid's in every value it carries.
QFont parentsFont()
{
    QFont f(QStringLiteral("DejaVu Serif"));
    f.setPixelSize(23);
    f.setBold(true);
    f.setItalic(true);
    return f;
}

TEST(NuGridFonts, ParentFontFollowsTheParentUntilTheGridsFontsAreSetOtherwise)
{
    struct Case {
        const char *what;
        std::function<void(TNuGrid &)> before;
        bool follows;
    };
    const Case cases[] = {
        {"untouched", [](TNuGrid &) {}, true},
        {"TitleFont given",
         [](TNuGrid &g) {
             TMyFont f;
             f.SetHeight(-17);
             g.SetTitleFont(f);
         },
         false},
        {"TitleFont changed in place", [](TNuGrid &g) { g.TitleFont().SetStyleBit(fsBold, true); },
         false},
        {"Font changed", [](TNuGrid &g) { g.Font().SetHeight(-15); }, false},
        {"turned off and on", [](TNuGrid &g) { g.SetParentFont(false), g.SetParentFont(true); },
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QWidget parent;
        auto *grid = new TNuGrid(&parent);
        for (int i = 0; i < grid->Columns().Count(); ++i)
            grid->Columns().Items(i).Title().SetCaption(QStringLiteral("Buy|Rate"));
        grid->SetUseMultiTitle(true);
        c.before(*grid);
        const TMyFont font = grid->Font();
        const TMyFont title = grid->TitleFont();
        const int titleRow = grid->RowHeights(0);
        parent.setFont(parentsFont());
        EXPECT_EQ(grid->ParentFont(), c.follows);
        if (c.follows) {
            EXPECT_EQ(fromBig5(grid->Font().Name()), QStringLiteral("DejaVu Serif"));
            EXPECT_EQ(grid->Font().Height(), -23);
            EXPECT_EQ(grid->Font().Style(), fsBold | fsItalic);
            EXPECT_EQ(grid->Font().Color(), font.Color()); // a widget's font has no colour
            EXPECT_EQ(grid->TitleFont(), grid->Font());
            EXPECT_GT(grid->RowHeights(0), titleRow); // laid out with the larger title font
        } else {
            EXPECT_EQ(grid->Font(), font);
            EXPECT_EQ(grid->TitleFont(), title);
            EXPECT_EQ(grid->RowHeights(0), titleRow);
        }
    }
}

TEST(NuGridFonts, ParentFontTurnedOnOrMovedTakesTheParentsFontAtOnce)
{
    QWidget first;
    QWidget second;
    auto *grid = new TNuGrid(&first);
    grid->SetParentFont(false);
    first.setFont(parentsFont());
    EXPECT_NE(grid->Font().Height(), -23);
    grid->SetParentFont(true);
    EXPECT_EQ(grid->Font().Height(), -23);
    EXPECT_EQ(grid->TitleFont(), grid->Font());

    // Moved to another parent: that one's changes count, the old one's no more.
    grid->setParent(&second);
    QFont other = parentsFont();
    other.setPixelSize(31);
    first.setFont(other);
    EXPECT_EQ(grid->Font().Height(), -23);
    second.setFont(other);
    EXPECT_EQ(grid->Font().Height(), -31);
    delete grid;
    second.setFont(parentsFont()); // nothing left to follow
}

} // namespace
