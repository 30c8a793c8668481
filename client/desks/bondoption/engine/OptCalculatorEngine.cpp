/*
 * Builds the bond option calculator's host requests, reads the replies and keeps what the window
 * shows. ChooseBond sends a 0403 bond request, and its 0404 reply fills the risk-free rate and
 * yield edits. Calculate sends 0405 for premiums at three strikes, answered by 0406, or 0415 for
 * an implied volatility, answered by 0416. Each successful send marks the engine busy and starts
 * the timeout timer; a reply or the timer's expiry ends the wait. Results go into two maps keyed
 * by widget name, one for label texts and one for edit texts, plus a focus request. The window
 * reads them after the changed hook, and takeEdits and takeFocus hand each of them over once.
 */
#include "desks/bondoption/engine/OptCalculatorEngine.h"

#include "core/objects/TplixAP.h"
#include "core/products/TOpt.h"
#include "core/text/CommandCodes.h"
#include "core/text/CoreText.h"
#include "core/text/TextHelpers.h"
#include "desks/common/engine/DealCellFormat.h"
#include "desks/common/frame/engine/QueryTimeOut.h"
#include "desks/common/frame/engine/RecordKit.h"
#include "layouts/BondoptionLayout.h"
#include "platform/AppLog.h"
#include "platform/Big5Text.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"

namespace korz
{
// The calculator's records, as the record layouts lay them out.
namespace OptCalcField
{
namespace L = layout;
// Each name binds one layout field. The Y03 to Y16 groups are the layouts whose lengths
// OptCalcLayoutRows registers for 0403 to 0416.
const RecordField BondID = L::Y03::BondID;
const RecordField TradeDate = L::Y05::OptTradeDate, ExpiryDate = L::Y05::OptExpiryDate,
                  NoRisk = L::Y05::RiskFreeRate, Yield = L::Y05::OptBondYield,
                  Volatility = L::Y05::OptVolatility;
const RecordField Strikes[3] = {L::Y05::CalcStrike1, L::Y05::CalcStrike2, L::Y05::CalcStrike3};
const RecordField Strike = L::Y15::StrikeRate, PutOrCall = L::Y15::PutOrCall,
                  Premium = L::Y15::OptPremium;
const RecordField ReplyNoRisk = L::Y04::RiskFreeRate, ReplyYield = L::Y04::OptBondYield;
// 0406: the two dates, then three results of strike, call and put.
const RecordField PricedPremiumDate = L::Y06::PremiumSettleDate,
                  PricedBondDate = L::Y06::BondSettleDate;
const RecordField Results[3][3] = {
    {L::Y06::CalcStrike1, L::Y06::CallPremium1, L::Y06::PutPremium1},
    {L::Y06::CalcStrike2, L::Y06::CallPremium2, L::Y06::PutPremium2},
    {L::Y06::CalcStrike3, L::Y06::CallPremium3, L::Y06::PutPremium3}};
const RecordField ImpliedVolatility = L::Y16::ImpliedVolatility,
                  ImpliedPremiumDate = L::Y16::PremiumSettleDate,
                  ImpliedBondDate = L::Y16::BondSettleDate;
const int kBondLength = L::Y03::kLength, kBondReplyLength = L::Y04::kLength,
          kPremiumLength = L::Y05::kLength, kPricedLength = L::Y06::kLength,
          kImpliedLength = L::Y15::kLength, kImpliedReplyLength = L::Y16::kLength;
} // namespace OptCalcField

namespace
{

// These are widget names used as keys of texts_ and edits_. The call, put and date labels start
// with "lbl", which is what clearResults matches; the implied volatility label does not.
const char *const kCallLabels[3] = {"lblC1", "lblC2", "lblC3"};
const char *const kPutLabels[3] = {"lblP1", "lblP2", "lblP3"};
const char *const kStrikeEdits[3] = {"edtStrike1", "edtStrike2", "edtStrike3"};
const char *const kImpliedLabel = "ImpliedVolatilityLabel";

// True only for the exact form ddd.dddd, eight characters with the dot fourth. "012.5000" passes,
// while "12.5" and "012,5000" fail.
bool isRateText(const std::string &s)
{
    if (s.size() != 8 || s[3] != '.')
        return false;
    return IsAllDigits(s.substr(0, 3)) && IsAllDigits(s.substr(4));
}

// yyyymmdd as yyyy/mm/dd; false for a text that is not eight digits.
bool slashDate(const std::string &raw, std::string &out)
{
    // For example, 12345678 becomes 1234/56/78; the digits are not checked as a calendar date.
    if (raw.size() != 8 || !IsAllDigits(raw))
        return false;
    out = raw.substr(0, 4) + "/" + raw.substr(4, 2) + "/" + raw.substr(6, 2);
    return true;
}

void logBadField(const std::string &funCode, const RecordField &f, const std::string &raw)
{
    // Logged at level 1 with the function code and the field's name, so a malformed reply field
    // that the window shows as dashes can be traced.
    appLog(big5("債券選擇權計算器回覆欄位錯誤[") + funCode + " " + f.name + "] " + raw, 1);
}

} // namespace

// Registers, for each function code, the fields and record length of every request and reply the
// calculator uses. 0406 gets its two date fields first, and then the loop makes one more fields()
// call per result row, with its strike, call and put.
LayoutRows OptCalcLayoutRows()
{
    using namespace OptCalcField;
    LayoutRows rows;
    rows.fields("0403", {BondID})
        .length("0403", kBondLength)
        .fields("0404", {ReplyNoRisk, ReplyYield})
        .length("0404", kBondReplyLength)
        .fields("0405", {BondID, TradeDate, ExpiryDate, NoRisk, Yield, Volatility, Strikes[0],
                         Strikes[1], Strikes[2]})
        .length("0405", kPremiumLength)
        .fields("0406", {PricedPremiumDate, PricedBondDate})
        .length("0406", kPricedLength)
        .fields("0415", {BondID, TradeDate, ExpiryDate, NoRisk, Yield, Strike, PutOrCall, Premium})
        .length("0415", kImpliedLength)
        .fields("0416", {ImpliedVolatility, ImpliedPremiumDate, ImpliedBondDate})
        .length("0416", kImpliedReplyLength);
    for (const auto &result : Results)
        rows.fields("0406", {result[0], result[1], result[2]});
    return rows;
}

bool OptRateField(const std::string &text, std::string &out)
{
    // FormatDecimal pads but also cuts a longer part: only what it writes
    // whole may go out.
    const std::string t = trimText(text);
    const size_t dot = t.find('.');
    const std::string whole = t.substr(0, dot);
    const std::string frac = dot == std::string::npos ? std::string() : t.substr(dot + 1);
    if (whole.size() > 3 || frac.size() > 4 || (!whole.empty() && !IsAllDigits(whole)) ||
        (!frac.empty() && !IsAllDigits(frac)))
        return false;
    out = FormatDecimal(t, 3, 4);
    return isRateText(out);
}

std::string OptStrikeField(const std::string &text)
{
    const std::string t = trimText(text);
    // A blank strike goes out as six spaces, the width of a ddd.dd strike; otherwise FormatDecimal
    // writes three whole digits and two fraction digits.
    return t.empty() ? std::string(6, ' ') : FormatDecimal(t, 3, 2);
}

bool OptStrikeExit(std::string &text)
{
    const std::string t = trimText(text);
    // A blank strike is accepted and left blank.
    if (t.empty())
        return true;
    double v = 0;
    // The accepted range is -99.99 to 999.99 with some slack for rounding: 999.99 passes, while
    // 1000 and -100 are refused. An unparsable text is also refused and left unchanged.
    if (!parseDecimalText(t, v) || !(v > -99.991 && v < 999.991))
        return false;
    // The text is rewritten with two decimals, so "5" becomes "5.00".
    text = DealNumberText(v, 2, 2);
    // "#,##0.00" groups thousands; the field shows "0.00", which never
    // reaches them in this range.
    return true;
}

OptCalculatorEngine::OptCalculatorEngine(DeskFrame &frame, OptCalcHooks hooks, int timeOutSeconds)
    : frame_(frame), hooks_(std::move(hooks)), timer_(timeOutSeconds * 1000)
{
    // The timeout is given in seconds and the timer takes milliseconds, so 30 becomes 30000.
    // Expiry runs TimerTimer.
    timer_.setOnExpired([this] { TimerTimer(); });
    // Every TCP record from the frame goes to ProcessRecord, which acts only on 0404, 0406 and
    // 0416.
    commands_.set(cmTCPData, [this](const std::string &rec) { ProcessRecord(rec); });
}

std::vector<std::string> OptCalculatorEngine::BondItems()
{
    // Returns an empty list while OptObj is not set.
    return OptObj ? OptObj->ProductCodes : std::vector<std::string>();
}

const std::string &OptCalculatorEngine::text(const std::string &name) const
{
    // A missing name yields a reference to a static empty string, so any widget's text can be read
    // without checking the map first.
    static const std::string empty;
    auto it = texts_.find(name);
    return it == texts_.end() ? empty : it->second;
}

const std::string &OptCalculatorEngine::edit(const std::string &name) const
{
    static const std::string empty;
    auto it = edits_.find(name);
    return it == edits_.end() ? empty : it->second;
}

std::map<std::string, std::string> OptCalculatorEngine::takeEdits()
{
    std::map<std::string, std::string> taken;
    // The swap hands every pending edit to the caller and leaves the map empty, so the window
    // applies each reply's edit values only once.
    taken.swap(edits_);
    return taken;
}

OptCalculatorEngine::Focus OptCalculatorEngine::takeFocus()
{
    const Focus f = focus_;
    // Focus is reset to None, so a focus request is honoured by one read only.
    focus_ = Focus::None;
    return f;
}

void OptCalculatorEngine::changed()
{
    if (hooks_.changed)
        hooks_.changed();
}

void OptCalculatorEngine::clearResults()
{
    // Erases every text whose name starts with "lbl": the call, put and date labels.
    // ImpliedVolatilityLabel does not match and keeps its text.
    for (auto it = texts_.begin(); it != texts_.end();)
        it = it->first.compare(0, 3, "lbl") == 0 ? texts_.erase(it) : std::next(it);
}

void OptCalculatorEngine::endWait()
{
    // The timer is stopped along with clearing busy_, so the timeout no longer runs once an answer
    // has arrived.
    timer_.stop();
    busy_ = false;
}

bool OptCalculatorEngine::send(const std::string &rec)
{
    // If the frame does not take the record, busy_ and the timer are left as they were and the
    // window is not told.
    if (!frame_.SendChildTCPData(rec))
        return false;
    // busy_ and the timer are set only after a successful send; endWait clears them when a reply
    // comes or the timer expires.
    busy_ = true;
    timer_.start();
    changed();
    return true;
}

bool OptCalculatorEngine::ChooseBond(const std::string &text)
{
    const std::string bond = trimText(text);
    // An empty bond code sends nothing and asks for focus on the bond box; this is the only case
    // that returns false.
    if (bond.empty()) {
        focus_ = Focus::BondID;
        changed();
        return false;
    }
    // All results and pending edits are dropped before the new bond's request, so no texts from an
    // earlier bond remain.
    texts_.clear();
    edits_.clear();
    RecordWriter w(OptCalcField::kBondLength);
    w.text({"Header", 1, kHeaderLength}, frame_.Header("0403"));
    // A bond code longer than its field is refused by the writer. The box is shown, nothing is
    // sent, and the call still returns true.
    if (!w.text(OptCalcField::BondID, bond)) {
        MessageBox(MsgKind::Error, QString::fromUtf8(caption()) +
                                       QString::fromUtf8("視窗訊息︰\r\r債券期別過長！"));
        changed();
        return true;
    }
    // The result of the send is not checked here; if it fails, busy_ and the timer stay off.
    send(w.record());
    changed();
    return true;
}

bool OptCalculatorEngine::Calculate(Page page, const OptCalcInputs &in)
{
    // The premium page sends 0405 with three rates and three strikes. The implied page sends 0415
    // with two rates and no volatility, plus one strike, call or put, and the premium.
    const bool implied = page == Page::Implied;
    struct Rate {
        const std::string &text;
        const RecordField &field;
        const char *caption;
    };
    std::vector<Rate> rates = {{in.noRisk, OptCalcField::NoRisk, "無風險利率"},
                               {in.rate, OptCalcField::Yield, "債券殖利率"}};
    if (!implied)
        rates.push_back({in.volatility, OptCalcField::Volatility, "波動度"});
    RecordWriter w(implied ? OptCalcField::kImpliedLength : OptCalcField::kPremiumLength);
    w.text({"Header", 1, kHeaderLength}, frame_.Header(implied ? "0415" : "0405"));
    w.text(OptCalcField::BondID, trimText(in.bond));
    w.text(OptCalcField::TradeDate, in.trade);
    w.text(OptCalcField::ExpiryDate, in.expiry);
    // Rates are checked in order: risk-free rate, yield, then volatility. The first bad one stops
    // the call with its caption in the box, and nothing is sent.
    for (const Rate &r : rates) {
        std::string field;
        if (!OptRateField(r.text, field)) {
            MessageBox(MsgKind::Error,
                       QString::fromUtf8(caption()) + QString::fromUtf8("視窗訊息︰\r\r") +
                           QString::fromUtf8(r.caption) +
                           QString::fromUtf8("須為三位整數、四位小數以內的正數，請檢查您的輸入！"));
            return false;
        }
        w.text(r.field, field);
    }
    if (implied) {
        w.text(OptCalcField::Strike, OptStrikeField(in.strikeRate));
        w.text(OptCalcField::PutOrCall, in.call ? "C" : "P");
        // The premium is trimmed and padded on the left with zeros to twelve characters, so "1500"
        // becomes "000000001500".
        w.text(OptCalcField::Premium, PadLeft(trimText(in.premium), 12, '0'));
    } else {
        for (int i = 0; i < 3; ++i)
            w.text(OptCalcField::Strikes[i], OptStrikeField(in.strikes[size_t(i)]));
    }
    // Any field the writer refused as too long is logged by name and reported in one box, and
    // nothing is sent.
    if (!w.ok()) {
        appLog(big5("債券選擇權計算器欄位過長[") + w.refused() + "]", 1);
        MessageBox(MsgKind::Error,
                   QString::fromUtf8(caption()) +
                       QString::fromUtf8("視窗訊息︰\r\r輸入過長，請檢查您的輸入！"));
        return false;
    }
    // Returns the send result: true means the record went out and a reply is awaited.
    return send(w.record());
}

bool OptCalculatorEngine::refused(const std::string &rec, const char *funCode, std::string &box)
{
    const std::string err = midField(rec, HeaderField::ErrorCode);
    // Both 0000 and 0001 count as accepted; a 0001 reply still reaches setDates.
    if (err == "0000" || err == "0001")
        return false;
    // Without plixAP the box shows the function code followed by the error code.
    box = plixAP ? plixAP->GetErrMsg(funCode, err) : funCode + err;
    return true;
}

void OptCalculatorEngine::showRefusal(const std::string &box)
{
    // The window shows the dashes and takes its inputs back before the box.
    changed();
    MessageBox(MsgKind::Error, QString::fromUtf8("錯誤:") + fromBig5(box));
}

void OptCalculatorEngine::setDates(const std::string &rec)
{
    // expiryRed_ is set only for error code 0001 and is cleared by any other accepted reply.
    expiryRed_ = midField(rec, HeaderField::ErrorCode) == "0001";
}

void OptCalculatorEngine::ProcessRecord(const std::string &rec)
{
    // Records shorter than the header are dropped without ending the wait, so the timer keeps
    // running.
    if (int(rec.size()) < kHeaderLength)
        return;
    const std::string code = GetFunCode(rec);
    if (code == "0404") {
        endWait();
        const std::string err = midField(rec, HeaderField::ErrorCode);
        // Unlike 0406 and 0416, the 0404 reply accepts only 0000; 0001 is shown as a refusal here.
        if (err != "0000") {
            showRefusal(plixAP ? plixAP->GetErrMsg("0404", err) : "0404" + err);
            return;
        }
        // The risk-free rate and yield arrive as pending edits for the window to copy into its
        // boxes.
        edits_["edtNoRisk"] = trimText(midField(rec, OptCalcField::ReplyNoRisk));
        edits_["edtRate"] = trimText(midField(rec, OptCalcField::ReplyYield));
        changed();
    } else if (code == "0406") {
        priced(rec);
    } else if (code == "0416") {
        implied(rec);
    }
}

void OptCalculatorEngine::priced(const std::string &rec)
{
    // Old label results are cleared before anything else, so neither a refusal nor a partial reply
    // can show results of an earlier calculation.
    clearResults();
    endWait();
    std::string box;
    if (refused(rec, "0406", box)) {
        // On refusal all six premium labels show dashes, and focus is requested for the volatility
        // box before the error box appears.
        for (int i = 0; i < 3; ++i)
            texts_[kCallLabels[i]] = texts_[kPutLabels[i]] = "--";
        focus_ = Focus::Volatility;
        showRefusal(box);
        return;
    }
    setDates(rec);
    const RecordField dates[2] = {OptCalcField::PricedPremiumDate, OptCalcField::PricedBondDate};
    const char *const dateLabels[2] = {"lblDate1", "lblDate2"};
    // Each date is shown as yyyy/mm/dd; if it is not eight digits, it is logged and shown as
    // dashes.
    for (int i = 0; i < 2; ++i) {
        std::string shown;
        const std::string raw = midField(rec, dates[i]);
        if (!slashDate(raw, shown)) {
            logBadField("0406", dates[i], raw);
            shown = "--";
        }
        texts_[dateLabels[i]] = shown;
    }
    for (int i = 0; i < 3; ++i) {
        const RecordField &strike = OptCalcField::Results[i][0],
                          &call = OptCalcField::Results[i][1], &put = OptCalcField::Results[i][2];
        const std::string s = trimText(midField(rec, strike));
        // The strike edit first takes the reply's trimmed text. A blank strike leaves its call and
        // put labels cleared rather than dashed.
        edits_[kStrikeEdits[i]] = s;
        if (s.empty())
            continue;
        double v = 0;
        // A parsable strike is replaced by its DealNumberText(v, 0, 6) form; an unparsable one
        // stays as received.
        if (parseDecimalText(s, v))
            edits_[kStrikeEdits[i]] = DealNumberText(v, 0, 6);
        const RecordField premiums[2] = {call, put};
        const char *const labels[2] = {kCallLabels[i], kPutLabels[i]};
        for (int k = 0; k < 2; ++k) {
            const std::string raw = midField(rec, premiums[k]);
            double p = 0;
            // An unparsable premium is logged and dashed, while the other side of the same strike
            // is still shown.
            if (parseDecimalText(trimText(raw), p)) {
                texts_[labels[k]] = DealNumberText(p, 0, 0);
            } else {
                logBadField("0406", premiums[k], raw);
                texts_[labels[k]] = "--";
            }
        }
    }
    changed();
}

void OptCalculatorEngine::implied(const std::string &rec)
{
    // This follows the same order as priced. A refusal dashes the implied label and asks for focus
    // on the strike rate.
    clearResults();
    endWait();
    std::string box;
    if (refused(rec, "0416", box)) {
        texts_[kImpliedLabel] = "--";
        focus_ = Focus::StrikeRate;
        showRefusal(box);
        return;
    }
    setDates(rec);
    const RecordField dates[2] = {OptCalcField::ImpliedPremiumDate, OptCalcField::ImpliedBondDate};
    const char *const dateLabels[2] = {"lblDate1", "lblDate2"};
    for (int i = 0; i < 2; ++i) {
        std::string shown;
        const std::string raw = midField(rec, dates[i]);
        if (!slashDate(raw, shown)) {
            logBadField("0416", dates[i], raw);
            shown = "--";
        }
        texts_[dateLabels[i]] = shown;
    }
    const std::string raw = midField(rec, OptCalcField::ImpliedVolatility);
    double v = 0;
    if (parseDecimalText(trimText(raw), v)) {
        // The volatility is shown through DealNumberText(v, 0, 4); a bad field is logged and
        // dashed.
        texts_[kImpliedLabel] = DealNumberText(v, 0, 4);
    } else {
        logBadField("0416", OptCalcField::ImpliedVolatility, raw);
        texts_[kImpliedLabel] = "--";
    }
    changed();
}

void OptCalculatorEngine::Clean(Page page)
{
    // The premium page dashes its six labels and sets its three strike edits to empty as pending
    // edits. The implied page only dashes its label, and both leave the dates as they are.
    if (page == Page::Premium) {
        for (int i = 0; i < 3; ++i) {
            texts_[kCallLabels[i]] = texts_[kPutLabels[i]] = "--";
            edits_[kStrikeEdits[i]].clear();
        }
    } else {
        texts_[kImpliedLabel] = "--";
    }
    changed();
}

void OptCalculatorEngine::TimerTimer()
{
    // The wait ends first, and changed lets the window refresh before the modal box appears.
    endWait();
    changed();
    MessageBox(MsgKind::Error, QString::fromUtf8(NoReplyBoxText(caption()).c_str()));
}

} // namespace korz
