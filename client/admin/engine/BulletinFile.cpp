/*
 * Turns the raw lines of the bulletin file into list rows. BuildAnnouncements orders the lines by
 * numeric serial and line number, then cuts them into runs that share their first four bytes. It
 * reads each line through ReadBulletinLine, and CategoryText and ProductText turn the last line's
 * codes into Big5 labels.
 */
#include "admin/engine/BulletinFile.h"

#include "core/text/CoreText.h"
#include "platform/Big5Text.h"

#include <algorithm>

namespace korz
{
namespace
{

// Trims, then parses; anything that is not a number, a blank serial included, counts as 0, so such
// lines sort after every positive serial.
long long numberOr0(const std::string &text)
{
    long long n = 0;
    return parseIntText(trimText(text), n) ? n : 0;
}

} // namespace

BulletinLine ReadBulletinLine(const std::string &raw)
{
    BulletinLine l;
    l.serial = midText(raw, 1, 4);
    l.line = midText(raw, 5, 2);
    l.category = midText(raw, 7, 2);
    l.product = midText(raw, 9, 3);
    l.date = midText(raw, 12, 8);
    l.mark = midText(raw, 28, 4);
    l.text = midText(raw, 32, 60);
    return l;
}

std::string CategoryText(const std::string &code)
{
    // Starts at 6 so a code that does not parse lands on "其他"; "01" parses to 1 and gives "開始交易",
    // while "07" reaches default and comes back untrimmed as "07".
    long long n = 6;
    if (!parseIntText(trimText(code), n))
        n = 6;
    switch (n) {
    case 1:
        return big5("開始交易");
    case 2:
        return big5("停止交易");
    case 3:
        return big5("恢復交易");
    case 4:
        return big5("終止交易");
    case 5:
        return big5("交易商");
    case 6:
        return big5("其他");
    case 99:
        return big5("緊急公告");
    default:
        return code;
    }
}

std::string ProductText(const std::string &code)
{
    if (code == "FRA")
        return big5("遠期利率");
    if (code == "IRS")
        return big5("利率交換");
    if (code == "FOR")
        return big5("債券遠期");
    if (code == "OPT")
        return big5("債券選擇權");
    return std::string();
}

std::vector<Announcement> BuildAnnouncements(const std::vector<std::string> &lines)
{
    struct Keyed {
        long long serial, line;
        std::string raw;
    };
    std::vector<Keyed> sorted;
    for (const std::string &raw : lines)
        if (!raw.empty())
            sorted.push_back({numberOr0(midText(raw, 1, 4)), numberOr0(midText(raw, 5, 2)), raw});
    std::stable_sort(sorted.begin(), sorted.end(), [](const Keyed &a, const Keyed &b) {
        return a.serial != b.serial ? a.serial > b.serial : a.line < b.line;
    });

    std::vector<Announcement> rows;
    // Runs are split by comparing the raw four bytes, not their number, so "0012" and "  12" sort
    // together as 12 yet make two announcements.
    for (size_t i = 0; i < sorted.size();) {
        const std::string head = midText(sorted[i].raw, 1, 4);
        Announcement a;
        BulletinLine last;
        for (; i < sorted.size() && midText(sorted[i].raw, 1, 4) == head; ++i) {
            last = ReadBulletinLine(sorted[i].raw);
            if (last.line == "01")
                a.subject = last.text;
            a.fullText += last.text + "\r\n";
        }
        a.serial = last.serial;
        a.date = last.date;
        a.category = CategoryText(last.category);
        a.product = ProductText(last.product);
        a.mark = last.mark;
        rows.push_back(std::move(a));
    }
    return rows;
}

} // namespace korz
