/*
 * Writes a column grid's stored properties, its Columns collection included, as FormProperty
 * lists, and reads them back. The base grid's keys go through GridFormProperties. Write emits most
 * values only when they differ from a default-built grid or column; a few are always written. Read
 * dispatches by key name and answers Read, NotMine or Malformed. Columns are first read fully into
 * loose trial columns, and only then is the live collection cleared and refilled, so a bad item
 * leaves the grid's columns as they were.
 */
#include "components/nugrid/NuGridStoredForm.h"

#include "components/grid/FormValueCodec.h"
#include "components/nugrid/TNuGrid.h"
#include "components/rosegrid/GridFormProperties.h"
#include "platform/Big5Text.h"
#include "platform/widgets/Form.h"

#include <QMenu>

#include <functional>

namespace korz
{

namespace
{

using namespace FormValueCodec;
using Kind = FormValue::Kind;
using ReadResult = GridStoredForm::ReadResult;

// The read side casts a position in these arrays straight to the enum or bit, so each position is
// the value it names; reordering changes what stored forms mean.
const char *const kNgOptionNames[] = {"dgTitles", "dgAlwaysShowSelection", "dgMultiSelect"};
const char *const kButtonStyles[] = {"cbsAuto", "cbsEllipsis", "cbsNone"};
const char *const kFormats[] = {"cfString", "cfNumber", "cfDate"};
const char *const kSortMarkers[] = {"smNoneEh", "smDownEh", "smUpEh"};

// A column's menu by its name: one of the grid's window (the nearest Form
// around the grid, else its top-level window); null when there is none.
using MenuByName = std::function<QMenu *(const std::string &name)>;

// The search runs when a name is looked up, not when the finder is made, so it sees the menus the
// window holds at that moment.
MenuByName windowMenus(const TCustomNuGrid *grid)
{
    return [grid](const std::string &name) -> QMenu * {
        const QWidget *w = grid ? grid->parentWidget() : nullptr;
        // Climbs to the first Form, or else to the top-level window, and searches that window's
        // children.
        while (w && !qobject_cast<const Form *>(w) && !w->isWindow())
            w = w->parentWidget();
        // An empty name never matches, so unnamed menus are not found.
        return w && !name.empty() ? w->findChild<QMenu *>(QString::fromStdString(name)) : nullptr;
    };
}

bool fail(std::string *error, const std::string &what)
{
    // Always returns false, so a caller can write return fail(...).
    if (error)
        *error = what;
    return false;
}

// A stored font keeps at least one value, so that it reads back as set.
void writeStoredFont(const std::string &prefix, TMyFont &font, const TMyFont &def,
                     std::vector<FormProperty> &out)
{
    // If WriteFont added nothing because every value equals the default, Color is still pushed, so
    // the font is read back as stored.
    const size_t before = out.size();
    WriteFont(prefix, font, def, out);
    if (out.size() == before)
        out.push_back({prefix + "Color", ColorValue(font.Color())});
}

std::vector<FormProperty> writeColumn(TColumn &c)
{
    std::vector<FormProperty> out;
    if (c.IsAlignmentStored())
        out.push_back({"Alignment", EnumValue(kAlignNames, c.Alignment())});
    if (!c.AutoFitColWidth())
        out.push_back({"AutoFitColWidth", BoolValue(false)});
    if (c.ButtonStyle() != cbsAuto)
        out.push_back({"ButtonStyle", EnumValue(kButtonStyles, c.ButtonStyle())});
    if (c.IsColorStored())
        out.push_back({"Color", ColorValue(c.Color())});
    // Always written, even at its default.
    out.push_back({"DropDownWidth", FormValue::Int(c.DropDownWidth())});
    // 7 rows is the value left unwritten.
    if (c.DropDownRows() != 7)
        out.push_back({"DropDownRows", FormValue::Int(c.DropDownRows())});
    if (!c.EditMask().isEmpty())
        out.push_back({"EditMask", FormValue::Str(toBig5(c.EditMask()))});
    if (c.IsFontStored())
        writeStoredFont("Font.", c.Font(), c.DefaultFont(), out);
    // Before DisplayMask: a change of Format clears it.
    if (c.Format() != cfString)
        out.push_back({"Format", EnumValue(kFormats, c.Format())});
    if (!c.DisplayMask().isEmpty())
        out.push_back({"DisplayMask", FormValue::Str(toBig5(c.DisplayMask()))});
    if (c.LimitToList())
        out.push_back({"LimitToList", BoolValue(true)});
    if (c.MaxLength() != 0)
        out.push_back({"MaxLength", FormValue::Int(c.MaxLength())});
    if (c.HasPickList()) {
        FormValue lines = FormValue::List();
        for (const QString &line : c.PickList())
            lines.items.push_back(FormValue::Str(toBig5(line)));
        out.push_back({"PickList.Strings", lines});
    }
    // A menu is stored by its name; one without a name cannot be found again.
    if (c.PopupMenu() && !c.PopupMenu()->objectName().isEmpty())
        out.push_back({"PopupMenu", FormValue::Ident(c.PopupMenu()->objectName().toStdString())});
    if (c.IsReadOnlyStored())
        out.push_back({"ReadOnly", BoolValue(c.ReadOnly())});
    TColumnTitle &t = c.Title();
    if (t.IsAlignmentStored())
        out.push_back({"Title.Alignment", EnumValue(kAlignNames, t.Alignment())});
    if (t.IsCaptionStored())
        out.push_back({"Title.Caption", FormValue::Str(toBig5(t.Caption()))});
    if (t.IsColorStored())
        out.push_back({"Title.Color", ColorValue(t.Color())});
    if (t.IsFontStored())
        writeStoredFont("Title.Font.", t.Font(), t.DefaultFont(), out);
    // Sort marker and title button are written every time, defaults included.
    out.push_back({"Title.SortMarker", EnumValue(kSortMarkers, t.SortMarker())});
    out.push_back({"Title.TitleButton", BoolValue(t.TitleButton())});
    if (c.IsWidthStored())
        out.push_back({"Width", FormValue::Int(c.Width())});
    if (c.IsWordWrapStored())
        out.push_back({"WordWrap", BoolValue(c.WordWrap())});
    return out;
}

bool readText(const FormValue &v, QString &out)
{
    // Only string values are accepted; their Big5 bytes become Unicode.
    if (v.kind != Kind::String)
        return false;
    out = fromBig5(v.text);
    return true;
}

bool readColumnValue(TColumn &c, const std::string &key, const FormValue &v,
                     const MenuByName &menus)
{
    // Scratch values shared by the key branches below.
    int n = 0;
    bool b = false;
    TColor color = 0;
    QString text;
    // Reads the name through the given table and passes its position to the setter; an unknown
    // name fails the key.
    auto enumKey = [&](auto &names, auto set) {
        if (!ReadEnum(v, names, n))
            return false;
        set(n);
        return true;
    };
    // The prefix is stripped and the rest goes to ReadFont; any answer but Read fails, an unknown
    // font key included. "Title.Font." starts with T, so it never matches here.
    if (key.compare(0, 5, "Font.") == 0)
        return ReadFont(c.Font(), key.substr(5), v) == FontRead::Read;
    if (key.compare(0, 11, "Title.Font.") == 0)
        return ReadFont(c.Title().Font(), key.substr(11), v) == FontRead::Read;
    if (key == "Alignment")
        return enumKey(kAlignNames, [&](int i) { c.SetAlignment(static_cast<TAlignment>(i)); });
    if (key == "Title.Alignment")
        return enumKey(kAlignNames,
                       [&](int i) { c.Title().SetAlignment(static_cast<TAlignment>(i)); });
    if (key == "ButtonStyle")
        return enumKey(kButtonStyles,
                       [&](int i) { c.SetButtonStyle(static_cast<TColumnButtonStyle>(i)); });
    if (key == "Format")
        return enumKey(kFormats, [&](int i) { c.SetFormat(static_cast<TColumnFormat>(i)); });
    if (key == "Title.SortMarker")
        return enumKey(kSortMarkers,
                       [&](int i) { c.Title().SetSortMarker(static_cast<TSortMarkerEH>(i)); });
    if (key == "AutoFitColWidth" || key == "LimitToList" || key == "ReadOnly" ||
        key == "WordWrap" || key == "Title.TitleButton") {
        if (!ReadBool(v, b))
            return false;
        if (key == "AutoFitColWidth")
            c.SetAutoFitColWidth(b);
        else if (key == "LimitToList")
            c.SetLimitToList(b);
        else if (key == "ReadOnly")
            c.SetReadOnly(b);
        else if (key == "WordWrap")
            c.SetWordWrap(b);
        else
            c.Title().SetTitleButton(b);
        return true;
    }
    if (key == "Color" || key == "Title.Color") {
        if (!ReadColor(v, color))
            return false;
        if (key == "Color")
            c.SetColor(color);
        else
            c.Title().SetColor(color);
        return true;
    }
    if (key == "DropDownWidth" || key == "DropDownRows" || key == "MaxLength" || key == "Width") {
        // A negative row count is rejected because the column stores it unsigned.
        if (!ReadInt(v, n) || (key == "DropDownRows" && n < 0))
            return false;
        if (key == "DropDownWidth")
            c.SetDropDownWidth(n);
        else if (key == "DropDownRows")
            c.SetDropDownRows(static_cast<unsigned>(n));
        else if (key == "MaxLength")
            c.SetMaxLength(n);
        else
            c.SetWidth(n);
        return true;
    }
    if (key == "EditMask" || key == "DisplayMask" || key == "Title.Caption") {
        if (!readText(v, text))
            return false;
        if (key == "EditMask")
            c.SetEditMask(text);
        else if (key == "DisplayMask")
            c.SetDisplayMask(text);
        else
            c.Title().SetCaption(text);
        return true;
    }
    if (key == "PopupMenu") {
        // Only an identifier is looked up; a menu the window lacks fails the key, and readColumn
        // names the menu in its error.
        QMenu *menu = v.kind == Kind::Ident ? menus(v.text) : nullptr;
        if (menu)
            c.SetPopupMenu(menu);
        return menu != nullptr;
    }
    if (key == "PickList.Strings") {
        if (v.kind != Kind::List)
            return false;
        std::vector<QString> lines;
        for (const FormValue &item : v.items) {
            if (!readText(item, text))
                return false;
            lines.push_back(text);
        }
        // The whole list must read as strings first; one bad line fails the key and the column
        // keeps its old list.
        c.SetPickList(&lines);
        return true;
    }
    // Any other key is not understood.
    return false;
}

// Format first: it clears DisplayMask, wherever the two stand in the item.
bool readColumn(TColumn &c, const std::vector<FormProperty> &entry, size_t index,
                const MenuByName &menus, std::string *error)
{
    // Pass 0 applies only Format and pass 1 everything else. Given [DisplayMask, Format], Format
    // is set first, so the mask survives. Item numbers in the errors count from 0.
    for (int pass = 0; pass < 2; ++pass)
        for (const FormProperty &p : entry)
            if ((p.name == "Format") == (pass == 0) && !readColumnValue(c, p.name, p.value, menus))
                return fail(error, "stored key Columns: item " + std::to_string(index) + ", " +
                                       p.name +
                                       (p.name == "PopupMenu" && p.value.kind == Kind::Ident
                                            ? ": the window has no menu " + p.value.text
                                            : std::string(": not understood")));
    return true;
}

} // namespace

FormValue NuGridStoredForm::WriteColumns(const TNuGridColumns &columns)
{
    // One entry per column, in the collection's order.
    FormValue out = FormValue::Collection();
    for (int i = 0; i < columns.Count(); ++i)
        out.entries.push_back(writeColumn(columns.Items(i)));
    return out;
}

bool NuGridStoredForm::ReadColumns(TNuGridColumns &columns, const FormValue &value,
                                   std::string *error)
{
    if (value.kind != Kind::Collection)
        return fail(error, "stored key Columns: not a collection");
    // Menus are looked up in the window of the grid that owns the collection, even for the trial
    // columns.
    const MenuByName menus = windowMenus(columns.Grid());
    // Every item is tried on a loose column before the collection is touched.
    for (size_t i = 0; i < value.entries.size(); ++i) {
        // A default-built column serves only as a test and is dropped afterwards.
        TColumn trial;
        if (!readColumn(trial, value.entries[i], i, menus, error))
            return false;
    }
    // The live collection is cleared and refilled inside one update bracket. The second read
    // passes no error and ignores the result, because the trial run has already accepted every
    // item.
    columns.BeginUpdate();
    columns.Clear();
    for (size_t i = 0; i < value.entries.size(); ++i)
        readColumn(*columns.Add(), value.entries[i], i, menus, nullptr);
    columns.EndUpdate();
    return true;
}

std::vector<FormProperty> NuGridStoredForm::Write(const TNuGrid &g)
{
    std::vector<FormProperty> out;
    // The base grid's properties, minus ColWidths and RowHeights: the column layout makes those,
    // and Read refuses them.
    for (FormProperty &p : GridFormProperties::Write(static_cast<const TMyCustomGrid &>(g)))
        if (p.name != "ColWidths" && p.name != "RowHeights")
            out.push_back(std::move(p));
    // A default-built grid gives the default each value is compared with.
    const TCustomNuGrid d;
    auto intProp = [&](const char *name, int v, int def) {
        if (v != def)
            out.push_back({name, FormValue::Int(v)});
    };
    if (!g.ParentFont())
        out.push_back({"ParentFont", BoolValue(false)});
    if (g.NgOptions() != d.NgOptions())
        out.push_back({"NgOptions", SetValue(g.NgOptions(), kNgOptionNames)});
    // Unlike a column's font, the title font can write nothing when it is all defaults.
    WriteFont("TitleFont.", g.TitleFont(), d.TitleFont(), out);
    intProp("TitleHeight", g.TitleHeight(), d.TitleHeight());
    intProp("TitleLines", g.TitleLines(), d.TitleLines());
    intProp("VTitleMargin", g.VTitleMargin(), d.VTitleMargin());
    if (g.UseMultiTitle())
        out.push_back({"UseMultiTitle", BoolValue(true)});
    if (g.AutoFitColWidths())
        out.push_back({"AutoFitColWidths", BoolValue(true)});
    intProp("MinAutoFitWidth", g.MinAutoFitWidth(), d.MinAutoFitWidth());
    intProp("RowsHeight", g.RowsHeight(), d.RowsHeight());
    intProp("RowLines", g.RowLines(), d.RowLines());
    intProp("FooterRowCount", g.FooterRowCount(), d.FooterRowCount());
    if (g.UseQuote())
        out.push_back({"UseQuote", BoolValue(true)});
    // Columns is always written, and last.
    out.push_back({"Columns", WriteColumns(g.Columns())});
    return out;
}

NuGridStoredForm::ReadResult NuGridStoredForm::Read(TNuGrid &g, const std::string &key,
                                                    const FormValue &v, std::string *error)
{
    // NotMine makes LoadStoredForm fail with "not a property of the grid".
    if (key == "ColWidths" || key == "RowHeights")
        return ReadResult::NotMine; // the layout makes them
    // The base grid's keys are tried first; only a key it does not know goes on.
    const ReadResult base =
        GridFormProperties::Read(static_cast<TMyCustomGrid &>(g), key, v, error);
    if (base != ReadResult::NotMine)
        return base;
    int n = 0;
    bool b = false;
    unsigned bits = 0;
    if (key == "Columns")
        return ReadColumns(g.Columns(), v, error) ? ReadResult::Read : ReadResult::Malformed;
    if (key.compare(0, 10, "TitleFont.") == 0) {
        // The font is changed on a copy, and the grid gets it through one SetTitleFont only when
        // the key was read. A key ReadFont does not know is NotMine, and a bad value is Malformed.
        TMyFont font = g.TitleFont();
        const FontRead r = ReadFont(font, key.substr(10), v);
        if (r == FontRead::Read)
            g.SetTitleFont(font);
        return r == FontRead::Read      ? ReadResult::Read
               : r == FontRead::NotFont ? ReadResult::NotMine
                                        : GridStoredForm::Malformed(error, key);
    }
    if (key == "NgOptions") {
        if (!ReadSet(v, kNgOptionNames, bits))
            return GridStoredForm::Malformed(error, key);
        g.SetNgOptions(bits);
        return ReadResult::Read;
    }
    using IntSetter = void (*)(TNuGrid &, int);
    // Each plain integer key paired with its setter; a new integer property needs only a row here.
    static const std::pair<const char *, IntSetter> intSetters[] = {
        {"TitleHeight", [](TNuGrid &g, int v) { g.SetTitleHeight(v); }},
        {"TitleLines", [](TNuGrid &g, int v) { g.SetTitleLines(v); }},
        {"VTitleMargin", [](TNuGrid &g, int v) { g.SetVTitleMargin(v); }},
        {"MinAutoFitWidth", [](TNuGrid &g, int v) { g.SetMinAutoFitWidth(v); }},
        {"RowsHeight", [](TNuGrid &g, int v) { g.SetRowsHeight(v); }},
        {"RowLines", [](TNuGrid &g, int v) { g.SetRowLines(v); }},
    };
    for (const auto &s : intSetters)
        if (key == s.first) {
            if (!ReadInt(v, n))
                return GridStoredForm::Malformed(error, key);
            s.second(g, n);
            return ReadResult::Read;
        }
    if (key == "FooterRowCount") {
        // A count the grid refuses is malformed like an unreadable one.
        if (!ReadInt(v, n) || !g.SetFooterRowCount(n))
            return GridStoredForm::Malformed(error, key);
        return ReadResult::Read;
    }
    if (key == "UseMultiTitle" || key == "AutoFitColWidths" || key == "UseQuote" ||
        key == "ParentFont") {
        if (!ReadBool(v, b))
            return GridStoredForm::Malformed(error, key);
        if (key == "ParentFont")
            g.SetParentFont(b);
        else if (key == "UseMultiTitle")
            g.SetUseMultiTitle(b);
        else if (key == "AutoFitColWidths")
            g.SetAutoFitColWidths(b);
        else
            g.SetUseQuote(b);
        return ReadResult::Read;
    }
    // The key belongs to neither the base grid nor this one.
    return ReadResult::NotMine;
}

std::string NuGridStoredForm::StoredForm(const TNuGrid &grid)
{
    // Writes the same list that Write builds, formatted as text.
    return FormatFormProperties(Write(grid));
}

bool NuGridStoredForm::LoadStoredForm(TNuGrid &grid, const std::string &text, std::string *error)
{
    std::vector<FormProperty> props;
    // A parse failure returns before the grid is touched.
    if (!ParseFormProperties(text, props, error))
        return false;
    grid.BeginLoad();
    bool ok = true;
    for (const FormProperty &p : props) {
        const ReadResult r = Read(grid, p.name, p.value, error);
        // Only NotMine needs a message here; Read has already set one for Malformed.
        if (r == ReadResult::NotMine)
            ok = fail(error, "stored key " + p.name + ": not a property of the grid");
        if (r != ReadResult::Read)
            ok = false;
        // Stops at the first failure. Properties read before it stay applied.
        if (!ok)
            break;
    }
    // EndLoad runs on failure too, so every BeginLoad is paired.
    grid.EndLoad();
    return ok;
}

} // namespace korz
