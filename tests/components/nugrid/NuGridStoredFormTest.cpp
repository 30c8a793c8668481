#include "components/nugrid/NuGridStoredForm.h"
#include "components/nugrid/TNuGrid.h"
#include "platform/Big5Text.h"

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
    EXPECT_EQ(tenor.Font().Name(), grid.Font().Name()); // the rest from the grid

    TColumn &time = grid.Columns().Items(2);
    EXPECT_FALSE(time.WordWrap());
    EXPECT_FALSE(time.AutoFitColWidth());
    EXPECT_EQ(time.ButtonStyle(), cbsEllipsis);
    EXPECT_EQ(time.Title().SortMarker(), smUpEh);
    EXPECT_FALSE(time.IsWidthStored());

    // Written and read again: the same description.
    const std::string text = NuGridStoredForm::StoredForm(grid);
    EXPECT_EQ(text.find("ColWidths"), std::string::npos);
    EXPECT_EQ(text.find("RowHeights"), std::string::npos);
    TNuGrid again;
    ASSERT_TRUE(NuGridStoredForm::LoadStoredForm(again, text, &error)) << error << "\n" << text;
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
    for (const char *bad :
         {"<\n item\n Width = 'wide'\n end>", "<\n item\n end\n item\n Alignment = taMiddle\n end>",
          "<\n item\n Colour = clRed\n end>", "<\n item\n PickList.Strings = ('a' 1)\n end>",
          "(1 2)"}) {
        FormValue v;
        ASSERT_TRUE(ParseFormValue(bad, v)) << bad;
        std::string error;
        EXPECT_FALSE(NuGridStoredForm::ReadColumns(grid.Columns(), v, &error)) << bad;
        EXPECT_NE(error.find("Columns"), std::string::npos) << error;
        EXPECT_EQ(NuGridStoredForm::StoredForm(grid), before) << bad;
    }
    std::string error;
    EXPECT_FALSE(NuGridStoredForm::LoadStoredForm(grid, "Colour = clRed\n", &error));
    EXPECT_NE(error.find("Colour"), std::string::npos);
    EXPECT_FALSE(grid.Loading());
}

} // namespace
