/*
 * Turns grid settings into a list of named property values and applies such values back onto a
 * grid. Write compares each setting with a freshly built grid and emits only those that differ, in
 * a fixed order. Read matches one key to a setter and answers Read, Malformed or NotMine. For the
 * coloured grid, the plain-grid handling runs first, then its own tables, and finally the grid's
 * ReadStoredKey. StoredForm and LoadStoredForm wrap this into text: LoadStoredForm parses the
 * text, applies each property in file order and calls Loaded only when every property succeeds.
 */
#include "GridFormProperties.h"

#include "TRoseColoredGrid.h"

#include <functional>

namespace korz
{

namespace
{

using Kind = FormValue::Kind;
using ReadResult = GridStoredForm::ReadResult;

// Each position in these tables is the stored value. For sets, names[i] is bit 1 << i; goEditing
// at index 10 is bit 1024. Reordering any table changes what stored texts mean.
const char *const kOptionNames[] = {"goFixedVertLine", "goFixedHorzLine",    "goVertLine",
                                    "goHorzLine",      "goRangeSelect",      "goDrawFocusSelected",
                                    "goRowSizing",     "goColSizing",        "goRowMoving",
                                    "goColMoving",     "goEditing",          "goTabs",
                                    "goRowSelect",     "goAlwaysShowEditor", "goThumbTracking"};
const char *const kScrollNames[] = {"ssNone", "ssHorizontal", "ssVertical", "ssBoth"};
const char *const kFontStyles[] = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};
const char *const kPitchNames[] = {"fpDefault", "fpVariable", "fpFixed"};
const char *const kAlignNames[] = {"taLeftJustify", "taRightJustify", "taCenter"};
const char *const kVertNames[] = {"vaTop", "vaCenter", "vaBottom"};
const char *const kWrapNames[] = {"ww_none", "ww_wordwrap", "ww_ellipsis", "ww_default"};
const char *const kNextNames[] = {"nc_rightdown", "nc_downright", "nc_leftdown", "nc_downleft",
                                  "nc_leftup",    "nc_upleft",    "nc_rightup",  "nc_upright"};
const char *const kLastNames[] = {"lc_newcolrow", "lc_stop", "lc_first", "lc_exit"};

// Linear search by exact, case-sensitive match; returns -1 for a name not in the table.
template <size_t N> int indexOf(const char *const (&names)[N], const std::string &name)
{
    for (size_t i = 0; i < N; ++i)
        if (name == names[i])
            return static_cast<int>(i);
    return -1;
}

// A value outside the table is written as a plain integer instead of a name.
template <size_t N> FormValue enumIdent(const char *const (&names)[N], int v)
{
    return v >= 0 && v < static_cast<int>(N) ? FormValue::Ident(names[v]) : FormValue::Int(v);
}

FormValue boolValue(bool v)
{
    return FormValue::Ident(v ? "True" : "False");
}

// Writes a colour by name when ColorToIdent knows one, otherwise as its number.
FormValue colorValue(TColor c)
{
    auto ident = ColorToIdent(c);
    return ident ? FormValue::Ident(*ident) : FormValue::Int(c);
}

// Only the exact identifiers True and False are accepted; lowercase or a number is malformed.
bool readBool(const FormValue &v, bool &out)
{
    if (v.kind != Kind::Ident || (v.text != "True" && v.text != "False"))
        return false;
    out = v.text == "True";
    return true;
}

// Accepts INT32_MIN through UINT32_MAX. Values above INT32_MAX wrap through uint32, so 4294967295
// becomes -1; this lets colours stored as unsigned numbers read back.
bool readInt(const FormValue &v, int &out)
{
    if (v.kind != Kind::Int || v.number < INT32_MIN || v.number > UINT32_MAX)
        return false;
    out = static_cast<int>(static_cast<std::uint32_t>(v.number));
    return true;
}

// A colour may be a known identifier or an integer. An unknown identifier is malformed rather than
// treated as a number.
bool readColor(const FormValue &v, TColor &out)
{
    if (v.kind == Kind::Ident) {
        auto c = IdentToColor(v.text);
        if (!c)
            return false;
        out = *c;
        return true;
    }
    return readInt(v, out);
}

// On an unknown name, out is -1 and the result is false.
template <size_t N> bool readEnum(const FormValue &v, const char *const (&names)[N], int &out)
{
    if (v.kind != Kind::Ident)
        return false;
    out = indexOf(names, v.text);
    return out >= 0;
}

// Emits names for bits 0 to N-1 only. Style 0b101 becomes [fsBold, fsUnderline].
template <size_t N> FormValue setValue(unsigned bits, const char *const (&names)[N])
{
    std::vector<std::string> on;
    for (size_t i = 0; i < N; ++i)
        if (bits & (1u << i))
            on.push_back(names[i]);
    return FormValue::Set(on);
}

// One unknown name rejects the whole set; an empty set reads as 0.
template <size_t N> bool readSet(const FormValue &v, const char *const (&names)[N], unsigned &out)
{
    if (v.kind != Kind::Set)
        return false;
    unsigned bits = 0;
    for (const std::string &n : v.names) {
        int i = indexOf(names, n);
        if (i < 0)
            return false;
        bits |= 1u << i;
    }
    out = bits;
    return true;
}

// Clears out first, then stops at the first item that is not an integer, leaving the items read so
// far in out.
bool readIntList(const FormValue &v, std::vector<int> &out)
{
    if (v.kind != Kind::List)
        return false;
    out.clear();
    for (const FormValue &item : v.items) {
        int n = 0;
        if (!readInt(item, n))
            return false;
        out.push_back(n);
    }
    return true;
}

// error may be null; the caller still gets Malformed.
ReadResult malformed(std::string *error, const std::string &key)
{
    if (error)
        *error = "stored key " + key + ": value not understood";
    return ReadResult::Malformed;
}

} // namespace

// The order matters for Read: ColCount is written before FixedCols and RowCount before FixedRows,
// because reading FixedCols and FixedRows checks them against the counts already set.
std::vector<FormProperty> GridFormProperties::Write(const TMyCustomGrid &g)
{
    std::vector<FormProperty> out;
    // A default-constructed grid supplies the values that are left out.
    const TMyCustomGrid defaults;
    auto intProp = [&](const char *name, int v, int d) {
        if (v != d)
            out.push_back({name, FormValue::Int(v)});
    };
    if (g.Color() != defaults.Color())
        out.push_back({"Color", colorValue(g.Color())});
    intProp("ColCount", g.ColCount(), defaults.ColCount());
    intProp("DefaultColWidth", g.DefaultColWidth(), defaults.DefaultColWidth());
    intProp("DefaultRowHeight", g.DefaultRowHeight(), defaults.DefaultRowHeight());
    // DefaultDrawing is written only when false.
    if (!g.DefaultDrawing())
        out.push_back({"DefaultDrawing", boolValue(false)});
    if (g.FixedColor() != defaults.FixedColor())
        out.push_back({"FixedColor", colorValue(g.FixedColor())});
    intProp("FixedCols", g.FixedCols(), defaults.FixedCols());
    intProp("RowCount", g.RowCount(), defaults.RowCount());
    intProp("FixedRows", g.FixedRows(), defaults.FixedRows());
    const TMyFont &f = g.Font();
    const TMyFont &df = defaults.Font();
    if (f.Color() != df.Color())
        out.push_back({"Font.Color", colorValue(f.Color())});
    intProp("Font.Height", f.Height(), df.Height());
    if (f.Name() != df.Name())
        out.push_back({"Font.Name", FormValue::Str(f.Name())});
    if (f.Pitch() != df.Pitch())
        out.push_back({"Font.Pitch", enumIdent(kPitchNames, f.Pitch())});
    if (f.Style() != df.Style())
        out.push_back({"Font.Style", setValue(f.Style(), kFontStyles)});
    intProp("GridLineWidth", g.GridLineWidth(), defaults.GridLineWidth());
    if (g.Options() != defaults.Options())
        out.push_back({"Options", setValue(g.Options(), kOptionNames)});
    if (g.ScrollBars() != defaults.ScrollBars())
        out.push_back({"ScrollBars", enumIdent(kScrollNames, g.ScrollBars())});
    // The list is written whole, or not at all. It is written if any entry differs from this
    // grid's own default size, not the fresh grid's. With ColCount 3, widths [64,64,80] and
    // default 64, all three are stored.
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

// Answers NotMine for keys this grid type does not know, so the coloured grid's Read can try its
// own keys next.
GridFormProperties::ReadResult GridFormProperties::Read(TMyCustomGrid &g, const std::string &key,
                                                        const FormValue &v, std::string *error)
{
    int n = 0;
    TColor c = 0;
    bool b = false;
    unsigned bits = 0;
    std::vector<int> list;
    using IntSetter = void (*)(TMyCustomGrid &, int);
    // A table keeps the plain integer keys in one loop. Its function-pointer entries are
    // captureless lambdas that take the grid as a parameter.
    static const std::pair<const char *, IntSetter> intSetters[] = {
        {"ColCount", [](TMyCustomGrid &g, int v) { g.SetColCount(v); }},
        {"RowCount", [](TMyCustomGrid &g, int v) { g.SetRowCount(v); }},
        {"FixedCols", [](TMyCustomGrid &g, int v) { g.SetFixedCols(v); }},
        {"FixedRows", [](TMyCustomGrid &g, int v) { g.SetFixedRows(v); }},
        {"DefaultColWidth", [](TMyCustomGrid &g, int v) { g.SetDefaultColWidth(v); }},
        {"DefaultRowHeight", [](TMyCustomGrid &g, int v) { g.SetDefaultRowHeight(v); }},
        {"GridLineWidth", [](TMyCustomGrid &g, int v) { g.SetGridLineWidth(v); }},
        {"Font.Height", [](TMyCustomGrid &g, int v) { g.Font().SetHeight(v); }},
    };
    for (const auto &s : intSetters)
        if (key == s.first) {
            if (!readInt(v, n))
                return malformed(error, key);
            // FixedCols must satisfy 0 ≤ n < ColCount. With ColCount 5, it accepts 0 to 4, so the
            // count has to be read earlier in the list.
            if ((key == "FixedCols" && (n < 0 || n >= g.ColCount())) ||
                (key == "FixedRows" && (n < 0 || n >= g.RowCount())))
                return malformed(error, key);
            s.second(g, n);
            return ReadResult::Read;
        }
    // One branch serves three colour keys; readColor decides between a name and a number.
    if (key == "Color" || key == "FixedColor" || key == "Font.Color") {
        if (!readColor(v, c))
            return malformed(error, key);
        if (key == "Color")
            g.SetColor(c);
        else if (key == "FixedColor")
            g.SetFixedColor(c);
        else
            g.Font().SetColor(c);
    } else if (key == "DefaultDrawing") {
        if (!readBool(v, b))
            return malformed(error, key);
        g.SetDefaultDrawing(b);
    } else if (key == "Font.Name") {
        if (v.kind != Kind::String)
            return malformed(error, key);
        g.Font().SetName(v.text);
    } else if (key == "Font.Pitch") {
        if (!readEnum(v, kPitchNames, n))
            return malformed(error, key);
        g.Font().SetPitch(n);
    } else if (key == "Font.Style") {
        if (!readSet(v, kFontStyles, bits))
            return malformed(error, key);
        g.Font().SetStyle(static_cast<int>(bits));
    } else if (key == "Font.Charset") {
        // Texts are Big5 throughout; the character set has nothing to choose.
    } else if (key == "Options") {
        if (!readSet(v, kOptionNames, bits))
            return malformed(error, key);
        g.SetOptions(bits);
    } else if (key == "ScrollBars") {
        if (!readEnum(v, kScrollNames, n))
            return malformed(error, key);
        g.SetScrollBars(static_cast<TScrollStyle>(n));
    } else if (key == "ColWidths" || key == "RowHeights") {
        if (!readIntList(v, list))
            return malformed(error, key);
        // Applies the list by index from 0 onward, through the grid's own size setters.
        for (size_t i = 0; i < list.size(); ++i) {
            if (key == "ColWidths")
                g.SetColWidths(static_cast<int>(i), list[i]);
            else
                g.SetRowHeights(static_cast<int>(i), list[i]);
        }
    } else {
        // Any other key is left to the caller, with no error text set.
        return ReadResult::NotMine;
    }
    return ReadResult::Read;
}

// ---- the coloured grid's published properties -----------------------------------

namespace
{

// Pairs a stored name with the getter and setter member pointers, so one loop can write and read
// every boolean or colour property.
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
// Colours are compared, written and read through the same table, in this order.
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

// Starts from the plain-grid properties, so those keys come first in the output.
std::vector<FormProperty> GridFormProperties::Write(const TRoseColoredGrid &g)
{
    std::vector<FormProperty> out = Write(static_cast<const TMyCustomGrid &>(g));
    // A fresh coloured grid supplies the defaults here, including its own values for the
    // plain-grid part above.
    const TRoseColoredGrid d;
    if (g.Alignment() != d.Alignment())
        out.push_back({"Alignment", enumIdent(kAlignNames, g.Alignment())});
    if (g.VertAlignment() != d.VertAlignment())
        out.push_back({"VertAlignment", enumIdent(kVertNames, g.VertAlignment())});
    if (g.Wordwrap() != d.Wordwrap())
        out.push_back({"Wordwrap", enumIdent(kWrapNames, g.Wordwrap())});
    // Each table entry is called through its getter on both grids.
    for (const RoseBool &p : kRoseBools)
        // Decorated is always stored.
        if ((g.*p.get)() != (d.*p.get)() || p.get == &TRoseColoredGrid::Decorated)
            out.push_back({p.name, boolValue((g.*p.get)())});
    for (const RoseColor &p : kRoseColors)
        if ((g.*p.get)() != (d.*p.get)())
            out.push_back({p.name, colorValue((g.*p.get)())});
    // Both NextCell keys share kNextNames, and both AfterLastCell keys share kLastNames.
    if (g.NextCellEdit() != d.NextCellEdit())
        out.push_back({"NextCellEdit", enumIdent(kNextNames, g.NextCellEdit())});
    if (g.NextCellTab() != d.NextCellTab())
        out.push_back({"NextCellTab", enumIdent(kNextNames, g.NextCellTab())});
    if (g.AfterLastCellEdit() != d.AfterLastCellEdit())
        out.push_back({"AfterLastCellEdit", enumIdent(kLastNames, g.AfterLastCellEdit())});
    if (g.AfterLastCellTab() != d.AfterLastCellTab())
        out.push_back({"AfterLastCellTab", enumIdent(kLastNames, g.AfterLastCellTab())});
    return out;
}

GridFormProperties::ReadResult GridFormProperties::Read(TRoseColoredGrid &g, const std::string &key,
                                                        const FormValue &v, std::string *error)
{
    // The plain-grid keys are tried first. Read or Malformed from there is final, even for a key
    // the tables below also hold.
    ReadResult base = Read(static_cast<TMyCustomGrid &>(g), key, v, error);
    if (base != ReadResult::NotMine)
        return base;
    int n = 0;
    bool b = false;
    TColor c = 0;
    // Tables are checked before the enum keys; the first matching name wins and returns at once.
    for (const RoseBool &p : kRoseBools)
        if (key == p.name) {
            if (!readBool(v, b))
                return malformed(error, key);
            (g.*p.set)(b);
            return ReadResult::Read;
        }
    for (const RoseColor &p : kRoseColors)
        if (key == p.name) {
            if (!readColor(v, c))
                return malformed(error, key);
            (g.*p.set)(c);
            return ReadResult::Read;
        }
    if (key == "Alignment") {
        if (!readEnum(v, kAlignNames, n))
            return malformed(error, key);
        g.SetAlignment(static_cast<TAlignment>(n));
    } else if (key == "VertAlignment") {
        if (!readEnum(v, kVertNames, n))
            return malformed(error, key);
        g.SetVertAlignment(static_cast<TVertAlignment>(n));
    } else if (key == "Wordwrap") {
        if (!readEnum(v, kWrapNames, n))
            return malformed(error, key);
        g.SetWordwrap(static_cast<T_Wordwrap>(n));
    } else if (key == "NextCellEdit" || key == "NextCellTab") {
        if (!readEnum(v, kNextNames, n))
            return malformed(error, key);
        if (key == "NextCellEdit")
            g.SetNextCellEdit(static_cast<T_nextcell>(n));
        else
            g.SetNextCellTab(static_cast<T_nextcell>(n));
    } else if (key == "AfterLastCellEdit" || key == "AfterLastCellTab") {
        if (!readEnum(v, kLastNames, n))
            return malformed(error, key);
        if (key == "AfterLastCellEdit")
            g.SetAfterLastCellEdit(static_cast<T_lastcell>(n));
        else
            g.SetAfterLastCellTab(static_cast<T_lastcell>(n));
    } else {
        // Keys that neither grid level knows go to the grid itself, and its answer, including
        // NotMine, is returned as is.
        return g.ReadStoredKey(key, v, error);
    }
    return ReadResult::Read;
}

std::string GridFormProperties::StoredForm(const TRoseColoredGrid &grid)
{
    std::vector<FormProperty> props = Write(grid);
    // The grid's own stored keys follow the published properties, so they are applied after them
    // on load.
    for (FormProperty &p : grid.WriteStoredKeys())
        props.push_back(std::move(p));
    return FormatFormProperties(props);
}

bool GridFormProperties::LoadStoredForm(TRoseColoredGrid &grid, const std::string &text,
                                        std::string *error)
{
    std::vector<FormProperty> props;
    if (!ParseFormProperties(text, props, error))
        return false;
    // Stops at the first unknown or malformed key. Properties already applied stay on the grid,
    // and Loaded is not called.
    for (const FormProperty &p : props) {
        ReadResult r = Read(grid, p.name, p.value, error);
        if (r == ReadResult::NotMine) {
            if (error)
                *error = "stored key " + p.name + ": not a property of the grid";
            return false;
        }
        if (r == ReadResult::Malformed)
            return false;
    }
    // Reached only when every property was read.
    grid.Loaded();
    return true;
}

} // namespace korz
