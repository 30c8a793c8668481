#include "stores/RecordConverter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace korzgw
{

namespace
{

// Repeating groups of the broadcasts and query answers that the client
// receives: the count column's tag; the fields of an item, with their widths,
// are the layouts' (items.csv).
struct OutgoingGroup {
    const char *msgName;
    int countTag;
};

const OutgoingGroup kOutgoingGroups[] = {
    {"Y10", 80090}, {"FI15", 296},  {"II15", 296},  {"WI15", 296},  {"OI15", 296}, {"C13", 80090},
    {"C33", 80090}, {"C53", 80090}, {"C73", 80090}, {"C43", 80090}, {"C85", 80090}};

const OutgoingGroup *outgoingGroup(const std::string &msgName)
{
    for (const OutgoingGroup &g : kOutgoingGroups) {
        if (msgName == g.msgName)
            return &g;
    }
    return nullptr;
}

// Quotes and inquiries that the client sends with its list of counterparty
// firms: NoContraBrokers(382), then one ContraBroker(375) item per firm.
const int kContraCountTag = 382;
const int kContraTag = 375;

bool carriesContraBrokers(const std::string &msgName)
{
    static const char *const names[] = {"FQ01", "FI01", "IQ01", "II01",
                                        "WQ01", "WI01", "OQ01", "OI01"};
    for (const char *n : names) {
        if (msgName == n)
            return true;
    }
    return false;
}

bool readCount(const std::string &text, long &count)
{
    size_t b = text.find_first_not_of(' ');
    if (b == std::string::npos) {
        count = 0; // a count of blanks counts nothing
        return true;
    }
    size_t e = text.find_last_not_of(' ');
    std::string digits = text.substr(b, e - b + 1);
    if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    count = std::atol(digits.c_str());
    return true;
}

// The bytes of a record before its body: system identifier and header.
const size_t kHeaderLength = 24;

// The value of a field of a FIX message (SOH-separated); empty when absent.
std::string fixValue(const std::string &message, int tag)
{
    const std::string key = std::to_string(tag) + "=";
    size_t p = message.compare(0, key.size(), key) == 0 ? 0 : message.find("\x01" + key);
    if (p == std::string::npos)
        return std::string();
    p += p == 0 ? key.size() : key.size() + 1;
    const size_t e = message.find('\x01', p);
    return message.substr(p, e == std::string::npos ? std::string::npos : e - p);
}

// FIX's own password fields (Password, NewPassword): secret in every message.
bool isFixPasswordTag(int tag)
{
    return tag == 554 || tag == 925;
}

// The standard header and trailer of every FIX message.
bool isStandardHeaderTag(int tag)
{
    static const int tags[] = {8, 9, 10, 34, 35, 43, 49, 50, 52, 56, 57, 97, 115, 122, 128};
    return std::find(std::begin(tags), std::end(tags), tag) != std::end(tags);
}

// The session messages korzgw's FIX engine reads (Heartbeat to Logon).
bool isSessionMessage(const std::string &msgType)
{
    return msgType.size() == 1 && std::string("012345A").find(msgType[0]) != std::string::npos;
}

// A value that holds another field whose separator is missing: a tag's
// digits and "=" ("dealer180007=pw").
bool holdsGluedField(const std::string &value)
{
    for (size_t i = 1; i < value.size(); ++i)
        if (value[i] == '=' && value[i - 1] >= '0' && value[i - 1] <= '9')
            return true;
    return false;
}

// The column's bytes up to a zero byte, as the client library reads them.
std::string columnText(const std::string &line, const Column &c)
{
    std::string text = line.substr(c.first, c.length);
    size_t nul = text.find('\0');
    return nul == std::string::npos ? text : text.substr(0, nul);
}

} // namespace

size_t RecordConverter::groupItemWidth(const std::string &msgName) const
{
    const FieldLayout *item = outgoingGroup(msgName) ? layouts_.item(msgName) : nullptr;
    return item ? item->length : 0;
}

std::string RecordConverter::msgName(const std::string &funCode)
{
    return RecordLayouts::msgName(funCode);
}

bool RecordConverter::toFix(const std::string &input, std::string &msgType,
                            std::vector<FixField> &fields, std::string &error) const
{
    fields.clear();
    const std::string name = input.size() >= 6 ? msgName(input.substr(2, 4)) : std::string();
    const RecordLayout *layout = name.empty() ? nullptr : layouts_.find(name);
    if (!layout) {
        error = "no record layout for [" + input.substr(0, 6) + "]";
        return false;
    }
    msgType = "U" + name;
    std::string line = input;
    if (line.size() < layout->fixedLength())
        line.resize(layout->fixedLength(), ' ');

    for (const Column &c : layout->columns) {
        std::string text = columnText(line, c);
        if (text.empty()) {
            error = name + ": column " + std::to_string(c.tag) + " is empty";
            return false;
        }
        // A field separator inside a value would split the FIX field.
        if (text.find('\x01') != std::string::npos) {
            error = name + ": field separator in column " + std::to_string(c.tag);
            return false;
        }
        fields.push_back({c.tag, text});
    }

    const OutgoingGroup *group = outgoingGroup(name);
    if (!group)
        return true;
    const FieldLayout *item = layouts_.item(name);
    if (!item || item->length == 0) {
        error = name + ": the layouts state no item of its group";
        return false;
    }
    const Column *countColumn = layout->find(group->countTag);
    long count = 0;
    if (!countColumn || !readCount(columnText(line, *countColumn), count)) {
        error = name + ": no count in column " + std::to_string(group->countTag);
        return false;
    }
    const size_t itemWidth = item->length;
    size_t pos = countColumn->end();
    // A count that promises more items than the line holds is refused.
    if (static_cast<size_t>(count) > (line.size() - std::min(pos, line.size())) / itemWidth) {
        error = name + ": " + std::to_string(count) + " items do not fit in the record";
        return false;
    }
    for (long i = 0; i < count; ++i) {
        for (const NamedField &f : item->fields) {
            std::string value = line.substr(pos + f.spot.at, f.spot.width);
            if (value.find('\0') != std::string::npos || value.find('\x01') != std::string::npos) {
                error = name + ": bad byte in item field " + std::to_string(f.tag);
                return false;
            }
            fields.push_back({f.tag, value});
        }
        pos += itemWidth;
    }
    return true;
}

bool RecordConverter::toRecord(const std::string &msgType, const std::vector<FixField> &fields,
                               std::string &line, std::string &error) const
{
    const std::string name = msgType.size() > 1 && msgType[0] == 'U' ? msgType.substr(1) : "";
    const RecordLayout *layout = name.empty() ? nullptr : layouts_.find(name);
    if (!layout) {
        error = "no record layout for MsgType " + msgType;
        return false;
    }
    line.assign(layout->fixedLength(), ' ');
    const bool contra = carriesContraBrokers(name);
    const FieldLayout *item = contra ? layouts_.item(name) : nullptr;
    const NamedField *firm = item ? item->find("ContraBroker") : nullptr;
    if (contra && (!firm || firm->spot.at != 0 || firm->spot.width != item->length)) {
        error = name + ": the layouts state no counterparty item";
        return false;
    }
    const size_t firmWidth = contra ? item->length : 0;
    bool afterCount = false;
    std::vector<std::string> items;
    for (const FixField &f : fields) {
        if (contra && afterCount && f.tag == kContraTag) {
            if (f.value.size() > firmWidth) {
                // Its bytes stay out of the log line this error goes to.
                error = name + ": a counterparty of " + std::to_string(f.value.size()) +
                        " bytes, longer than " + std::to_string(firmWidth);
                return false;
            }
            items.push_back(f.value);
            continue;
        }
        if (contra && f.tag == kContraCountTag)
            afterCount = true;
        const Column *c = layout->find(f.tag);
        if (!c)
            continue;
        if (f.value.size() > c->length) {
            error = name + ": value of tag " + std::to_string(f.tag) + " longer than its column";
            return false;
        }
        line.replace(c->first, c->length, std::string(c->length, ' '));
        line.replace(c->first, f.value.size(), f.value);
    }
    if (!contra)
        return true;
    const Column *countColumn = layout->find(kContraCountTag);
    long count = 0;
    if (!countColumn || !readCount(columnText(line, *countColumn), count)) {
        error = name + ": no counterparty count";
        return false;
    }
    if (static_cast<size_t>(count) > items.size()) {
        error = name + ": fewer counterparties than the count says";
        return false;
    }
    line.resize(countColumn->end() > line.size() ? countColumn->end() : line.size(), ' ');
    for (long i = 0; i < count; ++i) {
        std::string code = items[static_cast<size_t>(i)];
        code.resize(firmWidth, ' ');
        line += code;
    }
    return true;
}

bool RecordConverter::fixedPart(const std::string &msgType, const std::vector<FixField> &fields,
                                std::string &line) const
{
    const std::string name = msgType.size() > 1 && msgType[0] == 'U' ? msgType.substr(1) : "";
    const RecordLayout *layout = name.empty() ? nullptr : layouts_.find(name);
    if (!layout)
        return false;
    line.assign(layout->fixedLength(), ' ');
    for (const FixField &f : fields) {
        const Column *c = layout->find(f.tag);
        if (c && f.value.size() <= c->length)
            line.replace(c->first, f.value.size(), f.value);
    }
    return true;
}

std::string RecordConverter::maskRecord(const std::string &line) const
{
    const std::string name = line.size() >= 6 ? msgName(line.substr(2, 4)) : std::string();
    const RecordLayout *layout = name.empty() ? nullptr : layouts_.find(name);
    // Where its columns lie is not known: nothing after the header is shown.
    if (!layout)
        return line.size() <= kHeaderLength
                   ? line
                   : line.substr(0, kHeaderLength) + std::string(line.size() - kHeaderLength, '*');
    std::string masked = line;
    for (const Column &c : layout->columns) {
        if (layouts_.isSecretTag(c.tag) && c.first < masked.size())
            masked.replace(c.first, std::min(c.length, masked.size() - c.first),
                           std::min(c.length, masked.size() - c.first), '*');
    }
    return masked;
}

bool RecordConverter::reachesSecret(const RecordLayout &layout, size_t first, size_t end) const
{
    for (const Column &s : layout.columns)
        if (layouts_.isSecretTag(s.tag) && first < s.end() && s.first < end)
            return true;
    return false;
}

bool RecordConverter::hiddenInLog(const std::string &msgType, const RecordLayout *own,
                                  const RecordLayout *named, int tag,
                                  const std::string &value) const
{
    if (layouts_.isSecretTag(tag) || isFixPasswordTag(tag) || holdsGluedField(value))
        return true;
    if (isStandardHeaderTag(tag) || isSessionMessage(msgType))
        return false;
    // A message korzgw cannot read past its header: its header fields that
    // fit their columns, nothing else.
    if (!own) {
        const NamedField *h = nullptr;
        for (const NamedField &f : layouts_.header().fields)
            if (f.tag == tag)
                h = &f;
        return !h || value.size() > h->spot.width;
    }
    const Column *c = own->find(tag);
    if (!c) {
        // Not a column: an item of its group or of its counterparty list, else
        // nothing korzgw reads.
        const FieldLayout *item = layouts_.item(own->msgName);
        for (const NamedField &f : item ? item->fields : std::vector<NamedField>())
            if (f.tag == tag)
                return value.size() > f.spot.width;
        return true;
    }
    // Where its bytes would lie, also beyond its column, under its own
    // layout and under the one its function code names.
    const size_t end = c->first + std::max(c->length, value.size());
    return reachesSecret(*own, c->first, end) || (named && reachesSecret(*named, c->first, end));
}

std::string RecordConverter::maskFix(const std::string &message) const
{
    // The record of the MsgType, and the one its function code names.
    const std::string type = fixValue(message, 35), funCode = fixValue(message, 80002);
    const RecordLayout *own =
        type.size() > 1 && type[0] == 'U' ? layouts_.find(type.substr(1)) : nullptr;
    const RecordLayout *named = layouts_.find(msgName(funCode));
    std::string out;
    size_t pos = 0;
    while (pos < message.size()) {
        size_t soh = message.find('\x01', pos);
        std::string field =
            message.substr(pos, soh == std::string::npos ? std::string::npos : soh - pos);
        const size_t eq = field.find('=');
        const std::string tagText = field.substr(0, eq);
        const int tag = eq != std::string::npos && !tagText.empty() && tagText.size() <= 9 &&
                                tagText.find_first_not_of("0123456789") == std::string::npos
                            ? std::atoi(tagText.c_str())
                            : 0;
        if (tag == 0 && !field.empty())
            field = "********";
        else if (tag > 0 && hiddenInLog(type, own, named, tag, field.substr(eq + 1)))
            field = field.substr(0, eq + 1) + "********";
        out += field;
        if (soh == std::string::npos)
            break;
        out += '|';
        pos = soh + 1;
    }
    return out;
}

} // namespace korzgw
