#pragma once
// The announcements of "Bulletin.dat": fixed-position lines, several of one
// serial making one announcement, put together into the list's rows.
#include <string>
#include <vector>

namespace korz
{

// The fields of one line (positions from 1); a short line gives short or
// empty fields.
struct BulletinLine {
    std::string serial;   // 1-4
    std::string line;     // 5-6, "01" the subject line
    std::string category; // 7-8
    std::string product;  // 9-11
    std::string date;     // 12-19
    std::string mark;     // 28-31
    std::string text;     // 32-91
};
BulletinLine ReadBulletinLine(const std::string &raw);

// One row of the list (Big5).
struct Announcement {
    std::string date, serial, category, product, mark, subject;
    std::string fullText; // every line's text in line order, each + CR LF
};

// The lines sorted by serial descending and line ascending (both as numbers,
// 0 when no number; equal ones keep their order), then one announcement per
// run of lines with the same first four bytes: date, category, product and
// mark of its last line, the subject of its line "01". Empty lines are no
// announcement.
std::vector<Announcement> BuildAnnouncements(const std::vector<std::string> &lines);

// "開始交易" ... for the category code (trimmed, as a number; blank or no
// number is 6 "其他"), 99 "緊急公告", another number the code itself (Big5).
std::string CategoryText(const std::string &code);
// "遠期利率", "利率交換", "債券遠期", "債券選擇權" for FRA, IRS, FOR, OPT;
// empty for anything else (Big5).
std::string ProductText(const std::string &code);

} // namespace korz
