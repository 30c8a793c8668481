/*
 * Looks up field positions and record lengths in the layout tables by function code or file code,
 * throwing std::logic_error when a layout or field is absent. Function codes are first turned into
 * message names so that the record and item tables can be searched, and fields listed under "*"
 * belong to every record.
 */
#include "core/text/RecordLayout.h"

#include "core/text/HostRecord.h"
#include "layouts/LayoutTable.h"

#include <algorithm>
#include <stdexcept>

namespace korz::layout
{
namespace
{

// "1001" -> "FQ01", as the main window names a record to its message channel.
std::string msgNameOf(const std::string &funCode)
{
    // Any code that is not four bytes long, or whose first two digits have no class, gives an
    // empty name.
    if (funCode.size() != 4)
        return std::string();
    const std::string letters = HostRecord::ClassLetters(funCode.substr(0, 2));
    return letters.empty() ? std::string() : letters + funCode.substr(2);
}

template <size_t N>
const RecordField *findIn(const TableRow (&rows)[N], const std::string &msg,
                          const std::string &name)
{
    for (const TableRow &r : rows)
        if (msg == r.msgName && name == r.field.name)
            return &r.field;
    return nullptr;
}

template <size_t N> bool anyOf(const TableRow (&rows)[N], const std::string &msg)
{
    return std::any_of(std::begin(rows), std::end(rows),
                       [&](const TableRow &r) { return msg == r.msgName; });
}

bool hasRecord(const std::string &msg)
{
    return std::any_of(std::begin(kRecordNames), std::end(kRecordNames),
                       [&](const char *n) { return msg == n; });
}

[[noreturn]] void missing(const std::string &what, const std::string &code, const std::string &msg,
                          const std::string &name)
{
    throw std::logic_error("the layout of " + what + " " + code +
                           (msg.empty() ? "" : " (" + msg + ")") + " has no field " + name);
}

const RecordField *recordField(const std::string &msg, const std::string &name)
{
    // The shared "*" rows are searched first, so a shared field wins over a same-named field of
    // the record itself.
    if (const RecordField *f = findIn(kRecordRows, "*", name))
        return f;
    return findIn(kRecordRows, msg, name);
}

template <size_t N> int lastByte(const TableRow (&rows)[N], const std::string &msg)
{
    int last = 0;
    for (const TableRow &r : rows)
        if (msg == r.msgName)
            last = std::max(last, r.field.end());
    // With no row for msg the result is 0.
    return last;
}

} // namespace

RecordField field(const std::string &funCode, const std::string &name)
{
    const std::string msg = msgNameOf(funCode);
    // The shared rows are consulted only for a message name listed in kRecordNames.
    const RecordField *f = hasRecord(msg) ? recordField(msg, name) : nullptr;
    if (!f)
        missing("record", funCode, msg, name);
    return *f;
}

RecordField itemField(const std::string &funCode, const std::string &name)
{
    const std::string msg = msgNameOf(funCode);
    const RecordField *f = findIn(kItemRows, msg, name);
    if (!f)
        missing("an item of record", funCode, msg, name);
    return *f;
}

RecordField lineField(const std::string &fileCode, const std::string &name)
{
    // File codes are matched directly against the line rows, with no name conversion.
    const RecordField *f = findIn(kLineRows, fileCode, name);
    if (!f)
        missing("the lines of file", fileCode, std::string(), name);
    return *f;
}

int length(const std::string &funCode)
{
    const std::string msg = msgNameOf(funCode);
    if (!hasRecord(msg))
        throw std::logic_error("no layout of record " + funCode);
    // The length is the furthest last byte over the shared rows and the record's own rows: shared
    // rows ending at 22 and record rows ending at 80 give 80.
    return std::max(lastByte(kRecordRows, "*"), lastByte(kRecordRows, msg));
}

int itemLength(const std::string &funCode)
{
    const std::string msg = msgNameOf(funCode);
    if (!anyOf(kItemRows, msg))
        throw std::logic_error("no layout of an item of record " + funCode);
    // Items have no shared rows, so only the record's own item rows count.
    return lastByte(kItemRows, msg);
}

int lineLength(const std::string &fileCode)
{
    if (!anyOf(kLineRows, fileCode))
        throw std::logic_error("no layout of the lines of file " + fileCode);
    return lastByte(kLineRows, fileCode);
}

bool hasField(const std::string &funCode, const std::string &name)
{
    const std::string msg = msgNameOf(funCode);
    // Unlike field, this returns false instead of throwing when the record or the field is absent.
    return hasRecord(msg) && recordField(msg, name);
}

} // namespace korz::layout
