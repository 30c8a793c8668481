/*
 * Keeps the quote ranges of four products in two sets. The company's ranges for each firm come
 * from the host's "0410" list and are changed by a manager with a "0408" record. The user's
 * personal ranges are held in each product's QuoteRange and written to Group.ini. Open loads the
 * personal values and queries the list; edits mark fields, and entering or leaving a field or
 * closing the window sends or writes them. Two tick timers put progress and time-out text in
 * status_, and every change calls the changed hook.
 */
#include "admin/engine/BpRangeEngine.h"

#include "core/objects/TplixAP.h"
#include "core/products/ProductByDigit.h"
#include "core/products/TTradeObj.h"
#include "core/profile/ProfileMark.h"
#include "core/text/CommandCodes.h"
#include "core/text/CoreText.h"
#include "core/text/IniHelpers.h"
#include "core/text/TextHelpers.h"
#include "platform/AppLog.h"
#include "platform/Big5Text.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"

#include <algorithm>

namespace korz
{
namespace
{

// The query gives up on the 31st tick, the set on the 30th.
constexpr int kQueryTicks = 31;
// Tick counts given to start(); each tick shows the current count in the status.
constexpr int kSetTicks = 30;

// INI keys in product order: index p is product ProductByDigit(p+1).
const char *const kPersonalKeys[kRangeProducts] = {"FraBpRange", "IrsBpRange", "ForBpRange",
                                                   "OptBpRange"};

// A company value of the host as the field shows it: its number, -1 for
// anything that is no number.
std::string shownRange(const std::string &value)
{
    // For example, " 05" shows as "5" and "abc" as "-1".
    long long n = 0;
    return parseIntText(trimText(value), n) ? std::to_string(n) : std::string("-1");
}

// A product's range in a host entry, as the box shows it.
std::string hostRange(const std::string &entry, int product)
{
    // An entry is a four-character firm code followed by three characters per product, so product
    // 0 is at offset 4 and product 3 at offset 13.
    return shownRange(entry.substr(size_t(4 + 3 * product), 3));
}

} // namespace

const char *BpRangeEngine::productCaption(int product)
{
    static const char *const captions[kRangeProducts] = {"遠期利率[FRA]", "利率交換[IRS]",
                                                         "債券遠期[FOR]", "債券選擇權[OPT]"};
    return product >= 0 && product < kRangeProducts ? captions[product] : "";
}

const char *BpRangeEngine::unit(int product)
{
    // Product 3 is given in percent and the others in bp.
    return product == 3 ? "%" : "bp";
}

BpRangeEngine::BpRangeEngine(DeskFrame &frame, BpRangeHooks hooks, BpRangeSelf self)
    : frame_(frame), hooks_(std::move(hooks)), self_(std::move(self)),
      companyReadOnly_(!self_.manager)
{
    queryTimer_.setOnTick([this](int count) {
        status_ = big5("查詢資料中...") + std::to_string(count);
        changed();
    });
    queryTimer_.setOnExpired([this] {
        status_ = big5("查詢資料逾時未獲回應，請稍候重新查詢");
        changed();
    });
    setTimer_.setOnTick([this](int count) {
        status_ = big5("送出設定公司報價範圍..") + std::to_string(count);
        changed();
    });
    setTimer_.setOnExpired([this] {
        status_ = big5("設定資料送出逾時未獲回應，請稍候重新設定");
        changed();
    });
    commands_.set(cmTCPData, [this](const std::string &rec) { ProcessRecord(rec); });
}

void BpRangeEngine::changed()
{
    if (hooks_.changed)
        hooks_.changed();
}

void BpRangeEngine::Open()
{
    // A product with no object keeps its earlier text. All personal marks are cleared so freshly
    // loaded values are not written back as edits.
    for (int p = 0; p < kRangeProducts; ++p) {
        if (const TTradeObj *obj = ProductByDigit(p + 1))
            personal_[size_t(p)] = std::to_string(obj->QuoteRange);
        personalMark_[size_t(p)] = false;
    }
    frame_.SendChildTCPData(RangeQueryRecord(frame_.FormID(), Clock::hhmmss()));
    queryTimer_.start(kQueryTicks);
    changed();
}

void BpRangeEngine::StopTimers()
{
    queryTimer_.stop();
    setTimer_.stop();
}

void BpRangeEngine::ProcessRecord(const std::string &rec)
{
    if (int(rec.size()) < kHeaderLength) {
        appLog(big5("報價範圍視窗收到長度不足的資料[") + std::to_string(rec.size()) + "] " + rec,
               1);
        return;
    }
    const std::string fun = GetFunCode(rec);
    if (fun == "0410") {
        rangeList(rec);
    } else if (fun == "0408") {
        setReply(rec);
    } else {
        status_ = big5("收到不明訊息->") + rec;
        changed();
    }
}

void BpRangeEngine::rangeList(const std::string &rec)
{
    const std::string err = midField(rec, HeaderField::ErrorCode);
    // Only a successful reply must reach the full list length. An error reply goes on to reset the
    // list and show the error.
    if (err == "0000" && int(rec.size()) < kRangeListLength) {
        appLog(big5("報價範圍資料長度不足[") + std::to_string(rec.size()) + "] " + rec, 1);
        return;
    }
    firms_.clear();
    status_.clear();
    queryTimer_.stop();
    list_ = RangeListEntries(rec);
    // Sorted, so the firm box lists firms in entry order and the first firm is chosen.
    std::sort(list_.begin(), list_.end());
    for (const std::string &entry : list_) {
        const std::string code = entry.substr(0, 4);
        firms_.push_back(code + " " + (plixAP ? plixAP->GetBrokerName(code) : code));
    }
    firmEnabled_ = !firms_.empty();
    if (firmEnabled_)
        ChooseFirm(firms_.front());
    else
        firmText_.clear();
    companyReadOnly_ = !self_.manager;
    changed();

    // The engine can be gone when a box returns; close is called only while the pointer from
    // life() has not expired.
    const std::weak_ptr<int> alive = life();
    if (err != "0000") {
        MessageBox(MsgKind::Error,
                   QString::fromUtf8("查詢報價範圍錯誤！\r\n") + fromBig5(replyErrorText(rec)));
        if (!alive.expired() && hooks_.close)
            hooks_.close();
        return;
    }
    // Checks company_, which ChooseFirm has just filled for the first firm. A "-1" from shownRange
    // fails here.
    for (const std::string &value : company_) {
        long long n = 0;
        if (!parseIntText(trimText(value), n) || n < 0) {
            MessageBox(MsgKind::Error, QString::fromUtf8("報價範圍錯誤！請查明後再重新開啟"));
            if (!alive.expired() && hooks_.close)
                hooks_.close();
            return;
        }
    }
}

void BpRangeEngine::ChooseFirm(const std::string &boxText)
{
    firmText_ = boxText;
    // The firm code is taken from the start of the box text, as rangeList builds it. An unknown
    // firm leaves the company fields and marks as they were.
    if (const std::string *entry = hostEntry(midText(boxText, 1, 4)))
        for (int p = 0; p < kRangeProducts; ++p) {
            company_[size_t(p)] = hostRange(*entry, p);
            companyMark_[size_t(p)] = false;
        }
    changed();
}

void BpRangeEngine::EditCompany(int product, const std::string &text)
{
    // Fields of a non-manager are read-only, so their edits are dropped.
    if (product < 0 || product >= kRangeProducts || companyReadOnly_)
        return;
    company_[size_t(product)] = text;
    companyMark_[size_t(product)] = true;
    changed();
}

void BpRangeEngine::EditPersonal(int product, const std::string &text)
{
    if (product < 0 || product >= kRangeProducts)
        return;
    personal_[size_t(product)] = text;
    personalMark_[size_t(product)] = true;
    changed();
}

void BpRangeEngine::EnterCompany(int product)
{
    // Entering any company field sends all four ranges, marked or not. Leaving one sends only if
    // that field was edited.
    Q_UNUSED(product);
    btSetClick();
}

void BpRangeEngine::LeaveCompany(int product)
{
    if (product >= 0 && product < kRangeProducts && companyMark_[size_t(product)])
        btSetClick();
}

void BpRangeEngine::EnterPersonal(int product)
{
    Q_UNUSED(product);
    btPerSetClick();
}

void BpRangeEngine::LeavePersonal(int product)
{
    Q_UNUSED(product);
    btPerSetClick();
}

// Stops at the first product RangeFieldNumber rejects and reports its index in bad.
bool BpRangeEngine::companyRanges(std::array<int, kRangeProducts> &out, int &bad) const
{
    for (int p = 0; p < kRangeProducts; ++p)
        if (!RangeFieldNumber(company_[size_t(p)], out[size_t(p)])) {
            bad = p;
            return false;
        }
    return true;
}

bool BpRangeEngine::btSetClick()
{
    if (!self_.manager)
        return false;
    std::array<int, kRangeProducts> ranges{};
    int bad = 0;
    if (!companyRanges(ranges, bad)) {
        // "-1" or anything else that is no range would reach the host as a
        // broken field: it is not sent.
        MessageBox(MsgKind::Error, QString::fromUtf8("公司報價範圍錯誤！") +
                                       QString::fromUtf8(productCaption(bad)) +
                                       QString::fromUtf8("須為0到999的整數，不予送出"));
        return false;
    }
    sendCompany(ranges);
    return true;
}

void BpRangeEngine::sendCompany(const std::array<int, kRangeProducts> &ranges)
{
    // The entry carries the firm code and all four ranges. pending_ keeps it until the "0408"
    // reply.
    const std::string entry = RangeEntry(midText(firmText_, 1, 4), ranges);
    const std::string rec = RangeSetRecord(frame_.FormID(), Clock::hhmmss(), entry);
    // On failure no wait starts and the marks stay, so the change is still unsent.
    if (rec.empty() || !frame_.SendChildTCPData(rec)) {
        appLog(big5("公司報價範圍未能送出[") + firmText_ + "]", 1);
        return;
    }
    pending_ = entry;
    setTimer_.start(kSetTicks);
    status_ = big5("送出設定公司報價範圍..");
    changed();
}

void BpRangeEngine::setReply(const std::string &rec)
{
    // Any "0408" reply ends the wait, successful or not.
    setTimer_.stop();
    if (midField(rec, HeaderField::ErrorCode) != "0000") {
        status_.clear();
        changed();
        MessageBox(MsgKind::Error,
                   QString::fromUtf8("設定報價範圍錯誤！\r\n") + fromBig5(replyErrorText(rec)));
        return;
    }
    status_ = big5("修改公司報價範圍成功");
    companyMark_ = {};
    // The sent entry replaces the held one of the same firm, so later comparisons and ChooseFirm
    // see the new values.
    if (const std::string *held = hostEntry(pending_.substr(0, 4)))
        list_[size_t(held - list_.data())] = pending_;
    changed();
}

void BpRangeEngine::btPerSetClick()
{
    // QuoteRange takes intOrDefault of the text, so a non-number becomes 0, while Group.ini gets
    // the text as typed.
    for (int p = 0; p < kRangeProducts; ++p)
        if (TTradeObj *obj = ProductByDigit(p + 1))
            obj->QuoteRange = intOrDefault(personal_[size_t(p)], 0);
    const std::string folder = plixAP ? plixAP->UserDir : std::string();
    bool written = !folder.empty();
    // Writing stops at the first failed key, and an empty UserDir counts as a failure.
    for (int p = 0; p < kRangeProducts && written; ++p)
        written =
            WriteAppIni(folder, "Group.ini", "COMMON", kPersonalKeys[p], personal_[size_t(p)]);
    // Marks are cleared even when writing failed, so StorePersonal does not retry it.
    personalMark_ = {};
    changed();
    if (!written) {
        appLog(big5("個人報價範圍無法寫入 ") + folder + "Group.ini", 1);
        MessageBox(MsgKind::Error, QString::fromUtf8("個人報價範圍無法寫入 ") + fromBig5(folder) +
                                       QString::fromUtf8("Group.ini"));
        return;
    }
    // Group.ini travels in the user's profile: without the mark the next
    // login would unpack the old ranges over these.
    MarkProfileChanged();
}

void BpRangeEngine::StorePersonal()
{
    // Writes only when at least one personal field is marked.
    if (std::find(personalMark_.begin(), personalMark_.end(), true) != personalMark_.end())
        btPerSetClick();
}

std::vector<std::string> BpRangeEngine::UnsentCompany() const
{
    std::vector<std::string> unsent;
    // Sent, the change waits for the host's word, which a logout does not undo.
    if (!self_.manager || setTimer_.running())
        return unsent;
    // The host's ranges of the firm in the box, as ChooseFirm shows them.
    const std::string *held = hostEntry(midText(firmText_, 1, 4));
    for (int p = 0; p < kRangeProducts; ++p) {
        if (!companyMark_[size_t(p)])
            continue;
        // As it would be sent.
        const std::string typed = trimText(company_[size_t(p)]);
        int n = 0;
        // A marked field whose number, as RangeFieldNumber reads it, equals the host's value for
        // that firm is not listed.
        if (held && RangeFieldNumber(typed, n) && std::to_string(n) == hostRange(*held, p))
            continue;
        unsent.push_back(big5(productCaption(p)) + "=" + typed);
    }
    return unsent;
}

const std::string *BpRangeEngine::hostEntry(const std::string &code) const
{
    // Codes of any other length match nothing; the first entry with the code wins.
    if (code.size() != 4)
        return nullptr;
    for (const std::string &entry : list_)
        if (entry.compare(0, 4, code) == 0)
            return &entry;
    return nullptr;
}

bool BpRangeEngine::FormClose(bool mainClosing)
{
    const auto any = [](const std::array<bool, kRangeProducts> &marks) {
        return std::find(marks.begin(), marks.end(), true) != marks.end();
    };
    // Personal values are stored first, whatever happens to the company ones.
    StorePersonal();
    if (self_.manager && any(companyMark_)) {
        std::array<int, kRangeProducts> ranges{};
        int bad = 0;
        if (companyRanges(ranges, bad)) {
            sendCompany(ranges);
        } else if (mainClosing) {
            // Every window closes now: no box, the change stays unsent.
            appLog(big5("公司報價範圍錯誤，未送出：") + big5(productCaption(bad)), 1);
        } else {
            // Shows the error box and refuses the close, so the user can correct the field.
            btSetClick();
            return false;
        }
    }
    // Also stops a set wait just started above, so its reply is no longer timed.
    StopTimers();
    list_.clear();
    return true;
}

std::string BpRangeEngine::TestListRecord()
{
    return "0410userdefi112233000000530311001005001003032200100400100303330010030010030344001002"
           "001003035500100100100";
}

std::string BpRangeEngine::TestSetRecord() const
{
    return "0408userdefi" + Clock::hhmmss() + "0000" + midText(firmText_, 1, 4);
}

} // namespace korz
