/*
 * Builds the texts the query windows share. RocDateText turns an eight-digit date into the
 * Republic of China era form, subtracting 1911 from the year. LabelTexts looks a window's labels
 * up by component name. FirmItemOfTyped finds the firm list item that a typed text names.
 */
#include "admin/engine/QueryTexts.h"

#include "core/text/CoreText.h"
#include "core/text/TextHelpers.h"
#include "platform/Big5Text.h"

namespace korz
{

bool RocDateText(const std::string &yyyymmdd, std::string &out)
{
    if (yyyymmdd.size() != 8 || !IsAllDigits(yyyymmdd))
        return false;
    // The eight digits were checked above, so stoi cannot throw. Year 2011 gives era year 100; the
    // month and day keep their leading zeros.
    const int year = std::stoi(yyyymmdd.substr(0, 4));
    out = big5("民國") + std::to_string(year - 1911) + big5("年") + yyyymmdd.substr(4, 2) +
          big5("月") + yyyymmdd.substr(6, 2) + big5("日");
    return true;
}

const std::string &LabelTexts::operator[](const std::string &name) const
{
    // A function-local static, so the returned reference stays valid for a missing name.
    static const std::string empty;
    auto it = texts_.find(name);
    return it == texts_.end() ? empty : it->second;
}

int FirmItemOfTyped(const std::vector<std::string> &items, const std::string &typed)
{
    // Upper-cases ASCII letters of plain ASCII texts only: a Big5 trail byte
    // may look like a letter.
    auto upper = [](std::string t) {
        for (char c : t)
            if (static_cast<unsigned char>(c) >= 0x80)
                return t;
        for (char &c : t)
            if (c >= 'a' && c <= 'z')
                c = char(c - 'a' + 'A');
        return t;
    };
    const std::string want = upper(trimText(typed));
    if (want.empty())
        return -1;
    for (size_t i = 0; i < items.size(); ++i)
        if (upper(trimText(items[i])) == want)
            return int(i);
    // This fallback applies only to exactly four characters. Items are compared as stored, without
    // trimming or upper-casing, so "1234" picks the first item whose first four bytes are "1234".
    if (want.size() == 4)
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].compare(0, 4, want) == 0)
                return int(i);
    return -1;
}

} // namespace korz
