/*
 * Turns the bond file "035" into what the bond query window shows and prints. A query sends a file
 * request and starts the reply timer. A "0115" reply asks for the download. A "0122" error, a bad
 * download status or the timer stops the wait with an error box. A good download status reads the
 * file's first line through FillBondView into view_, and then acknowledges the download. Every
 * state change is reported through the changed hook.
 */
#include "admin/engine/BondQueryEngine.h"

#include "admin/engine/FileQueryRecords.h"
#include "core/objects/TplixAP.h"
#include "core/products/TOpt.h"
#include "core/session/FileRequests.h"
#include "core/text/CommandCodes.h"
#include "core/text/CoreText.h"
#include "core/text/FileDoneText.h"
#include "core/text/TextHelpers.h"
#include "platform/AppLog.h"
#include "platform/Big5Text.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"

#include <cmath>
#include <cstdio>

namespace korz
{
namespace
{

// The file code of every request here, also used to look up the download path.
const char *const kBondCode = "035";
// Each payment entry after the count: an 8-digit date, one kind byte and a 10-byte amount.
const int kPaymentWidth = 19;

// Fields of the bond file's line (positions from 1).
struct Pos {
    int pos, width;
};
// Positions count from 1, and each field starts where the one before ends: kID 1+7 gives kDomestic
// at 8. kCount covers 291 to 293, so payments start at 294.
const Pos kID{1, 7}, kDomestic{8, 1}, kType{9, 2}, kShort{11, 16}, kFull{27, 48}, kCurrency{75, 3},
    kIssue{78, 8}, kMaturity{86, 8}, kTrade{94, 8}, kForm{102, 1}, kCoupon{103, 1}, kFixed{104, 1},
    kSimple{105, 1}, kTax{106, 1}, kTaxRate{107, 6}, kCouponRate{113, 7}, kDenominations{120, 30},
    kTerm{150, 6}, kRedemption{156, 40}, kCouponFreq{196, 3}, kCompoundFreq{199, 3},
    kIssueAmount{202, 12}, kRating{214, 10}, kRatingDate{224, 8}, kRemarks{232, 40},
    kAuctionRate{272, 7}, kAuctionPrice{279, 8}, kBank{287, 1}, kPut{288, 1}, kBenchmark{289, 1},
    kWhenIssued{290, 1}, kCount{291, 3};

std::string printf1(const char *format, double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

// "#,##0": the whole number with thousands separators.
std::string groupedNumber(double v)
{
    // For example, -1234567.6 rounds to -1234568. Its digits "1234568" get a comma before index 1
    // (six digits remain) and before index 4 (three remain), which gives "-1,234,568".
    const long long n = std::llround(v);
    std::string digits = std::to_string(n < 0 ? -n : n);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return (n < 0 ? "-" : "") + out;
}

// Padded on the right with blanks to width bytes; a longer text is kept
// whole and followed by one blank, so no value is cut off on paper.
std::string padTo(const std::string &s, size_t width)
{
    // For example, "ab" at width 4 becomes "ab  ", and "abcdef" at width 4 becomes "abcdef ".
    return s.size() < width ? s + std::string(width - s.size(), ' ') : s + " ";
}

// Holds a reference to the line, so the line must outlive the reader. In FillBondView it is the
// caller's argument.
class LineReader
{
  public:
    explicit LineReader(const std::string &line) : line_(line) {}
    // The field's last byte, pos+width-1 counted from 1, must lie within the line. kCount {291,3}
    // needs at least 293 bytes.
    bool has(Pos p) const { return int(line_.size()) >= p.pos + p.width - 1; }
    bool text(Pos p, std::string &out) const
    {
        if (!has(p))
            return false;
        out = line_.substr(size_t(p.pos - 1), size_t(p.width));
        return true;
    }
    // False both when the line is too short and when the trimmed text is no decimal.
    bool number(Pos p, double &out) const
    {
        std::string t;
        return text(p, t) && parseDecimalText(trimText(t), out);
    }

  private:
    const std::string &line_;
};

// "1" gives the first text and "2" the second. Anything else, blank included, gives an empty
// label.
std::string pick(const std::string &v, const char *one, const char *two)
{
    return v == "1" ? big5(one) : v == "2" ? big5(two) : std::string();
}

} // namespace

std::string BondTypeText(const std::vector<std::string> &typeLines, const std::string &code)
{
    // Lines shorter than two characters are skipped, and the first match wins.
    for (const std::string &line : typeLines)
        if (line.size() >= 2 && line.compare(0, 2, code) == 0)
            return line.substr(2);
    return std::string();
}

std::string DenominationText(const std::string &fields)
{
    std::string out;
    // Reads at most six whole five-byte fields; a partial trailing field is ignored. Zeros and
    // non-numbers (read as 0 by intOrDefault) are dropped. "  100  500    0" gives "100 ， 500萬元",
    // and all zeros give just "萬元".
    for (size_t i = 0; i + 5 <= fields.size() && i < 30; i += 5) {
        const int v = intOrDefault(trimText(fields.substr(i, 5)), 0);
        if (v == 0)
            continue;
        if (!out.empty())
            out += big5(" ， ");
        out += std::to_string(v);
    }
    return out + big5("萬元");
}

bool FillBondView(const std::string &line, const std::vector<std::string> *typeLines,
                  BondView &view)
{
    const LineReader r(line);
    LabelTexts &l = view.labels;
    std::string t, date;
    double v = 0;
    // The label is set only when the date converts; a false return ends the fill.
    auto rocDate = [&](Pos p, const char *label) {
        if (!r.text(p, t) || !RocDateText(t, date))
            return false;
        l.set(label, date);
        return true;
    };
    // A present field is always accepted: only the exact on byte checks the box, and any other
    // byte unchecks it.
    auto flag = [&](Pos p, const char *name, const char *on) {
        if (!r.text(p, t))
            return false;
        view.checks[name] = t == on;
        return true;
    };

    if (!r.text(kID, t))
        return false;
    l.set("xlBond_ID", trimText(t));
    if (!r.text(kDomestic, t))
        return false;
    l.set("xlDem_For", pick(t, "國內債券", "國外債券"));
    // Without the type list the fill stops here, with the ID and domestic labels already set.
    if (!r.text(kType, t) || !typeLines)
        return false;
    l.set("xlBondType", BondTypeText(*typeLines, t));
    if (!r.text(kShort, t))
        return false;
    l.set("xlShort_Name", trimText(t));
    if (!r.text(kFull, t))
        return false;
    l.set("xlFull_Name", trimText(t));
    if (!r.text(kCurrency, t))
        return false;
    l.set("xlDollarType", t);
    if (!rocDate(kIssue, "xlIssueYear") || !rocDate(kMaturity, "xlMatYear") ||
        !rocDate(kTrade, "xlTradeYear"))
        return false;
    if (!r.text(kForm, t))
        return false;
    // "1" and "2" pick one of the two radio buttons; any other byte leaves both unchecked.
    view.checks["rdoRig"] = t == "1";
    view.checks["rdoReal"] = t == "2";
    if (!r.text(kCoupon, t))
        return false;
    l.set("xlCoupon_Bearing", pick(t, "息票", "零息票"));
    if (!r.text(kFixed, t))
        return false;
    l.set("xlFixed_Float", pick(t, "固定利率", "浮動利率"));
    if (!r.text(kSimple, t))
        return false;
    l.set("xlSimple_Compound", pick(t, "單利", "複利"));
    if (!flag(kTax, "chkTax_Status", "2"))
        return false;
    if (!r.number(kTaxRate, v))
        return false;
    l.set("xlTax_Rate", printf1("%.3f", v));
    if (!r.number(kCouponRate, v))
        return false;
    // A negative coupon rate is shown as "N/A" instead of a number.
    l.set("xlCoupon_Rate", v < 0 ? std::string("N/A") : printf1("%.4f", v));
    if (!r.text(kDenominations, t))
        return false;
    l.set("xlDenomination", DenominationText(t));
    if (!r.number(kTerm, v))
        return false;
    l.set("xlMaturity_Term", printf1("%.2f", v) + big5("年"));
    if (!r.text(kRedemption, t))
        return false;
    l.set("xlRedemption_Note", trimText(t));
    if (!r.text(kCouponFreq, t))
        return false;
    // A coupon frequency that is no number shows "0". The compound frequency below must parse, or
    // the fill fails.
    l.set("xlCoupon_Freq", std::to_string(intOrDefault(trimText(t), 0)));
    long long whole = 0;
    if (!r.text(kCompoundFreq, t) || !parseIntText(trimText(t), whole))
        return false;
    l.set("xlCompound_Freq", std::to_string(whole));
    if (!r.number(kIssueAmount, v))
        return false;
    l.set("xlIssue_Amount", groupedNumber(v) + big5("元"));
    if (!r.text(kRating, t))
        return false;
    l.set("xlCreadit_Rank", trimText(t));
    if (!rocDate(kRatingDate, "xlRankYear"))
        return false;
    if (!r.text(kRemarks, t))
        return false;
    l.set("xlBond_Note", trimText(t));
    if (!r.number(kAuctionRate, v))
        return false;
    l.set("xlAuction_Rate", printf1("%.4f", v));
    if (!r.number(kAuctionPrice, v))
        return false;
    l.set("xlAuction_Price", printf1("%.4f", v));
    if (!flag(kBank, "chkBank", "Y") || !flag(kPut, "chksellBond", "Y") ||
        !flag(kBenchmark, "chkBenchmark_Issue", "Y") || !flag(kWhenIssued, "chkWtype", "Y"))
        return false;

    // Cleared and marked drawn before the count is checked, so a bad count leaves a drawn, empty
    // grid.
    view.payments.clear();
    view.gridDrawn = true;
    if (!r.text(kCount, t) || !IsAllDigits(t))
        return false;
    const int n = std::stoi(t);
    for (int i = 0; i < n; ++i) {
        // Entry i starts at 294 + 19i: the first at 294, the second at 313.
        const int pos = kCount.pos + kCount.width + i * kPaymentWidth;
        std::string entry;
        if (!r.text(Pos{pos, kPaymentWidth}, entry))
            return false;
        const std::string ymd = entry.substr(0, 8);
        // The first four digits minus 1911 give the shown year (2000 shows as 89). Month and day
        // keep their leading zeros.
        if (!IsAllDigits(ymd))
            return false;
        double amount = 0;
        // An unreadable amount prints as 0.0000 instead of failing the fill; only a non-digit date
        // fails it.
        if (!parseDecimalText(trimText(entry.substr(9, 10)), amount))
            amount = 0;
        // 'I' is shown as interest and 'P' as principal; any other byte leaves the kind blank.
        const char kind = entry[8];
        view.payments.push_back({std::to_string(i + 1),
                                 std::to_string(std::stoi(ymd.substr(0, 4)) - 1911) + big5("年") +
                                     ymd.substr(4, 2) + big5("月") + ymd.substr(6, 2) + big5("日"),
                                 kind == 'I'   ? big5("利息")
                                 : kind == 'P' ? big5("本金")
                                               : std::string(),
                                 printf1("%.4f", amount)});
    }
    return true;
}

std::vector<std::string> BondPrintLines(const BondView &view, const std::string &today)
{
    const LabelTexts &l = view.labels;
    // Pads the left column to 42 bytes so the right-hand label lines up. A longer left text pushes
    // it out by one blank.
    auto L = [](const std::string &s) { return padTo(s, 42); };
    auto b = [](const char *utf8) { return big5(utf8); };
    // A check missing from the map prints "[No]".
    auto yes = [&](const char *name) { return std::string(view.checked(name) ? "[Yes]" : "[No]"); };
    const std::string dashes80(80, '-'), dashes50(50, '-'), equals95(95, '=');
    std::vector<std::string> p = {
        std::string(40, ' ') + b("債券資料"),
        "",
        "",
        std::string(75, ' ') + b("列表日期：") + today,
        "",
        equals95,
        b("〔基本資料〕"),
        "",
        L(b("債券代號：") + l["xlBond_ID"]) + b("債券幣別：") + l["xlDollarType"],
        L(b("債券類別：") + l["xlBondType"]) + b("債券國別：") + l["xlDem_For"],
        L(b("債券名稱：") + l["xlFull_Name"]) + b("發行日期：") + l["xlIssueYear"],
        L(b("債券簡稱：") + l["xlShort_Name"]) + b("開始交易日期：") + l["xlTradeYear"],
        std::string(42, ' ') + b("到期日：") + l["xlMatYear"],
        std::string(42, ' ') + b("償還期限：") + l["xlMaturity_Term"],
        L(b("發行總額：") + l["xlIssue_Amount"]),
        b("還本條件敘述：") + l["xlRedemption_Note"],
        b("票面面額：") + l["xlDenomination"],
        view.checked("rdoRig") ? b("登錄債") : b("實體債"),
        padTo(b("免稅債券：") + yes("chkTax_Status"), 18) +
            padTo(b("指標債券：") + yes("chkBenchmark_Issue"), 26),
        padTo(b("銀行擔保：") + yes("chkBank"), 18) +
            padTo(b("發行前交易債券：") + yes("chkWtype"), 26),
        dashes80,
        "",
        b("〔進階資料〕"),
        "",
        b("信用評等：") + l["xlCreadit_Rank"],
        L(b("評等日期：") + l["xlRankYear"]),
        L(b("息票別：") + l["xlCoupon_Bearing"]) + b("每年付息次數：") + l["xlCoupon_Freq"],
        L(b("利率型態：") + l["xlFixed_Float"]) + b("每年複息次數：") + l["xlCompound_Freq"],
        L(b("利率別：") + l["xlSimple_Compound"]) + b("交易稅率：") + l["xlTax_Rate"],
        L(b("票載利率：") + l["xlCoupon_Rate"]) + b("標售利率：") + l["xlAuction_Rate"],
        b("備註：") + l["xlBond_Note"],
        b("標售價格：") + l["xlAuction_Price"],
        dashes80,
        "",
        b("〔付息還本〕單位︰萬元"),
        "",
        padTo(b("日期"), 20) + padTo(b("利息/本金"), 12) + padTo(b("金額"), 14),
        dashes50,
    };
    for (const BondPayment &row : view.payments)
        p.push_back(padTo(row.date, 20) + padTo(row.kind, 12) + padTo(row.amount, 14));
    p.insert(p.end(), {dashes50, "", equals95});
    return p;
}

// commands_ is declared last, so it is built after frame_ and can use it.
BondQueryEngine::BondQueryEngine(DeskFrame &frame, BondQueryHooks hooks, int timeOutSeconds)
    : frame_(frame), hooks_(std::move(hooks)), timer_(timeOutSeconds * 1000)
{
    timer_.setOnExpired([this] { TimerTimer(); });
    commands_.set(cmTCPData, [this](const std::string &rec) { ProcessRecord(rec); });
    commands_.set(cmFileDone, [this](const std::string &text) { FileDone(text); });
}

std::vector<std::string> BondQueryEngine::BondItems()
{
    return OptObj ? OptObj->ProductCodes : std::vector<std::string>();
}

void BondQueryEngine::changed()
{
    if (hooks_.changed)
        hooks_.changed();
}

// Resetting the whole view also clears gridDrawn, so the grid goes back to one empty row.
void BondQueryEngine::clearDisplay()
{
    view_ = BondView();
}

void BondQueryEngine::enableInputs(bool print)
{
    inputs_ = true;
    print_ = print;
}

void BondQueryEngine::btnQueryClick(const std::string &comboText)
{
    const std::string id = trimText(comboText);
    // Blank text sends nothing. A record that cannot be built or sent also leaves display, timer
    // and inputs untouched.
    if (id.empty())
        return;
    const std::string rec =
        FileRequestRecord(frame_.FormID(), kBondCode, id, "0000", Clock::hhmmss());
    if (rec.empty() || !frame_.SendChildTCPData(rec))
        return;
    // Only after a successful send is the old bond cleared, the wait started and the inputs and
    // print disabled.
    clearDisplay();
    timer_.start();
    inputs_ = false;
    print_ = false;
    changed();
}

void BondQueryEngine::ProcessRecord(const std::string &rec)
{
    if (int(rec.size()) < kHeaderLength) {
        appLog(big5("債券資料回覆長度不足[") + std::to_string(rec.size()) + "] " + rec, 1);
        return;
    }
    const std::string code = GetFunCode(rec);
    // A successful download request keeps the timer running until FileDone. A failed one ends the
    // wait with inputs on and print off.
    if (code == "0115") {
        // The whole exchange runs within the one reply limit.
        const FileQueryCode *c = findFileQueryCode(kBondCode, FileWindow::BondQuery);
        if (!RequestDownload(frame_.FormID(), kBondCode, c ? downloadPath(*c) : std::string(),
                             " ")) {
            timer_.stop();
            enableInputs(false);
            changed();
        }
        return;
    }
    if (code != "0122")
        return;
    const std::string err = midField(rec, HeaderField::ErrorCode);
    // A "0122" reply with "0000" changes nothing; the wait goes on. Any code other than "0115" and
    // "0122" is ignored.
    if (err == "0000")
        return;
    timer_.stop();
    enableInputs(false);
    changed();
    // Without plixAP, the box shows the function code and the error code joined.
    const std::string text = plixAP ? plixAP->GetErrMsg("0122", err) : "0122" + err;
    MessageBox(MsgKind::Error,
               QString::fromUtf8(caption()) + QString::fromUtf8("錯誤:") + "\r" + fromBig5(text));
}

void BondQueryEngine::FileDone(const std::string &text)
{
    const std::string status = FileDoneText::Parse(text).Status;
    long long n = -1;
    // The status must be exactly four characters that parse as a number, else it counts as -1 and
    // is shown as unknown. For example, "0002" gives n=2 and the second reason.
    if (status.size() != 4 || !parseIntText(status, n))
        n = -1;
    if (n != 0) {
        static const char *const reasons[] = {"File Code 不正確", "檔案不存在", "檔案無資料",
                                              "檔案非下載屬性"};
        const char *reason = n >= 1 && n <= 4 ? reasons[n - 1] : "不明錯誤訊息";
        timer_.stop();
        enableInputs(false);
        changed();
        MessageBox(MsgKind::Error, QString::fromUtf8(caption()) +
                                       QString::fromUtf8("：下載檔案錯誤[") + fromBig5(status) +
                                       "]" + QString::fromUtf8(reason));
        return;
    }
    appLog(big5("收到下載檔案通知->") + text, 0);
    // The download is acknowledged even when drawing the file failed.
    drawFile();
    const std::string rec = DownloadDoneRecord(frame_.FormID(), kBondCode, Clock::hhmmss());
    if (!rec.empty())
        frame_.SendChildTCPData(rec);
}

void BondQueryEngine::drawFile()
{
    // The wait ends and the inputs come back before the file is read, whatever the result.
    timer_.stop();
    enableInputs(false);
    const FileQueryCode *c = findFileQueryCode(kBondCode, FileWindow::BondQuery);
    const std::string line = ReadFirstLine(c ? downloadPath(*c) : std::string());
    std::vector<std::string> types;
    // If the type list cannot be read, a null pointer is passed and FillBondView fails at the type
    // field.
    const bool typesRead = plixAP && readTextLines(plixAP->GetSystemDataDir() + "bondtype", types);
    const bool ok = !line.empty() && FillBondView(line, typesRead ? &types : nullptr, view_);
    // Print is enabled only for a full fill. A partial fill stays on screen but cannot be printed.
    print_ = ok;
    changed();
    if (!ok)
        MessageBox(MsgKind::Error,
                   QString::fromUtf8(caption()) + "\r\r" + QString::fromUtf8("查詢資料揭示異常！"));
}

std::vector<std::string> BondQueryEngine::printLines() const
{
    return BondPrintLines(view_, Clock::today().toString("yyyy/MM/dd").toStdString());
}

// A time-out re-enables the inputs and leaves print off. The display was already cleared by the
// query.
void BondQueryEngine::TimerTimer()
{
    timer_.stop();
    inputs_ = true;
    print_ = false;
    changed();
    MessageBox(MsgKind::Error, QString::fromStdString(NoReplyBoxText(caption())));
}

} // namespace korz
