/*
 * Checks how GridStoredForm writes, reads and finishes loading the grid's stored description
 * against a CellPropertyModel, with no widget. StoredGrid.write runs Write over the model and
 * cells and formats the properties as text; load parses text, hands each property to Read, which
 * must accept it, and then calls Loaded. Tests compare written text exactly, round-trip it through
 * a second StoredGrid, and check that rejected values leave the model unchanged.
 */
#include "components/grid/GridStoredForm.h"
#include "platform/Big5Text.h"

#include <gtest/gtest.h>

using namespace korz;

namespace
{

// A widget-free grid: core, font, brush, texts and the property model.
struct StoredGrid {
    // The model is given core, font and brush, which are declared before it and so are already
    // built when it is constructed.
    StoredGrid() : model(core, font, brush)
    {
        // Four columns and rows keep every index used in these tests inside the grid.
        core.SetColCount(4);
        core.SetRowCount(4);
    }
    std::string write()
    {
        return FormatFormProperties(
            GridStoredForm::Write(model, cells, core.ColCount(), core.RowCount()));
    }
    // Reads a description text into the grid and finishes loading.
    void load(const std::string &text)
    {
        std::vector<FormProperty> props;
        std::string error;
        ASSERT_TRUE(ParseFormProperties(text, props, &error)) << error;
        for (const FormProperty &p : props)
            ASSERT_EQ(GridStoredForm::Read(model, p.name, p.value, &error),
                      GridStoredForm::ReadResult::Read)
                << p.name << ": " << error;
        // Loaded runs only after every key is read, since it acts on what the whole description
        // held, such as replacing the cells.
        GridStoredForm::Loaded(model, cells, core.ColCount(), core.RowCount());
    }
    GridCore core;
    TMyFont font;
    TMyBrush brush;
    GridCellStore cells;
    CellPropertyModel model;
};

// The fixture is itself a StoredGrid, so each test calls write and load and reaches core, cells
// and model directly.
class StoredForm : public ::testing::Test, public StoredGrid
{
};

TEST_F(StoredForm, NewGridWritesEmptyPropertyListsOnly)
{
    EXPECT_EQ(write(), "PropCell = ()\nPropCol = ()\nPropRow = ()\nPropFixedCol = ()\n"
                       "PropFixedRow = ()\n");
    // Records made only for painting stay default and are not written.
    model.CellProps(1, 1);
    model.ColProps(2);
    EXPECT_EQ(write(), "PropCell = ()\nPropCol = ()\nPropRow = ()\nPropFixedCol = ()\n"
                       "PropFixedRow = ()\n");
}

TEST_F(StoredForm, ExamplesOfStoredKeys)
{
    load("PropCol = (2 1 1 4 12320767 0 0)\n"
         "PropFixedRow = (0 1 2 0)\n"
         "PropCell = (1 2 6 255 -12 'Arial' 2 316707841 0)\n");
    // Column 2's record sets right alignment and a solid brush, which cell (2, 2) inherits.
    EXPECT_EQ(model.AlignCell(2, 2), taRightJustify);
    EXPECT_EQ(model.CellBrush(2, 2).Color(), 12320767); // hex BBFFFF
    EXPECT_EQ(model.CellBrush(2, 2).Style(), bsSolid);
    EXPECT_EQ(model.AlignCell(1, 0), taCenter); // the title row
    const TMyFont &f = model.CellFont(1, 2);
    EXPECT_EQ(f.Color(), clRed);
    EXPECT_EQ(f.Height(), -12);
    EXPECT_EQ(f.Name(), "Arial");
    EXPECT_EQ(f.Pitch(), fpFixed);
    EXPECT_EQ(f.Style(), fsBold); // only the low byte of the stored style counts
    // Written back in the same notation (the style as it now stands).
    EXPECT_EQ(write(), "PropCell = (1 2 6 255 -12 'Arial' 2 1 0)\n"
                       "PropCol = (2 1 1 4 12320767 0 0)\nPropRow = ()\nPropFixedCol = ()\n"
                       "PropFixedRow = (0 1 2 0)\n");
}

TEST_F(StoredForm, RecordWithOnlyUnstoredFieldsIsItsIndexAndTheEndTag)
{
    // Vertical alignment and text border are not written, so each of these records is written as
    // just its index and the 0 end tag.
    model.ColProps(1).VertAlignment = vaBottom;
    model.RowProps(2).TextBorder = clRed;
    EXPECT_EQ(write(), "PropCell = ()\nPropCol = (1 0)\nPropRow = (2 0)\nPropFixedCol = ()\n"
                       "PropFixedRow = ()\n");
}

TEST_F(StoredForm, CellsFromTheFormReplaceEveryCellWhenLoaded)
{
    core.SetColCount(3);
    core.SetRowCount(1);
    cells.SetText(0, 0, "old");
    cells.SetText(2, 0, "old");
    // Cells are kept as Big5 bytes, while the written text carries the character itself.
    load("Cells = (1 0 '中')\n");
    // Loaded clears cells the description does not name, and FormCells is null afterwards.
    EXPECT_EQ(cells.Text(0, 0), "");
    EXPECT_EQ(cells.Text(1, 0), big5("中"));
    EXPECT_EQ(cells.Text(2, 0), "");
    EXPECT_EQ(model.FormCells, nullptr);
    // The form held cells, so they are written from now on.
    cells.SetText(2, 0, "b");
    const std::string text = write();
    EXPECT_EQ(text.substr(0, text.find('\n')), "Cells = (1 0 '中' 2 0 'b')");
}

TEST_F(StoredForm, HintsAreWrittenOnceMarked)
{
    model.SetHintCell(2, 1, big5("提示") + "\t!");
    // The hint at (9, 9) lies outside the 4 x 4 grid and is not written; the tab inside the other
    // hint is written as #9 between quoted pieces.
    model.SetHintCell(9, 9, "outside the grid");
    const std::string text = write();
    EXPECT_EQ(text.substr(0, text.find('\n')), "HintCell = (2 1 '提示'#9'!')");
    StoredGrid other;
    other.load(text);
    EXPECT_EQ(other.model.HintCell(2, 1), big5("提示") + "\t!");
    // Reading a HintCell key marks hints as stored, so the second grid writes them too.
    EXPECT_TRUE(other.model.HintsStored);
}

TEST_F(StoredForm, OlderKeysAreRead)
{
    load("EditCell = {0200030000}\n"
         "AlignCell = {01000100020100020000}\n"
         "FixedAlignRow = {000002}\n"
         "EditCol = {030000}\n"
         "FontFixedRow = (0 255 -11 'Tahoma' 0 1)\n"
         "BrushCol = (1 65280 0)\n"
         "ColorCell = (3 3 16711680)\n"
         "ColorFixedCol = (2 255)\n"
         "SelectedColorRow = (2 65535)\n");
    // The older keys feed the same model as the Prop keys, so the answers are read through the
    // usual accessors.
    EXPECT_FALSE(model.EditCell(2, 3));
    EXPECT_TRUE(model.EditCell(2, 2));
    EXPECT_FALSE(model.EditCell(3, 1));
    EXPECT_EQ(model.AlignCell(1, 1), taCenter);
    EXPECT_EQ(model.AlignCell(1, 2), taLeftJustify);
    EXPECT_EQ(model.AlignCell(2, 0), taCenter);
    EXPECT_EQ(model.CellFont(2, 0).Name(), "Tahoma");
    EXPECT_TRUE(model.CellFont(2, 0).HasStyle(fsBold));
    EXPECT_EQ(model.CellBrush(1, 2).Color(), clLime);
    EXPECT_EQ(model.ColorCell(3, 3), clBlue);
    EXPECT_EQ(model.ColorCell(2, 0), clRed);
    EXPECT_EQ(model.SelectedColorCell(1, 2), clYellow);
    // The older keys are never written.
    EXPECT_EQ(write().find("EditCell"), std::string::npos);
}

TEST_F(StoredForm, WholeSetUpRoundTrips)
{
    model.SetAlignCell(1, 1, taCenter);
    model.SetEditCell(2, 1, false);
    model.FontCell(3, 2).SetStyle(fsItalic | fsUnderline);
    model.SetSelectedColorCell(1, 3, clTeal);
    model.SetColorFixedCol(1, clSilver);
    model.FontLine(CellPropertyModel::FixedRowTable, 0).SetName(big5("細明體"));
    model.SetAlignRow(3, taRightJustify);
    model.SetLineProps(CellPropertyModel::ColTable, 2, nullptr);
    model.CellProps(2, 2).Wordwrap = ww_wordwrap;
    model.SetHintCell(1, 1, "hint");
    const std::string text = write();
    StoredGrid other;
    other.load(text);
    // Writing the loaded copy gives the identical text, so every set-up above survives a write and
    // a read.
    EXPECT_EQ(other.write(), text);
    EXPECT_EQ(other.model.AlignCell(1, 1), taCenter);
    EXPECT_FALSE(other.model.EditCell(2, 1));
    EXPECT_EQ(other.model.WordwrapCell(2, 2), ww_wordwrap);
    EXPECT_EQ(other.model.CellFont(1, 0).Name(), big5("細明體"));
}

TEST_F(StoredForm, MalformedValuesChangeNothing)
{
    struct Case {
        const char *key;
        const char *value;
    };
    // The first case holds a valid item before the bad tag, so Read must check the whole list
    // before applying any of it.
    const Case cases[] = {
        {"PropCell", "(1 1 1 2 9 0)"},         // unknown tag after a good item
        {"PropCell", "(1 1 1 7 0)"},           // alignment out of range
        {"PropCol", "(1 6 255 -11 0 0 0)"},    // font name missing
        {"PropRow", "(1 1 2)"},                // no end tag
        {"Cells", "(1 1)"},                    // text missing
        {"HintCell", "(1 -1 'x')"},            // negative row
        {"AlignCell", "{01000100}"},           // not a whole item
        {"FontCell", "(1 1 255 -11 'A' 9 0)"}, // pitch out of range
        {"PropCol", "'text'"},                 // not a list
    };
    const std::string before = write();
    for (const Case &c : cases) {
        FormValue v;
        ASSERT_TRUE(ParseFormValue(c.value, v)) << c.value;
        std::string error;
        EXPECT_EQ(GridStoredForm::Read(model, c.key, v, &error),
                  GridStoredForm::ReadResult::Malformed)
            << c.key << " = " << c.value;
        // The error text names the key that was rejected.
        EXPECT_NE(error.find(c.key), std::string::npos) << error;
    }
    EXPECT_EQ(write(), before);
    EXPECT_EQ(model.HintCell(1, 1), "");
    // Keys the grid form does not handle come back as NotMine rather than Malformed, so another
    // reader can take them.
    EXPECT_EQ(GridStoredForm::Read(model, "ColCount", FormValue::Int(3)),
              GridStoredForm::ReadResult::NotMine);
}

TEST_F(StoredForm, IndexesReadAsUnsigned16Bit)
{
    // Indexes wrap to 16 bits: 65537 becomes 1, giving cell (1, 2), and -65535 also becomes 1,
    // giving row 1.
    load("PropCell = (65537 2 1 2 0)\nPropRow = (-65535 1 1 0)\n");
    EXPECT_EQ(model.AlignCell(1, 2), taCenter);
    EXPECT_EQ(model.AlignCell(2, 1), taRightJustify);
}

} // namespace
