/*
 * Tests NuGridStoredForm, which turns a TNuGrid into a text description and back. LoadStoredForm
 * reads a whole description into a grid, StoredForm writes one out, and ReadColumns and
 * WriteColumns handle the Columns collection alone. The tests check that writing then reading
 * gives the same text, and that only stored values are written. They also check that malformed or
 * unresolvable input leaves the grid as it was, with an error naming the property. Column popup
 * menus are stored by object name and looked up among the menus of the grid's own window.
 */
#include "components/nugrid/NuGridStoredForm.h"
#include "components/nugrid/TNuGrid.h"
#include "platform/Big5Text.h"
#include "platform/widgets/Form.h"

#include <QMenu>
#include <gtest/gtest.h>

using namespace korz;

namespace
{

// As a trade window's description holds it (keys in any order).
const char *const kForm = R"(ColCount = 8
Options = [goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goEditing]
FooterRowCount = 1
RowsHeight = 22
TitleFont.Style = [fsBold]
Columns = <
  item
    Title.Caption = '買|利率'
    Title.Alignment = taLeftJustify
    Alignment = taRightJustify
    DisplayMask = '9.9999'
    Format = cfNumber
    MaxLength = 8
    Width = 80
  end
  item
    PickList.Strings = ('3M' '6M' '1Y')
    DropDownRows = 2
    LimitToList = True
    ReadOnly = True
    Font.Color = clRed
  end
  item
    Title.Caption = '時間'
    WordWrap = False
    AutoFitColWidth = False
    ButtonStyle = cbsEllipsis
    Title.SortMarker = smUpEh
  end>
)";

TEST(NuGridStoredForm, ReadsADeskDescriptionAndWritesItBack)
{
    TNuGrid grid;
    std::string error;
    ASSERT_TRUE(NuGridStoredForm::LoadStoredForm(grid, kForm, &error)) << error;
    EXPECT_FALSE(grid.Loading());
    ASSERT_EQ(grid.Columns().Count(), 3);
    // The text says ColCount = 8 but lists three items, so the grid ends with 3 columns.
    EXPECT_EQ(grid.ColCount(), 3); // the columns decide
    EXPECT_EQ(grid.FooterRowCount(), 1);
    EXPECT_EQ(grid.RowsHeight(), 22);
    EXPECT_TRUE(grid.TitleFont().HasStyle(fsBold));

    TColumn &rate = grid.Columns().Items(0);
    EXPECT_EQ(rate.Title().Caption(), QStringLiteral("買|利率"));
    EXPECT_EQ(rate.Title().Alignment(), taLeftJustify);
    EXPECT_TRUE(rate.Title().IsAlignmentStored());
    EXPECT_EQ(rate.Alignment(), taRightJustify);
    EXPECT_EQ(rate.Format(), cfNumber);
    EXPECT_EQ(rate.DisplayMask(), QStringLiteral("9.9999")); // Format read first
    EXPECT_EQ(rate.MaxLength(), 8);
    EXPECT_EQ(rate.Width(), 80);
    EXPECT_FALSE(rate.ReadOnly()); // goEditing, nothing set

    TColumn &tenor = grid.Columns().Items(1);
    EXPECT_EQ(tenor.PickList().size(), 3u);
    EXPECT_EQ(tenor.PickList()[2], QStringLiteral("1Y"));
    EXPECT_EQ(tenor.DropDownRows(), 2u);
    EXPECT_TRUE(tenor.LimitToList());
    EXPECT_TRUE(tenor.ReadOnly());
    EXPECT_TRUE(tenor.IsFontStored());
    EXPECT_EQ(tenor.Font().Color(), clRed);
    // Only the colour was given for this column's font, so every other font value must match the
    // grid's font.
    EXPECT_EQ(tenor.Font().Name(), grid.Font().Name()); // the rest from the grid

    TColumn &time = grid.Columns().Items(2);
    EXPECT_FALSE(time.WordWrap());
    EXPECT_FALSE(time.AutoFitColWidth());
    EXPECT_EQ(time.ButtonStyle(), cbsEllipsis);
    EXPECT_EQ(time.Title().SortMarker(), smUpEh);
    // The time item has no Width key, so its width is not stored and StoredForm leaves it out.
    EXPECT_FALSE(time.IsWidthStored());

    // Written and read again: the same description.
    const std::string text = NuGridStoredForm::StoredForm(grid);
    // Column widths and row heights travel only through the columns and RowsHeight, never as
    // grid-wide lists.
    EXPECT_EQ(text.find("ColWidths"), std::string::npos);
    EXPECT_EQ(text.find("RowHeights"), std::string::npos);
    TNuGrid again;
    ASSERT_TRUE(NuGridStoredForm::LoadStoredForm(again, text, &error)) << error << "\n" << text;
    // The second write must match the first character for character, so a value that is lost or
    // reordered on reading fails here.
    EXPECT_EQ(NuGridStoredForm::StoredForm(again), text);
    EXPECT_EQ(again.Columns().Items(0).DisplayMask(), QStringLiteral("9.9999"));
}

TEST(NuGridStoredForm, OnlyStoredValuesAreWritten)
{
    TNuGridColumns loose;
    TColumn *c = loose.Add();
    c->SetWidth(64);                // the default: not explicit
    c->SetAlignment(taLeftJustify); // explicit, but the default value
    c->SetMaxLength(0);
    // entries holds one property list per item, and item 0 is the only column added.
    std::vector<FormProperty> item = NuGridStoredForm::WriteColumns(loose).entries.at(0);
    std::vector<std::string> names;
    for (const FormProperty &p : item)
        names.push_back(p.name);
    // Those without a default are always there; nothing else.
    EXPECT_EQ(names,
              (std::vector<std::string>{"DropDownWidth", "Title.SortMarker", "Title.TitleButton"}));
}

TEST(NuGridStoredForm, AMalformedCollectionChangesNothing)
{
    TNuGrid grid;
    grid.Columns().Items(1).Title().SetCaption(QStringLiteral("keep"));
    const std::string before = NuGridStoredForm::StoredForm(grid);
    // Each value parses as a form value but fails as a column collection: a text Width, an unknown
    // alignment in a second item after a valid one, an unknown key, a number in a pick list, and a
    // plain list. The second case shows that a valid first item is not applied before the failure
    // is found.
    for (const char *bad :
         {"<\n item\n Width = 'wide'\n end>", "<\n item\n end\n item\n Alignment = taMiddle\n end>",
          "<\n item\n Colour = clRed\n end>", "<\n item\n PickList.Strings = ('a' 1)\n end>",
          "(1 2)"}) {
        FormValue v;
        ASSERT_TRUE(ParseFormValue(bad, v)) << bad;
        std::string error;
        EXPECT_FALSE(NuGridStoredForm::ReadColumns(grid.Columns(), v, &error)) << bad;
        EXPECT_NE(error.find("Columns"), std::string::npos) << error;
        // Comparing the whole description with the one taken before also checks that column 1's
        // "keep" caption was not reset.
        EXPECT_EQ(NuGridStoredForm::StoredForm(grid), before) << bad;
    }
    std::string error;
    EXPECT_FALSE(NuGridStoredForm::LoadStoredForm(grid, "Colour = clRed\n", &error));
    EXPECT_NE(error.find("Colour"), std::string::npos);
    // A failed load must still end the loading state.
    EXPECT_FALSE(grid.Loading());
}

// A window with two menus and a grid on a panel of it.
struct WindowWithMenus {
    // Members are built in declaration order, so the window exists before the panel, menus and
    // grid are parented to it, and it deletes them.
    Form window;
    QWidget *panel = new QWidget(&window);
    QMenu *rateMenu = new QMenu(&window);
    QMenu *timeMenu = new QMenu(&window);
    TNuGrid *grid = new TNuGrid(panel);
    WindowWithMenus()
    {
        rateMenu->setObjectName(QStringLiteral("pmRate"));
        timeMenu->setObjectName(QStringLiteral("pmTime"));
    }
};

TEST(NuGridStoredForm, ColumnMenusAreStoredByNameAndFoundInTheWindow)
{
    WindowWithMenus w;
    std::string error;
    ASSERT_TRUE(NuGridStoredForm::LoadStoredForm(*w.grid, R"(Columns = <
  item
    PopupMenu = pmTime
  end
  item
  end
  item
    PopupMenu = pmRate
  end>
)",
                                                 &error))
        << error;
    // Names are matched to the window's menus whatever the item order, so item 0 gets the pmTime
    // menu.
    EXPECT_EQ(w.grid->Columns().Items(0).PopupMenu(), w.timeMenu);
    EXPECT_EQ(w.grid->Columns().Items(1).PopupMenu(), nullptr);
    EXPECT_EQ(w.grid->Columns().Items(2).PopupMenu(), w.rateMenu);

    // Written and read by another window's grid: its own menus of those names.
    const std::string text = NuGridStoredForm::StoredForm(*w.grid);
    WindowWithMenus other;
    ASSERT_TRUE(NuGridStoredForm::LoadStoredForm(*other.grid, text, &error)) << error;
    EXPECT_EQ(other.grid->Columns().Items(0).PopupMenu(), other.timeMenu);
    EXPECT_EQ(other.grid->Columns().Items(2).PopupMenu(), other.rateMenu);
    EXPECT_EQ(NuGridStoredForm::StoredForm(*other.grid), text);

    // A menu without a name cannot be found again: not stored.
    w.rateMenu->setObjectName(QString());
    // Once its menu has no name, column 2 is written exactly like the empty column 1.
    EXPECT_EQ(NuGridStoredForm::WriteColumns(w.grid->Columns()).entries.at(2),
              NuGridStoredForm::WriteColumns(w.grid->Columns()).entries.at(1));
}

TEST(NuGridStoredForm, AColumnMenuTheWindowLacksChangesNothing)
{
    WindowWithMenus w;
    w.grid->Columns().Items(0).SetPopupMenu(w.rateMenu);
    const std::string before = NuGridStoredForm::StoredForm(*w.grid);
    // These columns belong to no grid, so there is no window in which pmRate could be found.
    TNuGridColumns loose; // belongs to no window
    const struct {
        TNuGridColumns *columns;
        const char *value;
    } cases[] = {
        {&w.grid->Columns(), "<\n item\n PopupMenu = pmGone\n end>"},
        {&w.grid->Columns(), "<\n item\n PopupMenu = 'pmRate'\n end>"}, // a text, no name
        {&loose, "<\n item\n PopupMenu = pmRate\n end>"},
    };
    for (const auto &c : cases) {
        TNuGridColumns *columns = c.columns;
        const char *bad = c.value;
        FormValue v;
        ASSERT_TRUE(ParseFormValue(bad, v)) << bad;
        std::string error;
        EXPECT_FALSE(NuGridStoredForm::ReadColumns(*columns, v, &error)) << bad;
        EXPECT_NE(error.find("PopupMenu"), std::string::npos) << error;
    }
    EXPECT_EQ(NuGridStoredForm::StoredForm(*w.grid), before);
    // The failed read added no item to the loose collection.
    EXPECT_EQ(loose.Count(), 0);
}

TEST(NuGridStoredForm, ParentFontIsStoredWhenOffAndDecidesOverStoredFonts)
{
    // The italic title font is set before ParentFont for both settings, and it must survive the
    // round trip either way.
    for (bool follows : {true, false}) {
        SCOPED_TRACE(follows);
        TNuGrid grid;
        grid.TitleFont().SetStyleBit(fsItalic, true);
        grid.SetParentFont(follows);
        const std::string text = NuGridStoredForm::StoredForm(grid);
        // ParentFont appears in the text only when it is off.
        EXPECT_EQ(text.find("ParentFont") != std::string::npos, !follows) << text;
        TNuGrid again;
        std::string error;
        ASSERT_TRUE(NuGridStoredForm::LoadStoredForm(again, text, &error)) << error;
        EXPECT_EQ(again.ParentFont(), follows);
        EXPECT_TRUE(again.TitleFont().HasStyle(fsItalic));
    }
}

} // namespace
