/*
 * Writes the grid's own keys into a stored window description and reads them back, including older
 * keys that are only read. Write walks every cell and line inside the counts and emits hint texts,
 * cell texts and non-default property records. Read parses one key's value into a list of
 * operations and runs them only after the whole value has parsed, so a malformed value leaves the
 * model as it was. Cell texts from the description collect in the model's FormCells table; Loaded,
 * called after the whole description, copies them into the cell store.
 */
#include "components/grid/GridStoredForm.h"

#include <functional>

namespace korz
{

namespace
{

using Op = std::function<void(CellPropertyModel &)>;
using LT = CellPropertyModel::LineTable;

// The record's tagged items as its WriteData produces them; Write places them after the record's
// indices.
std::vector<FormValue> recordItems(const TCellProperties &p)
{
    std::vector<FormValue> out;
    p.WriteData(out);
    return out;
}

// Moves each item to the end of the target, keeping the record's order.
void appendAll(std::vector<FormValue> &to, std::vector<FormValue> &&from)
{
    for (FormValue &v : from)
        to.push_back(std::move(v));
}

// Tagged items up to the end tag into a new record.
bool readRecord(FormListReader &r, TCellProperties &record)
{
    // A tag of 0 ends the record successfully. Any other tag is handed to ReadItem, which reads
    // that item's value. Running out of items before the 0 tag fails.
    for (;;) {
        int tag = 0;
        if (!r.ReadInt(tag))
            return false;
        if (tag == 0)
            return true;
        if (!record.ReadItem(tag, r))
            return false;
    }
}

// Keeps the low 16 bits: -1 becomes 65535 and 70000 becomes 4464. A line key's row stays 0.
int index16(int v)
{
    return static_cast<int>(static_cast<unsigned>(v) & 0xFFFFu);
}

// Fills the message only when a string was given; the result is always false.
bool failKey(std::string *error, const std::string &key, const std::string &why)
{
    if (error)
        *error = "stored key " + key + ": " + why;
    return false;
}

// Ties an older key name to the line table it addresses.
struct LegacyLine {
    const char *key;
    LT table;
};

const LegacyLine kAlignLines[] = {{"AlignCol", LT::ColTable},
                                  {"FixedAlignCol", LT::FixedColTable},
                                  {"AlignRow", LT::RowTable},
                                  {"FixedAlignRow", LT::FixedRowTable}};
const LegacyLine kFontLines[] = {{"FontCol", LT::ColTable},
                                 {"FontFixedCol", LT::FixedColTable},
                                 {"FontRow", LT::RowTable},
                                 {"FontFixedRow", LT::FixedRowTable}};
const LegacyLine kBrushLines[] = {{"BrushCol", LT::ColTable},
                                  {"BrushFixedCol", LT::FixedColTable},
                                  {"BrushRow", LT::RowTable},
                                  {"BrushFixedRow", LT::FixedRowTable}};
const LegacyLine kColorLines[] = {{"ColorCol", LT::ColTable},
                                  {"ColorFixedCol", LT::FixedColTable},
                                  {"ColorRow", LT::RowTable},
                                  {"ColorFixedRow", LT::FixedRowTable}};
const LegacyLine kSelectedLines[] = {{"SelectedColorCol", LT::ColTable},
                                     {"SelectedColorRow", LT::RowTable}};
// Write emits the line keys in this order, after "PropCell".
const LegacyLine kPropLines[] = {{"PropCol", LT::ColTable},
                                 {"PropRow", LT::RowTable},
                                 {"PropFixedCol", LT::FixedColTable},
                                 {"PropFixedRow", LT::FixedRowTable}};

// Linear search by string equality; nullptr when the key is not in the table.
template <size_t N> const LegacyLine *findLine(const LegacyLine (&table)[N], const std::string &key)
{
    for (const LegacyLine &l : table)
        if (key == l.key)
            return &l;
    return nullptr;
}

// Binary items of fixed size: a cell (col 16-bit, row 16-bit) or a line
// (index 16-bit), then one byte.
bool readBinary(const FormValue &value, bool cell, std::vector<Op> &ops,
                const std::function<Op(int, int, int)> &make)
{
    // Only a binary value is accepted; its text holds the raw bytes.
    if (value.kind != FormValue::Kind::Binary)
        return false;
    const std::string &b = value.text;
    const size_t size = cell ? 5 : 3;
    // A cell item is 5 bytes and a line item 3, so a 10-byte cell value holds two items and an
    // 11-byte one is rejected before any operation is built.
    if (b.size() % size)
        return false;
    // Little-endian: the bytes 0x34 0x12 give 0x1234.
    auto u16 = [&b](size_t at) {
        return static_cast<int>(static_cast<unsigned char>(b[at]) |
                                (static_cast<unsigned char>(b[at + 1]) << 8));
    };
    for (size_t at = 0; at < b.size(); at += size) {
        int col = u16(at);
        // Line items carry no row; make receives -1.
        int row = cell ? u16(at + 2) : -1;
        // The item's last byte, 0..255.
        int v = static_cast<unsigned char>(b[at + size - 1]);
        ops.push_back(make(col, row, v));
    }
    return true;
}

} // namespace

std::vector<FormProperty> GridStoredForm::Write(const CellPropertyModel &model,
                                                const GridCellStore &cells, int colCount,
                                                int rowCount)
{
    std::vector<FormProperty> out;
    // Hint and cell texts are written only when the model is flagged to store them. The property
    // keys below are written every time, even with empty lists.
    if (model.HintsStored) {
        FormValue list = FormValue::List();
        // Column-major: every row of column 0 comes before column 1.
        for (int c = 0; c < colCount; ++c)
            for (int r = 0; r < rowCount; ++r)
                if (!model.HintCell(c, r).empty()) {
                    list.items.push_back(FormValue::Int(c));
                    list.items.push_back(FormValue::Int(r));
                    list.items.push_back(FormValue::Str(model.HintCell(c, r)));
                }
        out.push_back({"HintCell", list});
    }
    if (model.CellsStored) {
        FormValue list = FormValue::List();
        for (int c = 0; c < colCount; ++c)
            for (int r = 0; r < rowCount; ++r)
                if (!cells.Text(c, r).empty()) {
                    list.items.push_back(FormValue::Int(c));
                    list.items.push_back(FormValue::Int(r));
                    list.items.push_back(FormValue::Str(cells.Text(c, r)));
                }
        out.push_back({"Cells", list});
    }
    // Each entry is col, row, then the record's items. Cells without a record, or with a default
    // one, are skipped.
    FormValue propCell = FormValue::List();
    for (int c = 0; c < colCount; ++c)
        for (int r = 0; r < rowCount; ++r) {
            const TCellProperties *p = model.FindCellProps(c, r);
            if (p && !p->IsDefault()) {
                propCell.items.push_back(FormValue::Int(c));
                propCell.items.push_back(FormValue::Int(r));
                appendAll(propCell.items, recordItems(*p));
            }
        }
    out.push_back({"PropCell", propCell});
    for (const LegacyLine &l : kPropLines) {
        // Column tables count to colCount, row tables to rowCount.
        const int count =
            (l.table == LT::ColTable || l.table == LT::FixedColTable) ? colCount : rowCount;
        FormValue list = FormValue::List();
        for (int i = 0; i < count; ++i) {
            const TCellProperties *p = model.FindLineProps(l.table, i);
            if (p && !p->IsDefault()) {
                list.items.push_back(FormValue::Int(i));
                appendAll(list.items, recordItems(*p));
            }
        }
        out.push_back({l.key, list});
    }
    return out;
}

GridStoredForm::ReadResult GridStoredForm::Malformed(std::string *error, const std::string &key)
{
    if (error)
        *error = "stored key " + key + ": value not understood";
    return ReadResult::Malformed;
}

GridStoredForm::ReadResult GridStoredForm::Read(CellPropertyModel &model, const std::string &key,
                                                const FormValue &value, std::string *error)
{
    // Operations are collected here and run only at the end, after every item has parsed.
    std::vector<Op> ops;
    const bool isList = value.kind == FormValue::Kind::List;
    auto malformed = [&](const std::string &why) {
        failKey(error, key, why);
        return ReadResult::Malformed;
    };

    if (key == "PropCell" || findLine(kPropLines, key)) {
        if (!isList)
            return malformed("list expected");
        const LegacyLine *line = findLine(kPropLines, key);
        FormListReader r(value.items);
        while (!r.AtEnd()) {
            int col = 0, row = 0;
            // Line keys carry one index, "PropCell" two.
            if (!r.ReadInt(col) || (!line && !r.ReadInt(row)))
                return malformed("index expected at item " + std::to_string(r.Position()));
            // The shared pointer lets a copyable std::function carry the record. The first run
            // moves it out, leaving the pointer empty.
            auto record = std::make_shared<std::unique_ptr<TCellProperties>>(model.CreateRecord());
            if (!readRecord(r, **record))
                return malformed("bad property record at item " + std::to_string(r.Position()));
            // Indices are wrapped to 16 bits rather than rejected, so a negative index is stored
            // as a large one.
            col = index16(col);
            row = index16(row);
            // Each operation runs once: the record moves into its table.
            ops.push_back([line, col, row, record](CellPropertyModel &m) {
                if (line)
                    m.SetLineProps(line->table, col, std::move(*record));
                else
                    m.SetCellProps(col, row, std::move(*record));
            });
        }
    } else if (key == "HintCell" || key == "Cells") {
        if (!isList)
            return malformed("list expected");
        FormListReader r(value.items);
        while (!r.AtEnd()) {
            int col = 0, row = 0;
            std::string text;
            // Unlike the property keys, a negative index is rejected here.
            if (!r.ReadInt(col) || !r.ReadInt(row) || !r.ReadString(text) || col < 0 || row < 0)
                return malformed("(col row text) expected at item " + std::to_string(r.Position()));
            if (key == "HintCell")
                ops.push_back([=](CellPropertyModel &m) { m.SetHintCell(col, row, text); });
            else
                ops.push_back([=](CellPropertyModel &m) {
                    if (!m.FormCells)
                        m.FormCells = std::make_unique<GridCellStore>();
                    m.FormCells->SetText(col, row, text);
                });
        }
        // The flag is set even for an empty list. For "Cells", FormCells is created too, so Loaded
        // still clears the grid's texts.
        if (key == "HintCell")
            ops.push_back([](CellPropertyModel &m) { m.HintsStored = true; });
        else
            ops.push_back([](CellPropertyModel &m) {
                if (!m.FormCells)
                    m.FormCells = std::make_unique<GridCellStore>();
                m.CellsStored = true;
            });
    } else if (key == "AlignCell" || key == "EditCell") {
        // Values above taCenter are read as alignment 0.
        const bool align = key == "AlignCell";
        if (!readBinary(value, true, ops, [align](int c, int r, int v) -> Op {
                return [=](CellPropertyModel &m) {
                    if (align)
                        m.SetAlignCell(c, r, static_cast<TAlignment>(v <= taCenter ? v : 0));
                    else
                        m.SetEditCell(c, r, v != 0);
                };
            }))
            return malformed("binary items of 5 bytes expected");
    } else if (const LegacyLine *l = findLine(kAlignLines, key);
               l || key == "EditCol" || key == "EditRow") {
        const bool align = l != nullptr;
        // "EditCol" goes to the column table and "EditRow" to the row table.
        const LT table = l ? l->table : key == "EditCol" ? LT::ColTable : LT::RowTable;
        // For Edit keys a nonzero byte stores Editable 2 and a zero byte stores 1.
        if (!readBinary(value, false, ops, [=](int i, int, int v) -> Op {
                return [=](CellPropertyModel &m) {
                    if (align)
                        m.LineProps(table, i).Alignment =
                            static_cast<TAlignment>(v <= taCenter ? v : 0);
                    else
                        m.LineProps(table, i).Editable = v ? 2 : 1;
                };
            }))
            return malformed("binary items of 3 bytes expected");
    } else if (key == "FontCell" || key == "BrushCell" || key == "ColorCell" ||
               key == "SelectedColorCell" || findLine(kFontLines, key) ||
               findLine(kBrushLines, key) || findLine(kColorLines, key) ||
               findLine(kSelectedLines, key)) {
        if (!isList)
            return malformed("list expected");
        // The suffix chooses cell or line: "ColorCell" reads col and row, while "ColorFixedCol"
        // reads one index.
        const bool cell = key.size() > 4 && key.compare(key.size() - 4, 4, "Cell") == 0;
        const LegacyLine *l = nullptr;
        // At most one table holds a given key; for the cell keys l stays null and is never used.
        for (const LegacyLine *found : {findLine(kFontLines, key), findLine(kBrushLines, key),
                                        findLine(kColorLines, key), findLine(kSelectedLines, key)})
            if (found)
                l = found;
        // "SelectedColorCol" is neither font nor brush, so it takes the colour branch with
        // selected set.
        const bool font = key.rfind("Font", 0) == 0;
        const bool brush = key.rfind("Brush", 0) == 0;
        const bool selected = key.rfind("Selected", 0) == 0;
        FormListReader r(value.items);
        while (!r.AtEnd()) {
            int col = 0, row = 0;
            // For line keys row stays 0.
            if (!r.ReadInt(col) || (cell && !r.ReadInt(row)) || col < 0 || row < 0)
                return malformed("index expected at item " + std::to_string(r.Position()));
            if (font) {
                // Held by shared pointer so the copyable operation can copy the font in when it
                // runs.
                auto f = std::make_shared<TMyFont>();
                if (!ReadFontValue(r, *f))
                    return malformed("bad font value at item " + std::to_string(r.Position()));
                ops.push_back([=](CellPropertyModel &m) {
                    (cell ? m.FontCell(col, row) : m.FontLine(l->table, col)) = *f;
                });
            } else if (brush) {
                auto b = std::make_shared<TMyBrush>();
                if (!ReadBrushValue(r, *b))
                    return malformed("bad brush value at item " + std::to_string(r.Position()));
                ops.push_back([=](CellPropertyModel &m) {
                    (cell ? m.BrushCell(col, row) : m.BrushLine(l->table, col)) = *b;
                });
            } else {
                int color = 0;
                if (!r.ReadInt(color))
                    return malformed("colour expected at item " + std::to_string(r.Position()));
                ops.push_back([=](CellPropertyModel &m) {
                    if (selected && cell)
                        m.SetSelectedColorCell(col, row, color);
                    else if (selected)
                        m.SetSelectedColorLine(l->table, col, color);
                    else if (cell)
                        m.SetColorCell(col, row, color);
                    else
                        m.BrushLine(l->table, col).SetColor(color);
                });
            }
        }
    } else {
        // An unknown key leaves both the model and the error untouched.
        return ReadResult::NotMine;
    }
    // Every item parsed, so the operations run in item order; a later item for the same cell
    // overrides an earlier one.
    for (const Op &op : ops)
        op(model);
    return ReadResult::Read;
}

void GridStoredForm::Loaded(CellPropertyModel &model, GridCellStore &cells, int colCount,
                            int rowCount, bool designing)
{
    // Without FormCells no "Cells" key was read, and the store keeps its texts.
    if (!model.FormCells)
        return;
    // Every cell inside the counts is overwritten, with empty text where the description had none.
    for (int c = 0; c < colCount; ++c)
        for (int r = 0; r < rowCount; ++r)
            cells.SetText(c, r, model.FormCells->Text(c, r));
    // While designing, the table is kept so the texts can be written again.
    if (!designing)
        model.FormCells.reset();
}

} // namespace korz
