/*
 * Holds the quota window's two pages as data, along with the amount conversions both share.
 * traderProfile and dealerProfile each fill a QuotaPageProfile, built once by TraderQuotaPage and
 * DealerQuotaPage, with function pointers for the print heading and for each printed row's lead.
 * Amounts go from file digits to shown tenths of 億元 through FormatQuota, and from typed text back
 * to twelve digits through CellQuotaUnits and QuotaDigits. quotaQueueEntry looks download entries
 * up in a fixed table.
 */
#include "admin/engine/QuotaPageProfile.h"

#include "core/text/CoreText.h"
#include "core/text/TextHelpers.h"
#include "platform/Big5Text.h"

#include <algorithm>
#include <cmath>

namespace korz
{
namespace
{

std::string blanks(size_t n)
{
    return std::string(n, ' ');
}

// Tenths of 億元, rounded half away from zero, as "##0.0".
std::string tenthsText(long long units)
{
    // The magnitude is taken as unsigned so even the most negative long long negates without
    // overflow.
    const bool negative = units < 0;
    const unsigned long long u = negative ? 0ull - static_cast<unsigned long long>(units)
                                          : static_cast<unsigned long long>(units);
    // 1000 units are one tenth and +500 rounds half up: 52500 gives 53 tenths, "5.3"; -15500 gives
    // "-1.6"; 400 gives "0.0".
    const unsigned long long tenths = (u + 500) / 1000;
    return (negative ? "-" : "") + std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

std::vector<std::string> traderHeading(const std::string &dealerName, const std::string &userName,
                                       const std::string &today)
{
    // Six lines, as many as the header says the print opens with; the last is the 170-byte rule.
    return {
        blanks(73) + big5("交易員交易額度設定與餘額"),
        blanks(120),
        blanks(105) + quotaPadRight(big5("交易商: ") + trimText(dealerName), 15) + " " +
            big5("  交易員: ") + userName + " " + big5("列表日期:") + today,
        blanks(14) + big5("遠期利率") + blanks(10) + big5("債券遠期") + blanks(10) +
            big5("債券選擇權") + blanks(8) + big5(" 利率交換"),
        blanks(14) + big5("額度(餘額)") + blanks(8) + big5("額度(餘額)") + blanks(8) +
            big5("額度(餘額)") + blanks(9) + big5("1Y額度(餘額)") + blanks(6) +
            "       2Y        " + "       3Y        " + "        4Y        " +
            "        5Y        " + "        5Y+       ",
        std::string(170, '='),
    };
}

std::vector<std::string> dealerHeading(const std::string &dealerName, const std::string &userName,
                                       const std::string &today)
{
    return {
        blanks(75) + big5("交易券商額度設定與餘額"),
        blanks(120),
        blanks(105) + quotaPadRight(big5("交易商: ") + dealerName, 25) + " " + big5("交易員: ") +
            userName + " " + big5("列表日期:") + today,
        blanks(23) + big5("遠期利率  ") + blanks(7) + big5("債券遠期  ") + blanks(5) +
            big5("債券選擇權") + blanks(8) + big5(" 利率交換"),
        blanks(23) + big5("額度(餘額)") + blanks(7) + big5("額度(餘額)") + blanks(5) +
            big5("額度(餘額)") + blanks(9) + big5("1Y額度(餘額)") + blanks(9) + "2Y        " +
            blanks(8) + "3Y        " + blanks(8) + "4Y        " + blanks(8) + "5Y        " +
            blanks(8) + "5Y+       ",
        std::string(170, '='),
    };
}

// A missing column reads empty, so a short cell list prints blanks instead of failing.
std::string cellOf(const std::vector<std::string> &cells, size_t col)
{
    return col < cells.size() ? cells[col] : std::string();
}

void traderLead(const std::vector<std::string> &cells, std::string &first, std::string &second)
{
    // Column 0 in 5 bytes and column 1 in 8 on the first line; the second starts with column 2 in
    // 13 bytes and the quotas follow it.
    first = quotaPadRight(cellOf(cells, 0), 5) + quotaPadRight(cellOf(cells, 1), 8);
    second = quotaPadRight(cellOf(cells, 2), 13);
}

// Column 0 as "%-20s": the code and its blank, then the name in the next 15
// bytes (cut where a character ends, so no half character reaches paper).
void dealerLead(const std::vector<std::string> &cells, std::string &first, std::string &second)
{
    const std::string all = quotaPadRight(cellOf(cells, 0), 20);
    first = all.substr(0, 5);
    second = fitBig5(all.substr(5), 15);
}

// Each quota adds its title and an empty one for its remainder: 3 lead titles plus 18 give the
// trader page's 21 columns, and 1 plus 18 give the dealer page's 19.
std::vector<std::string> pairTitles(std::vector<std::string> row)
{
    for (const char *t : {"FRA(餘)", "BF(餘)", "BO(餘)", "1Y(餘)", "2Y(餘)", "3Y(餘)", "4Y(餘)",
                          "5Y(餘)", "5Y以上(餘)"}) {
        row.push_back(t);
        row.push_back("");
    }
    return row;
}

std::vector<int> quotaColumns(int firstCol)
{
    // From firstCol 3 this gives 3, 5, …, 19, the quota columns only.
    std::vector<int> out;
    for (int i = 0; i < kQuotaCount; ++i)
        out.push_back(firstCol + 2 * i);
    return out;
}

QuotaPageProfile traderProfile()
{
    QuotaPageProfile p{};
    p.caption = "交易員額度";
    // Quotas start right after the 27-byte mark: quota i at byte 28 + 24 i, its remainder 12 bytes
    // later; the key, bytes 5 to 9, lies inside the mark.
    p.lineLength = 246;
    p.markLength = 27;
    p.key = {"TraderNumber", 5, 5};
    p.firstQuotaPos = 28;
    p.firstQuotaCol = 3;
    p.columnCount = 21;
    p.shownFields = {{"DealerCode", 1, 4}, {"TraderID", 10, 8}, {"TraderName", 18, 10}};
    p.codeWithDealerName = false;
    p.importKeys = {{"DealerCode", 1, 4}, {"TraderID", 10, 8}};
    p.importByPrefix = false;
    p.downloadEntry = 1;
    p.resultEntry = 5;
    p.uploadCode = "020";
    p.resultFunCode = "9001";
    p.integerDigits = 6;
    p.maxValue = 999999.9;
    p.emptyRefused = true;
    p.editShowsPending = true;
    p.lockedWhileBusy = false;
    p.returnsToLastEdit = false;
    p.feedsUserQuota = true;
    p.titles[0] = {"", "", "", "遠期利率", "", "債券遠期", "", "債券選擇權", "", "利率交換"};
    // Padded with empty titles to columnCount.
    p.titles[0].resize(21);
    p.titles[1] = pairTitles({"券商代號", "帳號", "姓名"});
    // "利率交換" spans every IRS column, the last quota's remainder included.
    p.titleMerges = {{3, 4}, {5, 6}, {7, 8}, {9, 20}};
    p.rightAligned = quotaColumns(3);
    p.widenFrom = 6;
    p.widenTo = 17;
    p.leaveRefused = "請先完成交易員額度修改！\r\n才能切換到券商額度頁";
    p.importDone = "交易員額度設定檔匯入完成";
    p.resultHeader = "交易員額度設定錯誤資料:\r\n";
    p.resultLabel = "交易員：";
    p.resultField = {"TraderName", 18, 10};
    p.resultEnding = "";
    p.printHeading = traderHeading;
    p.printLead = traderLead;
    return p;
}

QuotaPageProfile dealerProfile()
{
    QuotaPageProfile p{};
    p.caption = "交易商額度";
    p.lineLength = 223;
    // The mark is only the dealer code; quotas start at byte 5.
    p.markLength = 4;
    p.key = {"DealerCode", 1, 4};
    p.firstQuotaPos = 5;
    p.firstQuotaCol = 1;
    p.columnCount = 19;
    p.shownFields = {{"DealerCode", 1, 4}};
    // Column 0 then holds code and name, hence importByPrefix below.
    p.codeWithDealerName = true;
    p.importKeys = {{"DealerCode", 1, 4}};
    p.importByPrefix = true;
    p.downloadEntry = 0;
    p.resultEntry = 4;
    p.uploadCode = "023";
    p.resultFunCode = "9002";
    // Eight integer digits: 99,999,999.9 億元 is the most that twelve digits
    // of 10 000 yuan hold.
    p.integerDigits = 8;
    p.maxValue = 99999999.9;
    p.emptyRefused = false;
    p.editShowsPending = false;
    p.lockedWhileBusy = true;
    p.returnsToLastEdit = true;
    p.feedsUserQuota = false;
    p.titles[0] = {"", "遠期利率", "", "債券遠期", "", "債券選擇權", "", "利率交換IRS"};
    p.titles[0].resize(19);
    p.titles[1] = pairTitles({"交易對象"});
    p.titleMerges = {{1, 2}, {3, 4}, {5, 6}, {7, 18}};
    p.rightAligned = quotaColumns(1);
    p.widenFrom = 4;
    p.widenTo = 15;
    p.leaveRefused = "請先完成券商額度修改！\r\n才能切換到交易員額度頁";
    p.importDone = "證券商額度設定檔匯入完成";
    p.resultHeader = "券商交易額度設定錯誤:\r\n";
    p.resultLabel = " 券商：";
    p.resultField = {"DealerCode", 1, 4};
    p.resultEnding = " 請於修正資料後，重新上傳申報！\r\n或使用查詢恢復原資料";
    p.printHeading = dealerHeading;
    p.printLead = dealerLead;
    return p;
}

} // namespace

// The result is whole units of 10 000 yuan.
bool QuotaUnits(const std::string &amount, long long &units)
{
    return parseIntText(amount, units);
}

std::string FormatQuota(const std::string &amount)
{
    long long units = 0;
    // Text that is no whole number shows as it stands, trimmed.
    if (!QuotaUnits(amount, units))
        return trimText(amount);
    // Exactly zero shows "0", not "0.0".
    return units == 0 ? std::string("0") : tenthsText(units);
}

bool CellQuotaUnits(const std::string &cell, long long &units)
{
    std::string text = cell;
    // "1,234.5" reads 1234.5 and gives 12345000 units.
    text.erase(std::remove(text.begin(), text.end(), ','), text.end());
    if (isBlankText(text)) {
        units = 0;
        return true;
    }
    double value = 0;
    // Values above 1e14 are refused before scaling, keeping value × 10 000 inside long long for
    // llround.
    if (!parseDecimalText(text, value) || !std::isfinite(value) || std::fabs(value) > 1e14)
        return false;
    // Rounds to the nearest unit: "7.46" gives 74600.
    units = std::llround(value * 10000.0);
    return true;
}

std::string QuotaDigits(long long units)
{
    // A range check, not a cut: 999999999999 is the largest twelve-digit value.
    if (units < 0 || units > 999999999999LL)
        return std::string();
    // 75000 gives "000000075000".
    return PadLeft(std::to_string(units), kQuotaWidth, '0');
}

std::string QuotaFileValue(const std::string &cell)
{
    long long units = 0;
    // Empty both for a text that is no number and for units QuotaDigits refuses.
    return CellQuotaUnits(cell, units) ? QuotaDigits(units) : std::string();
}

bool IsQuotaField(const std::string &field)
{
    // Exactly twelve digit characters; blanks and signs fail.
    return field.size() == size_t(kQuotaWidth) && IsAllDigits(field);
}

int QuotaPageProfile::quotaOfCol(int col) const
{
    // With firstQuotaCol 3: column 3 gives 0, column 4 (a remainder) gives -1, column 19 gives 8,
    // and column 21 gives -1 because 9 is not below kQuotaCount.
    const int d = col - firstQuotaCol;
    return d >= 0 && d % 2 == 0 && d / 2 < kQuotaCount ? d / 2 : -1;
}

const QuotaPageProfile &TraderQuotaPage()
{
    // Built on first call and shared; QuotaPage keeps a reference to it.
    static const QuotaPageProfile p = traderProfile();
    return p;
}

const QuotaPageProfile &DealerQuotaPage()
{
    static const QuotaPageProfile p = dealerProfile();
    return p;
}

const QuotaQueueEntry *quotaQueueEntry(int entry)
{
    // Entries 0 and 1 match the profiles' downloadEntry values, 4 and 5 their resultEntry values.
    static const QuotaQueueEntry entries[] = {
        {0, "025", "交易商額度檔", "準備接收 券商額度檔"},
        {1, "022", "交易員額度檔", "準備接收 交易員額度檔"},
        {4, "024", "券商結果檔", "準備接收 券商結果檔"},
        {5, "021", "交易員結果檔", "準備接收 交易員結果檔"},
    };
    for (const QuotaQueueEntry &e : entries)
        if (e.entry == entry)
            return &e;
    return nullptr;
}

std::string quotaPadRight(const std::string &s, size_t width)
{
    // Widths count bytes, so a Big5 character takes two.
    return s.size() < width ? s + blanks(width - s.size()) : s;
}

std::string quotaPadLeft(const std::string &s, size_t width)
{
    return s.size() < width ? blanks(width - s.size()) + s : s;
}

} // namespace korz
