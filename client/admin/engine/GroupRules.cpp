/*
 * Supplies the texts and value formats of the dealer group settings. It gives section names per
 * product and group kind, the stored value of a group and checks on a group name. It also holds
 * fixed Big5 names, a date-time in the Republic of China era, and a static table of texts and
 * limits for each of the three group kinds.
 */
#include "admin/engine/GroupRules.h"

#include "platform/Big5Text.h"

#include <cstdio>

namespace korz
{

std::string GroupSection(const std::string &product, GroupKind kind)
{
    // Product plus the kind's suffix, e.g. "FRA" with a quote group gives "FRA_QUOTATION_BROKER".
    return product + groupTabTexts(kind).suffix;
}

std::string EntryCode(const std::string &entry)
{
    const size_t dash = entry.find(" - ");
    // Without " - " the whole entry is taken as the code, untrimmed.
    return dash == std::string::npos ? entry : entry.substr(0, dash);
}

std::string GroupValue(bool wholeMarket, const std::vector<std::string> &entries)
{
    if (wholeMarket)
        return "A";
    // The count comes first, then each code: entries "1234 - X" and "5678" give "2,1234,5678". An
    // empty list gives "0", and the whole market gives "A" whatever the entries.
    std::string v = std::to_string(entries.size());
    for (const std::string &e : entries)
        v += "," + EntryCode(e);
    return v;
}

std::string GroupNameFault(const std::string &name)
{
    for (size_t i = 0; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        // A lead byte at the very end has no second byte and is checked as a single byte.
        if (isBig5LeadByte(c) && i + 1 < name.size()) {
            ++i; // its second byte may be "[" or "]" and is no separator
            continue;
        }
        if (c == '\r' || c == '\n')
            return big5("組合名稱不可包含換行字元！");
        std::string shown;
        if (c == '=' || c == '[' || c == ']' || c == ';') {
            shown = std::string(1, char(c));
        } else if (c < 0x20 || c == 0x7F) {
            char buf[16];
            std::snprintf(buf, sizeof buf, "0x%02X", unsigned(c));
            shown = buf;
        }
        if (!shown.empty())
            return big5("組合名稱不可包含字元「") + shown + big5("」！");
    }
    return std::string();
}

std::string WholeMarketName()
{
    return big5("全市場");
}

std::string SuspendedListName()
{
    return big5("暫停交易對象名單");
}

std::string AssignedQuoteName()
{
    return big5("指定報價");
}

std::string RocDateTime(const QDateTime &t)
{
    const QDate d = t.date();
    const QTime h = t.time();
    char buf[64];
    // The year less 1911 without padding, then zero-padded month, day and 24-hour time.
    std::snprintf(buf, sizeof buf, "%d/%02d/%02d %02d:%02d:%02d", d.year() - 1911, d.month(),
                  d.day(), h.hour(), h.minute(), h.second());
    return buf;
}

const GroupTabTexts &groupTabTexts(GroupKind kind)
{
    // Each table is filled by position, so its values must follow the member order of
    // GroupTabTexts.
    static const GroupTabTexts quote = {
        GroupKind::Quote,
        "_QUOTATION_BROKER",
        "查詢組合資料中...",
        nullptr,
        nullptr,
        nullptr,
        "組合〔全市場〕不可修改!",
        "請先選擇報價組合再進行修改",
        "請先選擇報價組合再進行刪除",
        "確定刪除報價組合[",
        "刪除報價組合資料...",
        "請選交易券商！",
        "連接 VQR GateWay 中...",
        "申報報價組合資料中...",
        "交易商群組設定-報價組合",
        true,
        true,
        300,
        "報價組合之券商不可超過300個！",
        false,
        true,
        false,
        false,
        false,
        40,
        false,
        {"加入目前券商", "全部加入", "移除目前券商", "全部移除"},
    };
    static const GroupTabTexts inquiry = {
        GroupKind::Inquiry,
        "_INQUIRY_BROKER",
        "查詢詢價組合資料中...",
        "新增詢價組合資料中...",
        "修改詢價組合資料中...",
        "取消成功...",
        "組合:[全市場]不可修改!",
        "請先選擇詢價組合再進行修改",
        "請先選擇詢價組合再進行刪除",
        "確定刪除詢價組合[",
        "刪除詢價組合資料...",
        "請選交易券商！",
        "連接 VQR GateWay 中...",
        "申報詢價組合資料中...",
        "交易商群組設定-詢價組合",
        true,
        false,
        6,
        "詢價組合之交易商不可超過6個！",
        true,
        false,
        false,
        true,
        true,
        40,
        false,
        {"下一筆", "", "上一筆", "第一筆"},
    };
    static const GroupTabTexts noInquiry = {
        GroupKind::NoInquiry,
        "_NO_INQUIRY_BROKER",
        "查詢不接受詢價組合資料中...",
        "新增組合資料中...",
        "修改組合資料中...",
        "取消成功...",
        "組合:[全市場]不可修改!",
        "請先選擇不接受詢價組合再進行修改",
        "請先選擇不接受詢價組合再進行刪除",
        "確定刪除組合[",
        "刪除組合資料...",
        "請選擇交易商！",
        "連接 GateWay 中...",
        "申報不接受詢價組合資料中...",
        "交易商群組設定-不接受詢價組合",
        false,
        false,
        0,
        nullptr,
        false,
        true,
        true,
        true,
        true,
        30,
        true,
        {"下一筆", "", "上一筆", "第一筆"},
    };
    // Quote breaks out to the return below, which also serves any value outside the three kinds.
    switch (kind) {
    case GroupKind::Inquiry:
        return inquiry;
    case GroupKind::NoInquiry:
        return noInquiry;
    case GroupKind::Quote:
        break;
    }
    return quote;
}

} // namespace korz
