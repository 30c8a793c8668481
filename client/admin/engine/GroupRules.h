#pragma once
// The dealer groups as the user's Group.ini keeps them: the section of each
// product and kind, the value of a group ("A" or the count and the codes),
// the names a group may not take, and the texts of the three group tabs.
// Every reader of these sections relies on this format.
#include <QDateTime>
#include <string>
#include <vector>

namespace korz
{

enum class GroupKind { Quote = 0, Inquiry = 1, NoInquiry = 2 };

// "FRA" + "_QUOTATION_BROKER" and the like; product is the product object's name.
std::string GroupSection(const std::string &product, GroupKind kind);

// "A" for the whole market, else the count and "," before every code; an
// entry reads "code - name" and gives its text before " - ".
std::string GroupValue(bool wholeMarket, const std::vector<std::string> &entries);
std::string EntryCode(const std::string &entry);

// The group name box holds at most this many bytes.
constexpr int kGroupNameBytes = 10;
// A name that would break its Group.ini line ("=", "[", "]", ";", a line break
// or another control byte, counted by Big5 characters) gives the refusal text
// (Big5) naming the character; empty for a usable name.
std::string GroupNameFault(const std::string &name);

// The reserved names (Big5).
std::string WholeMarketName();   // "全市場"
std::string SuspendedListName(); // "暫停交易對象名單"
std::string AssignedQuoteName(); // "指定報價"

// The change time: the year of the Republic of China era, "103/04/16 09:05:03".
std::string RocDateTime(const QDateTime &t);

// What differs between the quote, inquiry and no-inquiry tabs (UTF-8 texts;
// nullptr where the tab leaves its status line as it is).
struct GroupTabTexts {
    GroupKind kind;
    const char *suffix;
    const char *queryStatus;
    const char *addStatus;
    const char *modifyStatus;
    const char *cancelStatus;
    const char *wholeMarketModify; // "全市場" cannot be modified
    const char *noGroupModify;
    const char *noGroupDelete;
    const char *deleteQuestion; // + name + "]嗎??"
    const char *deleteStatus;
    const char *noMembers; // declaring an empty list
    const char *connecting;
    const char *declareStatus;
    const char *title; // copy and print
    // A group without members: "沒有券商存在" (else "不存在").
    bool emptyMeansNoDealers;
    // "指定報價" may not be modified or deleted, "暫停交易對象名單" shows.
    bool quoteNames;
    int maxMembers; // 0: no limit
    const char *tooMany;
    bool ownFirmRefused;
    bool addAllShown;
    bool addAllMarks;      // add all sets the whole-market mark
    bool addSelectedMarks; // add selected may set it (else only a double-click)
    bool hasChangeTime;
    int titleIndent;          // blanks before the printed title
    bool defaultChoiceLine;   // "不被詢價組合：" in copy and print
    const char *moveHints[4]; // add selected, add all, remove selected, remove all
};

const GroupTabTexts &groupTabTexts(GroupKind kind);

} // namespace korz
