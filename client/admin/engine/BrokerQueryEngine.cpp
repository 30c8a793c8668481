/*
 * Queries one securities firm's details and turns the reply into label texts and check boxes.
 * Query builds a 0411 from the code before " - " in the combo text, sends it, clears the view,
 * starts the reply timer and turns input off. ProcessRecord takes only 0412 replies. It stops the
 * timer, turns input back on and fills the view through FillBrokerView. TimerTimer turns input
 * back on and reports that no reply came.
 */
#include "admin/engine/BrokerQueryEngine.h"

#include "core/objects/TplixAP.h"
#include "core/text/CommandCodes.h"
#include "core/text/CoreText.h"
#include "core/text/TextHelpers.h"
#include "platform/AppLog.h"
#include "platform/Big5Text.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"

namespace korz
{
namespace
{

std::string rtrim(std::string s)
{
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

std::string yesNo(bool yes)
{
    return yes ? "Yes" : "No";
}

// Area code + "-" + number, or the number alone without an area code.
std::string telText(const std::string &area, const std::string &number)
{
    return isBlankText(area) ? trimText(number) : trimText(area) + "-" + trimText(number);
}

} // namespace

const BrokerProductNames (&brokerProducts())[4]
{
    // One set of widget names per product, indexed like the four Terms blocks of 0412.
    static const BrokerProductNames names[4] = {
        {"grpFRA", "xlFraT", "xlFraCL", "grpFra2", "xlFraY", "xlFraBp", "xlFraBEntity"},
        {"grpIRS", "xlIRST", "xlIRSCL1", "grpIRS2", "xlIrsY", "xlIrsBP", "xlIrsBEntity"},
        {"grpFor", "xlForT", "xlFORcl", "grpFor2", "xlForY", "xlForBp", "xlForBEntity"},
        {"grpOPT", "xlOPTT", "xlOPTcl", "grpOPT2", "xlOptY", "xlOptBP", "xlOptBEntity"},
    };
    return names;
}

std::vector<std::string> BrokerItems(const std::vector<std::string> &brokerList)
{
    std::vector<std::string> items;
    for (const std::string &line : brokerList) {
        std::string item;
        for (char c : line)
            item += c == '=' ? std::string(" - ") : std::string(1, c);
        items.push_back(item);
    }
    return items;
}

std::string BrokerCodeOf(const std::string &comboText)
{
    const size_t dash = comboText.find(" - ");
    // Text without " - " gives an empty code. Otherwise the code is the trimmed text before the
    // first separator.
    return dash == std::string::npos ? std::string() : trimText(comboText.substr(0, dash));
}

std::string BrokerRequestRecord(const std::string &FormID, const std::string &hhmmss,
                                const std::string &code)
{
    RecordWriter w(kBrokerRequestLength);
    w.text(HeaderField::FunCode, "0411");
    w.text(HeaderField::FormID, FormID);
    w.text(HeaderField::MsgTime, hhmmss);
    w.text(HeaderField::ErrorCode, "0000");
    w.text(BrokerField::Code, code);
    // When the writer fails, for example on a code that does not fit its field, the record is
    // logged and refused, and Query then shows an error box.
    if (!w.ok()) {
        appLog(big5("證券商代號不符欄位，不予送出[") + code + "]", 1);
        return std::string();
    }
    return w.record();
}

bool BrokerLimitText(const std::string &field, std::string &out)
{
    const std::string t = trimText(field);
    // Only plain digits, at most 18 of them, are taken, which keeps stoull within range.
    if (t.empty() || !IsAllDigits(t) || t.size() > 18)
        return false;
    const unsigned long long v = std::stoull(t);
    // The last digit is tenths: "125" gives 12.5, while "120" gives 12 with no fraction.
    out = std::to_string(v / 10);
    if (v % 10)
        out += "." + std::to_string(v % 10);
    return true;
}

LayoutRows BrokerRecordLayoutRows()
{
    using namespace BrokerField;
    LayoutRows rows;
    rows.fields("0411", {Code})
        .length("0411", kBrokerRequestLength)
        .fields("0412",
                {Code,    Name,          EName,     TaxID,    Addr,     BusinessType, TelArea,
                 Tel,     ContactPerson, CPTelArea, CPTel,    CPext,    CAddr,        StartDate,
                 EndDate, Status,        Terms[0],  Terms[1], Terms[2], Terms[3]})
        .length("0412", kBrokerReplyLength);
    return rows;
}

bool FillBrokerView(const std::string &rec, BrokerView &view, std::string &error)
{
    using namespace BrokerField;
    auto field = [&](const RecordField &f) { return midText(rec, f.pos, f.width); };
    LabelTexts &l = view.labels;
    l.set("xlBrokerID", rtrim(field(Code)));
    l.set("xlName", rtrim(field(Name)));
    l.set("xlEName", rtrim(field(EName)));
    l.set("xlTaxID", rtrim(field(TaxID)));
    l.set("xlAddr", rtrim(field(Addr)));
    l.set("xlContactPerson", rtrim(field(ContactPerson)));
    l.set("xlCPext", rtrim(field(CPext)));
    l.set("xlCAddr", rtrim(field(CAddr)));
    l.set("xlTel", telText(field(TelArea), field(Tel)));
    l.set("xlCPTel", telText(field(CPTelArea), field(CPTel)));
    for (int p = 0; p < 4; ++p) {
        const BrokerProductNames &n = brokerProducts()[p];
        const std::string block = midField(rec, Terms[p]);
        // Block bytes: 0 may trade, 1 contracted, 2 entity, 3..14 the limit, 15..17 the range.
        const bool mayTrade = block[0] == 'Y';
        const bool contracted = block[1] == 'Y';
        view.boxes[n.box] = contracted;
        l.set(n.contract, yesNo(contracted));
        if (contracted) {
            std::string limit;
            // A limit that is not a number shows nothing rather than a guess.
            if (BrokerLimitText(block.substr(3, 12), limit))
                l.set(n.limit, limit + big5("億元"));
            else
                appLog(big5("交易限額不是數字[") + block.substr(3, 12) + "]", 1);
        }
        view.boxes[n.box2] = mayTrade;
        l.set(n.mayTrade, yesNo(mayTrade));
        if (mayTrade) {
            long long range = 0;
            // A blank or non-numeric range shows as 20%.
            if (!parseIntText(trimText(block.substr(15, 3)), range))
                range = 20;
            l.set(n.range, std::to_string(range) + "%");
        }
        l.set(n.entity, yesNo(block[2] == 'Y'));
    }
    const std::string type = field(BusinessType);
    // Only "1" and "2" name a business type. Any other value leaves the label empty.
    l.set("xlBusinessType", type == "1" ? big5("自營") : type == "2" ? big5("經紀") : "");

    // The advanced part counts as present only when StartDate's first four bytes are not blank.
    // Without it, status and dates stay unset and the fill succeeds.
    view.advanced = !isBlankText(midText(rec, StartDate.pos, 4));
    if (!view.advanced)
        return true;
    const std::string status = field(Status);
    l.set("xlStatus", status == "A"   ? big5("正常營業中")
                      : status == "S" ? big5("暫停營業")
                                      : std::string());
    std::string date;
    if (!RocDateText(field(StartDate), date)) {
        error = "StartDate [" + field(StartDate) + "] is not a valid date";
        return false;
    }
    l.set("xlStartDate", date);
    const std::string end = field(EndDate);
    // An end date starting with "0000" has no end and shows " --- ". Any other invalid date fails
    // the fill, with its text in error.
    if (end.substr(0, 4) == "0000") {
        l.set("xlEndDate", " --- ");
    } else if (RocDateText(end, date)) {
        l.set("xlEndDate", date);
    } else {
        error = "EndDate [" + end + "] is not a valid date";
        return false;
    }
    return true;
}

BrokerQueryEngine::BrokerQueryEngine(DeskFrame &frame, BrokerQueryHooks hooks, int timeOutSeconds)
    : frame_(frame), hooks_(std::move(hooks)), timer_(timeOutSeconds * 1000)
{
    timer_.setOnExpired([this] { TimerTimer(); });
    commands_.set(cmTCPData, [this](const std::string &rec) { ProcessRecord(rec); });
}

void BrokerQueryEngine::changed()
{
    if (hooks_.changed)
        hooks_.changed();
}

void BrokerQueryEngine::clearLabels()
{
    view_ = BrokerView();
}

void BrokerQueryEngine::Query(const std::string &comboText)
{
    if (trimText(comboText).empty())
        return;
    const std::string rec =
        BrokerRequestRecord(frame_.FormID(), Clock::hhmmss(), BrokerCodeOf(comboText));
    if (rec.empty()) {
        MessageBox(MsgKind::Error, QString::fromUtf8("券商代號錯誤：") + fromBig5(comboText));
        return;
    }
    frame_.SendChildTCPData(rec);
    // The labels clear only after the record is built, so a refused code keeps the previous firm
    // shown.
    clearLabels();
    timer_.start();
    inputs_ = false;
    changed();
}

void BrokerQueryEngine::ProcessRecord(const std::string &rec)
{
    if (GetFunCode(rec) != "0412")
        return;
    // The header is checked before its error code is read. The full reply length is required only
    // when the error code is 0000, because an error reply needs just its header.
    if (int(rec.size()) < kHeaderLength) {
        appLog(big5("證券商資料回覆長度不足[") + std::to_string(rec.size()) + "] " + rec, 1);
        return;
    }
    const std::string err = midField(rec, HeaderField::ErrorCode);
    if (err == "0000" && int(rec.size()) < kBrokerReplyLength) {
        appLog(big5("證券商資料回覆長度不足[") + std::to_string(rec.size()) + "] " + rec, 1);
        return;
    }
    timer_.stop();
    inputs_ = true;
    if (err != "0000") {
        changed();
        // The host's error code becomes text through the application's message table under
        // "xxx0406", or is shown raw without the application object. The labels stay cleared.
        const std::string text = plixAP ? plixAP->GetErrMsg("xxx0406", err) : err;
        MessageBox(MsgKind::Error, QString::fromUtf8("錯誤:") + fromBig5(text));
        return;
    }
    std::string error;
    const bool ok = FillBrokerView(rec, view_, error);
    changed();
    // A bad date still shows the labels filled before it, because changed() runs before the box.
    if (!ok)
        MessageBox(MsgKind::Error,
                   QString::fromUtf8("進階資料顯示異常 !") + QString::fromStdString(error));
}

void BrokerQueryEngine::TimerTimer()
{
    // Input is turned back on so another firm can be queried.
    timer_.stop();
    inputs_ = true;
    changed();
    MessageBox(MsgKind::Error, QString::fromStdString(NoReplyBoxText(caption())));
}

} // namespace korz
