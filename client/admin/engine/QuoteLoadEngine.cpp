/*
 * Runs the quote load test for products 1 to kProducts. Start checks the product, its builder and
 * the interval, asks the user, and passes the run to TSendQuote1 together with the product's
 * current hub generation. BeginRun, SendOne once per record, and EndRun are a run's steps. Each
 * step checks the shared QuoteLoadHub first, so End or Close (which move the generation or close
 * the hub) stop a run before its next record. The count and status texts for each product are kept
 * in shown_, and every change is reported through ports_.shown.
 */
#include "admin/engine/QuoteLoadEngine.h"

#include "admin/engine/QuoteLoadHub.h"
#include "admin/engine/TSendQuote1.h"
#include "core/objects/TUserData.h"
#include "core/products/ProductByDigit.h"
#include "core/products/TTradeObj.h"
#include "core/text/CoreText.h"
#include "desks/common/frame/engine/NewQuoteBuilders.h"
#include "desks/common/frame/engine/PaceInterval.h"
#include "platform/AppLog.h"
#include "platform/Big5Text.h"
#include "platform/MessageBox.h"

#include <QFile>

#include <algorithm>

namespace korz
{
namespace
{
bool validProduct(int product)
{
    // Products are numbered from 1, so slot 0 of shown_ is never used, and both 0 and 5 are
    // rejected.
    return product >= 1 && product <= QuoteLoadEngine::kProducts;
}
} // namespace

QuoteLoadEngine::QuoteLoadEngine(QuoteLoadPorts ports)
    : ports_(std::move(ports)), hub_(std::make_shared<QuoteLoadHub>())
{
    // The hub holds a raw pointer back to this engine; Close clears it through hub_->close(), so a
    // later hand-over finds no engine.
    hub_->setEngine(this);
    // Slot 0 keeps its default value; each product starts with the count "0" and the idle status
    // text.
    for (int p = 1; p <= kProducts; ++p)
        shown_[size_t(p)] = Shown{"0", big5("申報訊息")};
}

QuoteLoadEngine::~QuoteLoadEngine()
{
    // Close only acts while the hub still points at this engine, so an engine whose hub was
    // pointed elsewhere leaves that hub open.
    Close();
}

bool QuoteLoadEngine::Start(int product, const std::string &intervalText)
{
    // Nothing in this code reopens a closed hub, so once Close has run, no run can start.
    if (!validProduct(product) || hub_->closed())
        return false;
    if (!newQuoteBuilder(product)) {
        MessageBox(MsgKind::Error, QString::fromUtf8("此商品尚未提供新報價記錄，不予送出！"), mbOK);
        return false;
    }
    int ms = 0;
    // If the interval text does not parse, Start returns false without showing a box of its own.
    if (!PaceIntervalOf(intervalText, ms, 0))
        return false;
    // The window may close while the question is open: only the hub is used after it.
    const std::shared_ptr<QuoteLoadHub> hub = hub_;
    // The generation is read before the question. If End or closing happens while the box is open,
    // the generation moves on and stopped() refuses the start even after Yes.
    const int generation = hub->generation(product);
    if (MessageBox(
            MsgKind::Confirmation,
            QString::fromUtf8("報價測試將每 %1 毫秒送出一筆真實的新報價，確定開始？").arg(ms),
            mbYes | mbNo) != mrYes ||
        hub->stopped(product, generation))
        return false;
    // The worker receives the shared hub, not the engine, so it can outlive this object.
    TSendQuote1::Start(hub, product, ms, generation);
    return true;
}

void QuoteLoadEngine::End(int product)
{
    // This only moves the generation; each run notices at its next runLive check or when its pause
    // wakes.
    hub_->end(product);
}

void QuoteLoadEngine::Close()
{
    if (hub_->engine() == this)
        hub_->close();
}

void QuoteLoadEngine::show(int product, const std::string &count, const std::string &status)
{
    // Slot product is written without a range check, so callers pass only products already
    // validated.
    shown_[size_t(product)] = Shown{count, status};
    if (ports_.shown)
        ports_.shown(product);
}

bool QuoteLoadEngine::runLive(const QuoteLoadRun &run) const
{
    // The numbers are the user's who started the run: a logout ends it.
    return UserData && UserData == run.user && (!ports_.loggedIn || ports_.loggedIn()) &&
           !hub_->stopped(run.product, run.generation);
}

bool QuoteLoadEngine::BeginRun(QuoteLoadRun &run)
{
    const NewQuoteBuilder *builder = newQuoteBuilder(run.product);
    // These are the same checks as runLive apart from the generation; a missing builder, no user
    // or a reported logout refuse the run without a message.
    if (!validProduct(run.product) || !builder || !UserData ||
        (ports_.loggedIn && !ports_.loggedIn()))
        return false;
    run.user = UserData;
    run.key = ports_.key ? ports_.key() : std::string();
    // A builder that reports 0 or fewer strikes still gets one strike per term, so each term sends
    // at least one record.
    run.strikes = std::max(1, builder->strikes);
    run.lists = QuoteTestLists::Read(run.product);
    // A run with nothing to send says where it looked instead of ending at 0.
    const QString path = QFile::decodeName(QuoteTestLists::Path().c_str());
    if (!run.lists.found) {
        MessageBox(MsgKind::Error,
                   QString::fromUtf8("找不到測試設定檔 ") + path +
                       QString::fromUtf8("，無法執行報價測試！"),
                   mbOK);
        return false;
    }
    // Instruments and prices pair up by index, so 3 bonds with 2 prices stop here; the group count
    // is independent.
    if (run.lists.instruments.size() != run.lists.prices.size()) {
        MessageBox(MsgKind::Error,
                   QString::fromUtf8("Test.ini中") +
                       QString::fromUtf8(QuoteTestLists::ListName(run.product)) +
                       QString::fromUtf8("數量不等於Price數量,請重新修改後再執行!"),
                   mbOK);
        return false;
    }
    if (run.lists.instruments.empty() || run.lists.groups.empty()) {
        MessageBox(MsgKind::Error,
                   QString::fromUtf8("測試設定檔 ") + path +
                       QString::fromUtf8(" 中沒有此商品的測試資料（") +
                       QString::fromStdString(QuoteTestLists::Entries(run.product)) +
                       QString::fromUtf8("），請修改後再執行!"),
                   mbOK);
        return false;
    }
    // The count is reset and the status panel cleared only after every check has passed, so a
    // refused run leaves the last result on screen.
    run.count = 0;
    run.summary.clear();
    show(run.product, "0", std::string());
    return true;
}

bool QuoteLoadEngine::groupMembers(int product, const std::string &name,
                                   std::vector<std::string> &members)
{
    const TTradeObj *obj = ProductByDigit(product);
    if (!obj)
        return false;
    for (const TBrkGRPRec &g : obj->QuoteGroups) {
        // Only groups whose Code is "****" and whose trimmed Name equals name match; the first
        // match wins.
        if (g.Code != "****" || trimText(g.Name) != name)
            continue;
        members.clear();
        // Empty entries from the split, as in "X,,Y", are dropped from the member list.
        for (const std::string &code : QuoteTestLists::Split(g.Value))
            if (!code.empty())
                members.push_back(code);
        return true;
    }
    return false;
}

QuoteLoadEngine::Step QuoteLoadEngine::SendOne(QuoteLoadRun &run, size_t i, size_t g, int k, int s)
{
    const NewQuoteBuilder *builder = newQuoteBuilder(run.product);
    // Any index outside the lists stops the whole run instead of skipping that record.
    if (!builder || !runLive(run) || i >= run.lists.instruments.size() ||
        i >= run.lists.prices.size() || g >= run.lists.groups.size())
        return Step::Stop;
    NewQuoteOrder order;
    order.instrument = run.lists.instruments[i];
    order.price = run.lists.prices[i];
    order.term = k;
    order.strike = s;
    order.key = run.key;
    const std::string &group = run.lists.groups[g];
    bool market = true;
    std::vector<std::string> members;
    if (builder->toGroups && groupMembers(run.product, group, members)) {
        // A group that does not resolve stays market-wide; a resolved group counts as market-wide
        // only if it contains the member "A".
        market = std::find(members.begin(), members.end(), "A") != members.end();
        order.members = members;
    }
    // Built once with blank numbers first, so a record that cannot be sent
    // takes no sequence number or quote number.
    order.sequence = "00000";
    order.ticket = "Q0000";
    std::string record, refused;
    const NewQuoteResult result = builder->build(order, record, refused);
    if (result == NewQuoteResult::NoStrike) {
        // A missing strike skips just this record; insert returns false for an instrument already
        // seen, so each instrument is logged once per run.
        if (run.strikesLogged.insert(order.instrument).second)
            appLog("GetStrikeRate Error BondId=" + order.instrument +
                       " K-Index =" + std::to_string(s),
                   0);
        return Step::Skipped;
    }
    // Any other refusal stops the whole run, with a log line and a box naming the refused field.
    if (result != NewQuoteResult::Built) {
        appLog(big5("報價資料不符欄位，不予送出[") + refused + "] " + order.instrument + "," +
                   order.price,
               1);
        MessageBox(MsgKind::Error,
                   QString::fromUtf8("報價資料不符欄位，不予送出：") +
                       QString::fromStdString(refused),
                   mbOK);
        return Step::Stop;
    }
    TTradeObj *product = ProductByDigit(run.product);
    if (!product)
        return Step::Stop;
    // Both give their own error box once their last number is out; the run
    // then ends without touching the window again.
    order.sequence = UserData->NextSeqNo();
    if (order.sequence.empty())
        return Step::Stop;
    order.ticket = product->NewQuoteNo();
    if (order.ticket.empty())
        return Step::Stop;
    // The record is built a second time with the real numbers. If that build fails, or the send
    // port is missing or refuses, the run stops, and only the first 22 characters are logged.
    if (builder->build(order, record, refused) != NewQuoteResult::Built || !ports_.send ||
        !ports_.send(record)) {
        appLog(big5("報價未能送出[") + record.substr(0, 22) + "]", 1);
        return Step::Stop;
    }
    ++run.count;
    // For example, the third record of bond X at 1.5 in group G with term 3 reads "[3] X,1.5,G,B";
    // odd terms show B and even terms show S.
    run.summary = "[" + std::to_string(run.count) + "] " + order.instrument + "," + order.price +
                  "," + (market ? big5("全市場") : group) + "," + (k % 2 == 1 ? "B" : "S");
    show(run.product, std::to_string(run.count), run.summary);
    return Step::Sent;
}

void QuoteLoadEngine::EndRun(const QuoteLoadRun &run)
{
    if (!validProduct(run.product))
        return;
    // The final total replaces the last summary in the status panel, and the count label keeps the
    // same number.
    show(run.product, std::to_string(run.count),
         big5("測試結束共[") + std::to_string(run.count) + big5("]筆"));
}

} // namespace korz
