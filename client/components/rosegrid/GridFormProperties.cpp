/*
 * Converts the plain and the coloured grid to and from lists of named form properties, and a
 * coloured grid to and from a stored text form. Write compares each property with a freshly built
 * grid of the same class and emits mostly the ones that differ, so a stored form lists changes
 * from the defaults. Read handles one key at a time and returns Read, Malformed
 * (GridStoredForm::Malformed fills the error) or NotMine. The coloured grid's Read tries the base
 * keys first, then its own, then the grid's ReadStoredKey. LoadStoredForm parses text and applies
 * each property in turn, stopping at the first unclaimed key or bad value, and calls Loaded only
 * when all succeed.
 */
#include "components/rosegrid/GridFormProperties.h"

#include "components/grid/FormValueCodec.h"
#include "components/rosegrid/TRCGrid.h"
#include "components/rosegrid/TRoseColoredGrid.h"

#include <functional>

namespace korz
{

namespace
{

using Kind = FormValue::Kind;
using ReadResult = GridStoredForm::ReadResult;
using namespace FormValueCodec;

// Name tables handed to the codec, which maps between a name and its position in the table.
// Reordering an entry therefore changes what an existing stored form means.
const char *const kOptionNames[] = {"goFixedVertLine", "goFixedHorzLine",    "goVertLine",
                                    "goHorzLine",      "goRangeSelect",      "goDrawFocusSelected",
                                    "goRowSizing",     "goColSizing",        "goRowMoving",
                                    "goColMoving",     "goEditing",          "goTabs",
                                    "goRowSelect",     "goAlwaysShowEditor", "goThumbTracking"};
const char *const kScrollNames[] = {"ssNone", "ssHorizontal", "ssVertical", "ssBoth"};
const char *const kVertNames[] = {"vaTop", "vaCenter", "vaBottom"};
const char *const kWrapNames[] = {"ww_none", "ww_wordwrap", "ww_ellipsis", "ww_default"};
const char *const kNextNames[] = {"nc_rightdown", "nc_downright", "nc_leftdown", "nc_downleft",
                                  "nc_leftup",    "nc_upleft",    "nc_rightup",  "nc_upright"};
const char *const kLastNames[] = {"lc_newcolrow", "lc_stop", "lc_first", "lc_exit"};

// Succeeds only for a List whose every item reads as an int; an empty list gives an empty vector.
// On a bad item it returns false and leaves the items read so far in out.
bool readIntList(const FormValue &v, std::vector<int> &out)
{
    if (v.kind != Kind::List)
        return false;
    out.clear();
    for (const FormValue &item : v.items) {
        int n = 0;
        if (!ReadInt(item, n))
            return false;
        out.push_back(n);
    }
    return true;
}

} // namespace

// Each call builds a default grid to compare with, so only values that differ from a new grid's
// are written.
std::vector<FormProperty> GridFormProperties::Write(const TMyCustomGrid &g)
{
    std::vector<FormProperty> out;
    const TMyCustomGrid defaults;
    auto intProp = [&](const char *name, int v, int d) {
        if (v != d)
            out.push_back({name, FormValue::Int(v)});
    };
    if (g.Color() != defaults.Color())
        out.push_back({"Color", ColorValue(g.Color())});
    intProp("ColCount", g.ColCount(), defaults.ColCount());
    intProp("DefaultColWidth", g.DefaultColWidth(), defaults.DefaultColWidth());
    intProp("DefaultRowHeight", g.DefaultRowHeight(), defaults.DefaultRowHeight());
    // Written whenever it is false, without comparing with the default grid.
    if (!g.DefaultDrawing())
        out.push_back({"DefaultDrawing", BoolValue(false)});
    if (g.FixedColor() != defaults.FixedColor())
        out.push_back({"FixedColor", ColorValue(g.FixedColor())});
    // FixedCols comes after ColCount, and FixedRows after RowCount, because Read checks each fixed
    // count against the count already set.
    intProp("FixedCols", g.FixedCols(), defaults.FixedCols());
    intProp("RowCount", g.RowCount(), defaults.RowCount());
    intProp("FixedRows", g.FixedRows(), defaults.FixedRows());
    WriteFont("Font.", g.Font(), defaults.Font(), out);
    intProp("GridLineWidth", g.GridLineWidth(), defaults.GridLineWidth());
    if (g.Options() != defaults.Options())
        out.push_back({"Options", SetValue(g.Options(), kOptionNames)});
    if (g.ScrollBars() != defaults.ScrollBars())
        out.push_back({"ScrollBars", EnumValue(kScrollNames, g.ScrollBars())});
    // Writes the whole list of count sizes if any entry differs from the grid's own default size;
    // size is called twice per index. Example: ColCount 3, widths 64, 80, 64 with DefaultColWidth
    // 64 give ColWidths [64, 80, 64]; all three at 64 give nothing.
    auto sizes = [&](const char *name, int count, std::function<int(int)> size, int def) {
        FormValue list = FormValue::List();
        bool any = false;
        for (int i = 0; i < count; ++i) {
            list.items.push_back(FormValue::Int(size(i)));
            any = any || size(i) != def;
        }
        if (any)
            out.push_back({name, list});
    };
    sizes(
        "ColWidths", g.ColCount(), [&g](int i) { return g.ColWidths(i); }, g.DefaultColWidth());
    sizes(
        "RowHeights", g.RowCount(), [&g](int i) { return g.RowHeights(i); }, g.DefaultRowHeight());
    return out;
}

// Handles only the plain grid's keys; any other key returns NotMine so the caller can try
// elsewhere.
GridFormProperties::ReadResult GridFormProperties::Read(TMyCustomGrid &g, const std::string &key,
                                                        const FormValue &v, std::string *error)
{
    int n = 0;
    TColor c = 0;
    bool b = false;
    unsigned bits = 0;
    std::vector<int> list;
    using IntSetter = void (*)(TMyCustomGrid &, int);
    // One table drives all plain int properties; they differ only in their setter.
    static const std::pair<const char *, IntSetter> intSetters[] = {
        {"ColCount", [](TMyCustomGrid &g, int v) { g.SetColCount(v); }},
        {"RowCount", [](TMyCustomGrid &g, int v) { g.SetRowCount(v); }},
        {"FixedCols", [](TMyCustomGrid &g, int v) { g.SetFixedCols(v); }},
        {"FixedRows", [](TMyCustomGrid &g, int v) { g.SetFixedRows(v); }},
        {"DefaultColWidth", [](TMyCustomGrid &g, int v) { g.SetDefaultColWidth(v); }},
        {"DefaultRowHeight", [](TMyCustomGrid &g, int v) { g.SetDefaultRowHeight(v); }},
        {"GridLineWidth", [](TMyCustomGrid &g, int v) { g.SetGridLineWidth(v); }},
    };
    for (const auto &s : intSetters)
        if (key == s.first) {
            if (!ReadInt(v, n))
                return GridStoredForm::Malformed(error, key);
            // A fixed count must be at least 0 and below the grid's current count, e.g. FixedCols
            // 3 with ColCount 3 is malformed. So the count must be read first, or the grid's
            // default count applies.
            if ((key == "FixedCols" && (n < 0 || n >= g.ColCount())) ||
                (key == "FixedRows" && (n < 0 || n >= g.RowCount())))
                return GridStoredForm::Malformed(error, key);
            s.second(g, n);
            return ReadResult::Read;
        }
    // Keys written by WriteFont start with "Font."; the rest of the key goes to ReadFont, and a
    // name it does not know is reported as NotMine.
    if (key.compare(0, 5, "Font.") == 0) {
        switch (ReadFont(g.Font(), key.substr(5), v)) {
        case FontRead::Read:
            return ReadResult::Read;
        case FontRead::Malformed:
            return GridStoredForm::Malformed(error, key);
        case FontRead::NotFont:
            return ReadResult::NotMine;
        }
    }
    if (key == "Color" || key == "FixedColor") {
        if (!ReadColor(v, c))
            return GridStoredForm::Malformed(error, key);
        if (key == "Color")
            g.SetColor(c);
        else
            g.SetFixedColor(c);
    } else if (key == "DefaultDrawing") {
        if (!ReadBool(v, b))
            return GridStoredForm::Malformed(error, key);
        g.SetDefaultDrawing(b);
    } else if (key == "Options") {
        if (!ReadSet(v, kOptionNames, bits))
            return GridStoredForm::Malformed(error, key);
        g.SetOptions(bits);
    } else if (key == "ScrollBars") {
        if (!ReadEnum(v, kScrollNames, n))
            return GridStoredForm::Malformed(error, key);
        g.SetScrollBars(static_cast<TScrollStyle>(n));
    } else if (key == "ColWidths" || key == "RowHeights") {
        if (!readIntList(v, list))
            return GridStoredForm::Malformed(error, key);
        for (size_t i = 0; i < list.size(); ++i) {
            if (key == "ColWidths")
                g.SetColWidths(static_cast<int>(i), list[i]);
            else
                g.SetRowHeights(static_cast<int>(i), list[i]);
        }
    } else {
        // Not a plain-grid key; the coloured grid's Read goes on to its own keys.
        return ReadResult::NotMine;
    }
    return ReadResult::Read;
}

// ---- the coloured grid's published properties -----------------------------------

namespace
{

// Getter and setter member pointers paired with the stored name, so one loop writes and one loop
// reads every boolean property.
struct RoseBool {
    const char *name;
    bool (TRoseColoredGrid::*get)() const;
    void (TRoseColoredGrid::*set)(bool);
};
struct RoseColor {
    const char *name;
    TColor (TRoseColoredGrid::*get)() const;
    void (TRoseColoredGrid::*set)(TColor);
};

// In the order they are written; Decorated before the three it switches.
const RoseBool kRoseBools[] = {
    {"Decorated", &TRoseColoredGrid::Decorated, &TRoseColoredGrid::SetDecorated},
    {"Editable", &TRoseColoredGrid::Editable, &TRoseColoredGrid::SetEditable},
    {"AutoSwitchEditing", &TRoseColoredGrid::AutoSwitchEditing,
     &TRoseColoredGrid::SetAutoSwitchEditing},
    {"FixedButtons", &TRoseColoredGrid::FixedButtons, &TRoseColoredGrid::SetFixedButtons},
    {"GraphicButtons", &TRoseColoredGrid::GraphicButtons, &TRoseColoredGrid::SetGraphicButtons},
    {"SelectedRowHightlight", &TRoseColoredGrid::SelectedRowHightlight,
     &TRoseColoredGrid::SetSelectedRowHightlight},
    {"RowGradient", &TRoseColoredGrid::RowGradient, &TRoseColoredGrid::SetRowGradient},
    {"ShowCellHints", &TRoseColoredGrid::ShowCellHints, &TRoseColoredGrid::SetShowCellHints},
    {"SelectEditText", &TRoseColoredGrid::SelectEditText, &TRoseColoredGrid::SetSelectEditText},
    {"EditMultiline", &TRoseColoredGrid::EditMultiline, &TRoseColoredGrid::SetEditMultiline},
    {"AutoEditNextCell", &TRoseColoredGrid::AutoEditNextCell,
     &TRoseColoredGrid::SetAutoEditNextCell},
    {"AutoCROnMaxLength", &TRoseColoredGrid::AutoCROnMaxLength,
     &TRoseColoredGrid::SetAutoCROnMaxLength},
    {"DrawSelection", &TRoseColoredGrid::DrawSelection, &TRoseColoredGrid::SetDrawSelection},
    {"AutoAdjustLastCol", &TRoseColoredGrid::AutoAdjustLastCol,
     &TRoseColoredGrid::SetAutoAdjustLastCol},
    {"RedrawWhileScroll", &TRoseColoredGrid::RedrawWhileScroll,
     &TRoseColoredGrid::SetRedrawWhileScroll},
};
// The coloured grid's colour properties, written and read by the same table walk as the booleans.
const RoseColor kRoseColors[] = {
    {"TextBorder", &TRoseColoredGrid::TextBorder, &TRoseColoredGrid::SetTextBorder},
    {"FocusBeginColor", &TRoseColoredGrid::FocusBeginColor, &TRoseColoredGrid::SetFocusBeginColor},
    {"FocusEndColor", &TRoseColoredGrid::FocusEndColor, &TRoseColoredGrid::SetFocusEndColor},
    {"SelectedCellColor", &TRoseColoredGrid::SelectedCellColor,
     &TRoseColoredGrid::SetSelectedCellColor},
    {"SelectedFontColor", &TRoseColoredGrid::SelectedFontColor,
     &TRoseColoredGrid::SetSelectedFontColor},
    {"RowEvenGradientBeginColor", &TRoseColoredGrid::RowEvenGradientBeginColor,
     &TRoseColoredGrid::SetRowEvenGradientBeginColor},
    {"RowEvenGradientEndColor", &TRoseColoredGrid::RowEvenGradientEndColor,
     &TRoseColoredGrid::SetRowEvenGradientEndColor},
    {"SelectedRowGradientBeginColor", &TRoseColoredGrid::SelectedRowGradientBeginColor,
     &TRoseColoredGrid::SetSelectedRowGradientBeginColor},
    {"SelectedRowGradientEndColor", &TRoseColoredGrid::SelectedRowGradientEndColor,
     &TRoseColoredGrid::SetSelectedRowGradientEndColor},
    {"RowOddGradientBeginColor", &TRoseColoredGrid::RowOddGradientBeginColor,
     &TRoseColoredGrid::SetRowOddGradientBeginColor},
    {"RowOddGradientEndColor", &TRoseColoredGrid::RowOddGradientEndColor,
     &TRoseColoredGrid::SetRowOddGradientEndColor},
};

} // namespace

// The base grid's properties come first, then the coloured grid's, each compared with a default
// TRoseColoredGrid. MouseAfterEdit is handled separately, only for a TRCGrid.
std::vector<FormProperty> GridFormProperties::Write(const TRoseColoredGrid &g)
{
    std::vector<FormProperty> out = Write(static_cast<const TMyCustomGrid &>(g));
    const TRoseColoredGrid d;
    if (g.Alignment() != d.Alignment())
        out.push_back({"Alignment", EnumValue(kAlignNames, g.Alignment())});
    if (g.VertAlignment() != d.VertAlignment())
        out.push_back({"VertAlignment", EnumValue(kVertNames, g.VertAlignment())});
    if (g.Wordwrap() != d.Wordwrap())
        out.push_back({"Wordwrap", EnumValue(kWrapNames, g.Wordwrap())});
    // The booleans are written in table order, and LoadStoredForm applies them in that same order.
    for (const RoseBool &p : kRoseBools)
        // Decorated is always stored.
        if ((g.*p.get)() != (d.*p.get)() || p.get == &TRoseColoredGrid::Decorated)
            out.push_back({p.name, BoolValue((g.*p.get)())});
    for (const RoseColor &p : kRoseColors)
        if ((g.*p.get)() != (d.*p.get)())
            out.push_back({p.name, ColorValue((g.*p.get)())});
    // The second build's own property (default True).
    if (const auto *rc = dynamic_cast<const TRCGrid *>(&g); rc && !rc->MouseAfterEdit())
        out.push_back({"MouseAfterEdit", BoolValue(false)});
    // Both next-cell properties share the kNextNames table, and both after-last-cell properties
    // share kLastNames.
    if (g.NextCellEdit() != d.NextCellEdit())
        out.push_back({"NextCellEdit", EnumValue(kNextNames, g.NextCellEdit())});
    if (g.NextCellTab() != d.NextCellTab())
        out.push_back({"NextCellTab", EnumValue(kNextNames, g.NextCellTab())});
    if (g.AfterLastCellEdit() != d.AfterLastCellEdit())
        out.push_back({"AfterLastCellEdit", EnumValue(kLastNames, g.AfterLastCellEdit())});
    if (g.AfterLastCellTab() != d.AfterLastCellTab())
        out.push_back({"AfterLastCellTab", EnumValue(kLastNames, g.AfterLastCellTab())});
    return out;
}

// Base keys are tried first; Read or Malformed from there is final.
GridFormProperties::ReadResult GridFormProperties::Read(TRoseColoredGrid &g, const std::string &key,
                                                        const FormValue &v, std::string *error)
{
    ReadResult base = Read(static_cast<TMyCustomGrid &>(g), key, v, error);
    if (base != ReadResult::NotMine)
        return base;
    int n = 0;
    bool b = false;
    TColor c = 0;
    // Returns on the first matching name, so each boolean and colour key is set once.
    for (const RoseBool &p : kRoseBools)
        if (key == p.name) {
            if (!ReadBool(v, b))
                return GridStoredForm::Malformed(error, key);
            (g.*p.set)(b);
            return ReadResult::Read;
        }
    for (const RoseColor &p : kRoseColors)
        if (key == p.name) {
            if (!ReadColor(v, c))
                return GridStoredForm::Malformed(error, key);
            (g.*p.set)(c);
            return ReadResult::Read;
        }
    // A coloured grid that is not a TRCGrid skips this and passes MouseAfterEdit on to
    // ReadStoredKey.
    if (auto *rc = dynamic_cast<TRCGrid *>(&g); rc && key == "MouseAfterEdit") {
        if (!ReadBool(v, b))
            return GridStoredForm::Malformed(error, key);
        rc->SetMouseAfterEdit(b);
        return ReadResult::Read;
    }
    if (key == "Alignment") {
        if (!ReadEnum(v, kAlignNames, n))
            return GridStoredForm::Malformed(error, key);
        g.SetAlignment(static_cast<TAlignment>(n));
    } else if (key == "VertAlignment") {
        if (!ReadEnum(v, kVertNames, n))
            return GridStoredForm::Malformed(error, key);
        g.SetVertAlignment(static_cast<TVertAlignment>(n));
    } else if (key == "Wordwrap") {
        if (!ReadEnum(v, kWrapNames, n))
            return GridStoredForm::Malformed(error, key);
        g.SetWordwrap(static_cast<T_Wordwrap>(n));
    } else if (key == "NextCellEdit" || key == "NextCellTab") {
        if (!ReadEnum(v, kNextNames, n))
            return GridStoredForm::Malformed(error, key);
        if (key == "NextCellEdit")
            g.SetNextCellEdit(static_cast<T_nextcell>(n));
        else
            g.SetNextCellTab(static_cast<T_nextcell>(n));
    } else if (key == "AfterLastCellEdit" || key == "AfterLastCellTab") {
        if (!ReadEnum(v, kLastNames, n))
            return GridStoredForm::Malformed(error, key);
        if (key == "AfterLastCellEdit")
            g.SetAfterLastCellEdit(static_cast<T_lastcell>(n));
        else
            g.SetAfterLastCellTab(static_cast<T_lastcell>(n));
    } else {
        // Keys no table claims go to the grid's own stored keys, whose result is returned as it
        // is.
        return g.ReadStoredKey(key, v, error);
    }
    return ReadResult::Read;
}

// The published properties come first, then the grid's own stored keys, all formatted into one
// text.
std::string GridFormProperties::StoredForm(const TRoseColoredGrid &grid)
{
    std::vector<FormProperty> props = Write(grid);
    for (FormProperty &p : grid.WriteStoredKeys())
        props.push_back(std::move(p));
    return FormatFormProperties(props);
}

// Returns false on bad text, an unclaimed key or a malformed value, with error set if one is
// given.
bool GridFormProperties::LoadStoredForm(TRoseColoredGrid &grid, const std::string &text,
                                        std::string *error)
{
    std::vector<FormProperty> props;
    if (!ParseFormProperties(text, props, error))
        return false;
    // Properties are applied in stored order, and those applied before a failure stay applied.
    for (const FormProperty &p : props) {
        ReadResult r = Read(grid, p.name, p.value, error);
        // Malformed results already wrote their error, so only an unclaimed key needs a message
        // here.
        if (r == ReadResult::NotMine) {
            if (error)
                *error = "stored key " + p.name + ": not a property of the grid";
            return false;
        }
        if (r == ReadResult::Malformed)
            return false;
    }
    // Reached only after every property was applied.
    grid.Loaded();
    return true;
}

} // namespace korz
