/*
 * Turns field names into spots and lengths through its own copy of the layouts, and notes each
 * name the layouts lack instead of failing. Every lookup first asks record, item or line for the
 * layout, which notes a missing layout, and then asks find on it, which notes a missing field. A
 * missing name gives a spot of width 0 or a length of 0, so the parts can be built in full and
 * complete() reports every gap at once. The header's four spots are looked up in the constructor,
 * before any part asks for anything.
 */
#include "stores/RecordFields.h"

#include <algorithm>

namespace korzgw
{

RecordFields::RecordFields(const RecordLayouts &layouts) : layouts_(layouts)
{
    const FieldLayout &h = layouts_.header();
    // A header field the layouts lack is noted as "*.FunCode" and so on, and gives an empty
    // FieldSpot: no name, width 0.
    auto headerSpot = [&](const char *name) {
        const NamedField *f = h.find(name);
        if (!f) {
            missing(std::string("*.") + name);
            return FieldSpot();
        }
        return f->spot;
    };
    header_.funCode = headerSpot("FunCode");
    header_.formID = headerSpot("FormID");
    header_.msgTime = headerSpot("MsgTime");
    header_.errorCode = headerSpot("ErrorCode");
    header_.length = h.length;
}

void RecordFields::missing(const std::string &what)
{
    // Each name is noted once, in the order it was first asked for, however many parts ask for it.
    if (std::find(missing_.begin(), missing_.end(), what) == missing_.end())
        missing_.push_back(what);
}

const FieldLayout *RecordFields::record(const std::string &funCode)
{
    const std::string name = RecordLayouts::msgName(funCode);
    const FieldLayout *layout = layouts_.record(name);
    // A function code of no known class, where msgName is empty, is noted by the code itself ("the
    // record 9901"); any other is noted by its message name ("L01").
    if (!layout)
        missing(name.empty() ? "the record " + funCode : name);
    return layout;
}

const FieldLayout *RecordFields::item(const std::string &funCode)
{
    const std::string name = RecordLayouts::msgName(funCode);
    const FieldLayout *layout = layouts_.item(name);
    if (!layout)
        missing((name.empty() ? funCode : name) + "'s item");
    return layout;
}

FieldSpot RecordFields::spot(const std::string &funCode, const std::string &field)
{
    const FieldLayout *layout = record(funCode);
    const NamedField *f = layout ? layout->find(field) : nullptr;
    // The field is noted only when the record exists; an absent record was noted once by record(),
    // so it does not add a note for each of its fields.
    if (layout && !f)
        missing(RecordLayouts::msgName(funCode) + "." + field);
    // The fallback keeps the asked name with width 0, which FieldSpot treats as no field.
    return f ? f->spot : FieldSpot{field, 0, 0};
}

FieldSpot RecordFields::optionalSpot(const std::string &funCode, const std::string &field)
{
    const FieldLayout *layout = record(funCode);
    const NamedField *f = layout ? layout->find(field) : nullptr;
    // An absent field is not noted here, but record() still notes an absent record.
    return f ? f->spot : FieldSpot{field, 0, 0};
}

FieldSpot RecordFields::itemSpot(const std::string &funCode, const std::string &field)
{
    const FieldLayout *layout = item(funCode);
    const NamedField *f = layout ? layout->find(field) : nullptr;
    if (layout && !f)
        missing(RecordLayouts::msgName(funCode) + "'s item." + field);
    return f ? f->spot : FieldSpot{field, 0, 0};
}

const FieldLayout *RecordFields::line(const std::string &name)
{
    const FieldLayout *layout = layouts_.line(name);
    if (!layout)
        missing("the file line " + name);
    return layout;
}

FieldSpot RecordFields::spotIn(const FieldLayout *layout, const std::string &where,
                               const std::string &field)
{
    const NamedField *f = layout ? layout->find(field) : nullptr;
    if (layout && !f)
        missing(where + "." + field);
    return f ? f->spot : FieldSpot{field, 0, 0};
}

FieldSpot RecordFields::lineSpot(const std::string &fileCode, const std::string &field)
{
    return spotIn(line(fileCode), "the file line " + fileCode, field);
}

size_t RecordFields::lineWidth(const std::string &fileCode)
{
    const FieldLayout *layout = line(fileCode);
    return layout ? layout->length : 0;
}

FieldSpot RecordFields::lineItemSpot(const std::string &fileCode, const std::string &field)
{
    // A file's item is kept under "<code>.item", the same key RecordLayouts::lineItem uses.
    return spotIn(line(fileCode + ".item"), "the file line " + fileCode + ".item", field);
}

size_t RecordFields::lineItemWidth(const std::string &fileCode)
{
    const FieldLayout *layout = line(fileCode + ".item");
    return layout ? layout->length : 0;
}

RecordShape RecordFields::shape(const std::string &funCode)
{
    const FieldLayout *layout = record(funCode);
    return RecordShape{funCode, layout ? layout->length : 0};
}

size_t RecordFields::itemWidth(const std::string &funCode)
{
    const FieldLayout *layout = item(funCode);
    return layout ? layout->length : 0;
}

bool RecordFields::complete(std::string &error) const
{
    if (missing_.empty())
        return true;
    error = "the record layouts have no ";
    // Example: with missing_ {"FI01.FraContract", "FT20.DealTime"}, the error reads "the record
    // layouts have no FI01.FraContract, FT20.DealTime".
    for (size_t i = 0; i < missing_.size(); ++i)
        error += (i ? ", " : "") + missing_[i];
    return false;
}

} // namespace korzgw
