#include "desks/common/engine/InquiryAnswerEngine.h"

#include "core/objects/TUserData.h"
#include "core/objects/TplixAP.h"
#include "core/products/TRateIndexList.h"
#include "core/products/TTradeObj.h"
#include "core/text/CommandCodes.h"
#include "core/text/CoreText.h"
#include "core/text/TextHelpers.h"
#include "desks/common/engine/InquiryAnswerCells.h"
#include "desks/common/frame/engine/DeskFrame.h"
#include "desks/common/frame/engine/RecordKit.h"
#include "platform/AppLog.h"
#include "platform/Big5Text.h"
#include "platform/MessageBox.h"
#include "platform/VirtualKeys.h"

#include <cstdio>
#include <cstdlib>

namespace korz
{
using namespace answer_cells;

InquiryAnswerEngine::InquiryAnswerEngine(const InquiryAnswerProfile &profile, DeskFrame &frame,
                                         Hooks hooks)
    : profile_(profile), frame_(frame), hooks_(std::move(hooks))
{
    for (int t = 0; t < kTimers; ++t) {
        timers_[size_t(t)] = std::make_unique<Timer>();
        timers_[size_t(t)]->setEnabled(false);
        timers_[size_t(t)]->setInterval(1000);
        timers_[size_t(t)]->setOnTimer([this, t] { tick(TimerId(t)); });
    }
    rejectCaption_ = "不接受詢價[&R]";
    panel2_ = big5("接受全市場詢價");
    info_ = big5("申報訊息");
    resetGrid();
}

InquiryAnswerEngine::~InquiryAnswerEngine() = default;

TTradeObj *InquiryAnswerEngine::product() const
{
    return profile_.product ? profile_.product() : nullptr;
}

void InquiryAnswerEngine::Start()
{
    refusalItems_.clear();
    if (TTradeObj *p = product()) {
        for (const TBrkGRPRec &g : p->NoInquiryList)
            refusalItems_.push_back(trimText(g.Code + " - " + g.Name));
        if (p->NoInquiryOn && p->NoInquiryIndex != -1) {
            cmdRejectClick();
            cboNoAskGrpChange(p->NoInquiryIndex);
        }
    }
    if (hooks_.fitWidth)
        hooks_.fitWidth();
    enableUserInputs(false);
    listWaitCount_ = 0;
    startTimer(tInizITicket);
    setInfo(big5("要求詢價單資料"));
    if (!send(header("114"), "114")) {
        // No list will come: the window is ready at once.
        stopTimer(tInizITicket);
        listReceived_ = true;
        enableUserInputs(true);
    }
    changed();
}

// ---------------------------------------------------------------- grid

const std::string &InquiryAnswerEngine::cell(int col, int row) const
{
    if (row < 0 || row >= rowCount() || col < 0 || col >= kColumns)
        return emptyText();
    return grid_[size_t(row)][size_t(col)];
}

void InquiryAnswerEngine::setCell(int col, int row, const std::string &text)
{
    if (row < 1 || row >= rowCount() || col < 0 || col >= kColumns)
        return;
    grid_[size_t(row)][size_t(col)] = text;
}

const AnswerInquiry *InquiryAnswerEngine::inquiryAt(int row) const
{
    for (const AnswerInquiry &i : inquiries_)
        if (i.Row == row)
            return &i;
    return nullptr;
}

AnswerInquiry *InquiryAnswerEngine::inquiryOfRow(int row)
{
    for (AnswerInquiry &i : inquiries_)
        if (i.Row == row)
            return &i;
    return nullptr;
}

bool InquiryAnswerEngine::SelectCell(int col, int row)
{
    if (!selectable(col) || row < 1 || row >= rowCount())
        return false;
    currentCol_ = col;
    currentRow_ = row;
    return true;
}

void InquiryAnswerEngine::resetGrid()
{
    grid_.assign(2, Row{});
    for (int c = 0; c < kColumns; ++c)
        grid_[0][size_t(c)] = big5(profile_.titles[c] ? profile_.titles[c] : "");
    currentRow_ = 1;
}

void InquiryAnswerEngine::renumber()
{
    for (size_t i = 0; i < inquiries_.size(); ++i)
        inquiries_[i].Row = int(i) + 1;
    for (AnswerQuote &q : quotes_)
        for (const AnswerInquiry &i : inquiries_)
            if (i.Ticket == q.InquiryTicket)
                q.Row = i.Row;
}

void InquiryAnswerEngine::newRow(AnswerInquiry &inq)
{
    if (!trimText(grid_.back()[cTime]).empty())
        grid_.push_back(Row{});
    renumber();
    Row &r = grid_[size_t(inq.Row) < grid_.size() ? size_t(inq.Row) : grid_.size() - 1];
    r[cBuyState] = r[cSellState] = big5("尚未報價");
    r[cBuyAmount] = r[cSellAmount] = inq.Amount;
    r[cBuyRate].clear();
    r[cSellRate].clear();
    paintBoth(inq);
}

void InquiryAnswerEngine::paintRow(const AnswerInquiry &inq)
{
    if (inq.Row < 1 || inq.Row >= rowCount())
        return;
    Row &r = grid_[size_t(inq.Row)];
    r[cTime] = trimText(inq.Time);
    r[cTicket] = trimText(inq.Ticket);
    r[cBroker] = trimText(inq.BrokerName);
    r[cTrader] = trimText(inq.Trader);
    const std::string name = GetRateIndexName(inq.IndexCode);
    if (name == "-999" || name == "-9999") {
        r[cIndex] = "* " + inq.IndexCode;
        appLog(big5("找不到利率指標對應名稱，指標代號: ") + inq.IndexCode +
                   big5(" 畫面顯示利率指標代碼"),
               1);
    } else
        r[cIndex] = trimText(name);
    r[cForm] = trimText(inq.Form);
}

void InquiryAnswerEngine::paintSide(const AnswerInquiry &inq, int side)
{
    paintRow(inq);
    if (inq.Row < 1 || inq.Row >= rowCount())
        return;
    Row &r = grid_[size_t(inq.Row)];
    const std::string &slot = inq.slot(side);
    const AnswerQuote *q = sideQuote(inq, side);
    r[size_t(stateCol(side))] = shownSideState(inq, side);
    if (q) {
        double v = 0;
        r[size_t(rateCol(side))] = cellNumber(q->Rate, v) ? floatText(v) : trimText(q->Rate);
    } else if (slot == kNoQuote || slot == kNoQuoteFailed)
        r[size_t(rateCol(side))] = "-";
    else
        r[size_t(rateCol(side))].clear();
    r[cCounter] = q ? std::to_string(q->Counter) : "0";
}

void InquiryAnswerEngine::paintBoth(const AnswerInquiry &inq)
{
    paintSide(inq, 0);
    paintSide(inq, 1);
}

void InquiryAnswerEngine::repaintAll()
{
    colouring_ = false;
    for (const AnswerInquiry &i : inquiries_)
        paintBoth(i);
    colouring_ = true;
    changed();
}

bool InquiryAnswerEngine::box(MsgKind kind, const QString &text, unsigned buttons, int *answer)
{
    const std::weak_ptr<int> alive(life_);
    const int a = MessageBox(kind, text, buttons);
    if (alive.expired())
        return false;
    if (answer)
        *answer = a;
    return true;
}

void InquiryAnswerEngine::changed()
{
    if (hooks_.changed)
        hooks_.changed();
}

void InquiryAnswerEngine::setInfo(const std::string &big5Text)
{
    info_ = big5Text;
}

void InquiryAnswerEngine::enableUserInputs(bool on)
{
    inputsEnabled_ = on;
}

int InquiryAnswerEngine::gridWidth(int lineWidth) const
{
    int w = 0;
    for (int c = 0; c < kColumns; ++c)
        if (profile_.widths[c] > 0)
            w += profile_.widths[c] + lineWidth;
    return w;
}

// ---------------------------------------------------------------- lookups

AnswerInquiry *InquiryAnswerEngine::findInquiry(const std::string &ticket,
                                                const std::string &serial)
{
    for (AnswerInquiry &i : inquiries_)
        if (i.Ticket == ticket && i.Serial == serial)
            return &i;
    return nullptr;
}

AnswerQuote *InquiryAnswerEngine::findQuote(const std::string &quoteTicket,
                                            const std::string &inquiryTicket)
{
    for (AnswerQuote &q : quotes_)
        if (q.QuoteTicket == quoteTicket && q.InquiryTicket == inquiryTicket)
            return &q;
    return nullptr;
}

AnswerQuote *InquiryAnswerEngine::findQuote(const std::string &quoteTicket)
{
    for (AnswerQuote &q : quotes_)
        if (q.QuoteTicket == quoteTicket)
            return &q;
    return nullptr;
}

AnswerQuote *InquiryAnswerEngine::sideQuote(const AnswerInquiry &inq, int side)
{
    const std::string &slot = inq.slot(side);
    return isMarker(slot) ? nullptr : findQuote(slot, inq.Ticket);
}

const AnswerQuote *InquiryAnswerEngine::sideQuote(const AnswerInquiry &inq, int side) const
{
    return const_cast<InquiryAnswerEngine *>(this)->sideQuote(inq, side);
}

AnswerInquiry *InquiryAnswerEngine::inquiryOfQuote(const AnswerQuote &q)
{
    for (AnswerInquiry &i : inquiries_)
        if (i.Ticket == q.InquiryTicket && i.slot(q.Side) == q.QuoteTicket)
            return &i;
    return nullptr;
}

std::string InquiryAnswerEngine::ButtonHint(const AnswerInquiry &inq)
{
    return PadRight(trimText(inq.Ticket), 5, ' ') + PadLeft(trimText(inq.Serial), 5, '0');
}

bool InquiryAnswerEngine::parseHint(const std::string &hint, AnswerInquiry *&inq)
{
    inq = nullptr;
    const std::string ticket = trimText(midText(hint, 1, 5));
    const std::string serial = midText(hint, 6, 5);
    for (AnswerInquiry &i : inquiries_)
        if (trimText(i.Ticket) == ticket && PadLeft(trimText(i.Serial), 5, '0') == serial)
            inq = &i;
    return inq && inq->Row >= 1 && inq->Row < rowCount();
}

// ---------------------------------------------------------------- texts

std::string InquiryAnswerEngine::StateText(int state)
{
    const char *t = stateUtf8(state);
    return big5(t ? t : "不知名狀態");
}

std::string InquiryAnswerEngine::shownSideState(const AnswerInquiry &inq, int side) const
{
    const std::string &slot = inq.slot(side);
    if (slot == kNoQuote)
        return big5("不報價");
    if (slot == kNoQuoteFailed)
        return big5("不報價失敗");
    if (slot == kNotQuoted)
        return big5("尚未報價");
    if (slot == kWithdrawn)
        return big5("取消報價");
    const AnswerQuote *q = sideQuote(inq, side);
    return q ? StateText(q->State) : big5("尚未報價");
}

std::string InquiryAnswerEngine::actionSideState(const AnswerInquiry &inq, int side) const
{
    const std::string noQuote = big5("不報價");
    if (cell(cBuyState, inq.Row) == noQuote && cell(cSellState, inq.Row) == noQuote)
        return noQuote;
    const std::string &slot = inq.slot(side);
    if (slot == kNotQuoted)
        return big5("尚未報價");
    if (slot == kWithdrawn)
        return big5("取消報價");
    const AnswerQuote *q = sideQuote(inq, side);
    return q ? StateText(q->State) : big5("不知名狀態");
}

InquiryAnswerEngine::CellStyle InquiryAnswerEngine::cellStyle(int col, int row) const
{
    CellStyle s;
    if (!colouring_ || row < 1)
        return s;
    switch (col) {
    case cTicket:
        s.colour = kDesktop;
        return s;
    case cBroker:
    case cTrader:
        s.colour = kColourBlue;
        return s;
    case cForm:
        if (profile_.productColoured) {
            s.colour = kColourRed;
            s.bold = s.italic = true;
        }
        return s;
    case cCounter:
        s.colour = kColourRed;
        s.bold = true;
        return s;
    default:
        break;
    }
    if (!selectable(col))
        return s;
    const AnswerInquiry *inq = inquiryAt(row);
    if (!inq)
        return s;
    const int side = col <= cBuyRate ? 0 : 1;
    const AnswerQuote *q = sideQuote(*inq, side);
    const bool typed = !cell(rateCol(side), row).empty();
    if ((!q && typed) || (q && q->Action == 0)) {
        s.colour = kColourBlue;
        s.bold = s.italic = true;
    } else if (q && q->Action == 1) {
        s.colour = kColourRed;
        s.bold = s.italic = true;
    } else if (q && (q->State == 0 || q->State == 11)) {
        s.colour = kDesktop;
        s.bold = s.italic = true;
    } else if (q && (q->State == 2 || q->State == 3 || q->State == 4 || q->State == 13)) {
        s.colour = kColourRed;
        s.bold = s.italic = true;
    } else if (q && q->State == 14)
        s.colour = kDesktop;
    return s;
}

// ---------------------------------------------------------------- typing

char InquiryAnswerEngine::KeyPress(int col, int row, const std::string &text, char key)
{
    if (!editable(col))
        return key;
    const AnswerInquiry *inq = inquiryAt(row);
    const int side = col <= cBuyRate ? 0 : 1;
    std::string state;
    if (inq && !isMarker(inq->slot(side))) {
        const AnswerQuote *q = sideQuote(*inq, side);
        state = q ? StateText(q->State) : big5("不知名狀態");
    } else
        state = cell(stateCol(side), row);
    if (isOneOf(state, {"申報中", "不報價", "交易中", "成交"})) {
        MessageBox(MsgKind::Warning, fromBig5(state) + q(",不可修改！"), mbOK);
        return 0;
    }
    const std::string t = trimText(text);
    if (t.size() >= 8 && key != kCharBack)
        return 0;
    if (key == kCharBack || key == kCharTab || key == kCharReturn)
        return key;
    const size_t dot = t.find('.');
    if (key == '.')
        return dot == std::string::npos ? key : 0;
    if (key < '0' || key > '9')
        return 0;
    const bool amount = col == cBuyAmount || col == cSellAmount;
    const int intDigits = amount ? profile_.amountInt : profile_.rateInt;
    const int fracDigits = amount ? profile_.amountFrac : profile_.rateFrac;
    if (dot != std::string::npos)
        key = int(t.size() - dot - 1) < fracDigits ? key : 0;
    else if (int(t.size()) >= intDigits)
        key = '.';
    return key;
}

// ---------------------------------------------------------------- actions

bool InquiryAnswerEngine::CheckQuote(int side, int row)
{
    const std::string text = trimText(cell(rateCol(side), row));
    if (text.empty())
        return false;
    double d = 0;
    if (!parseDecimalText(text, d))
        d = 0;
    const float v = float(d);
    char shown[48];
    std::snprintf(shown, sizeof shown, "%.4f", double(v));
    if (v == 0) {
        MessageBox(MsgKind::Error,
                   q(side == 0 ? "買進報價不可為：" : "賣出報價不可為：") + shown +
                       q("\r\n         輸入錯誤！"),
                   mbOK);
        return false;
    }
    if (v > 20) {
        MessageBox(MsgKind::Error,
                   q(side == 0 ? "買進報價殖利率：" : "賣出報價殖利率：") + shown +
                       q("\r\n     過高,輸入錯誤！"),
                   mbOK);
        return false;
    }
    return true;
}

bool InquiryAnswerEngine::keepRate(AnswerInquiry &inq, int side)
{
    if (!trimText(cell(rateCol(side), inq.Row)).empty())
        return true;
    const std::string ticket = inq.Ticket, serial = inq.Serial;
    if (!box(MsgKind::Warning, q("已報價的") + fromBig5(sideWord(side)) +
                                   q("報價殖利率不可輸入空白！\r\n如欲刪除報價,請按追回！")))
        return false;
    AnswerInquiry *row = findInquiry(ticket, serial);
    if (!row)
        return false;
    const AnswerQuote *quote = sideQuote(*row, side);
    grid_[size_t(row->Row)][size_t(rateCol(side))] = quote ? quote->Rate : std::string();
    changed();
    return false;
}

bool InquiryAnswerEngine::sendSide(AnswerInquiry &inq, int side, const std::string &state)
{
    const std::weak_ptr<int> alive(life_);
    const std::string ticket = inq.Ticket, serial = inq.Serial;
    const bool passed = CheckQuote(side, inq.Row);
    // The box is modal: the window may have closed, the row gone.
    if (alive.expired())
        return false;
    AnswerInquiry *row = findInquiry(ticket, serial);
    if (!row)
        return false;
    if (passed) {
        if (state == big5("已報價"))
            return SendModifyQuote(side, *row);
        return SendNewQuote(side, *row);
    }
    paintBoth(*row);
    changed();
    return false;
}

void InquiryAnswerEngine::cmdSendClick(const std::string &hint)
{
    AnswerInquiry *inq = nullptr;
    if (!parseHint(hint, inq))
        return;
    const std::string ticket = inq->Ticket, serial = inq->Serial;
    int row = inq->Row;
    double buy = 0, sell = 0;
    const std::string buyText = trimText(cell(cBuyRate, row));
    const std::string sellText = trimText(cell(cSellRate, row));
    // A cell that holds no number ("." alone, "-" of a declined side) is
    // left to the steps below instead of ending the handler unread.
    if (cellNumber(buyText, buy) && cellNumber(sellText, sell) && sell < buy) {
        int answer = mrNo;
        if (!box(MsgKind::Warning,
                 q("提醒您:\r\n\r\n賣出利率應大於或等於買進利率！\r\n\r\n請再次確認!\r\n\r\n"
                   "Yes︰繼續傳送資料；No︰返回修改價格"),
                 mbYes | mbNo, &answer) ||
            answer != mrYes)
            return;
    }
    // The box is modal: the row may have moved or gone meanwhile.
    if (!(inq = findInquiry(ticket, serial)))
        return;
    row = inq->Row;
    double counter = 0;
    if (cellNumber(cell(cCounter, row), counter) && counter > 0) {
        MessageBox(MsgKind::Warning, q("該詢價單報價中,請稍後再報價！"), mbOK);
        return;
    }
    for (int side = 0; side < 2; ++side) {
        const std::string t = trimText(cell(rateCol(side), row));
        double v = 0;
        // "." alone is no rate either: emptied as a zero rate is.
        if (t == "." || (cellNumber(t, v) && v == 0)) {
            grid_[size_t(row)][size_t(rateCol(side))].clear();
            if (hooks_.focusGrid)
                hooks_.focusGrid();
            changed();
            return;
        }
    }
    if (trimText(cell(cBuyRate, row)).empty() && trimText(cell(cSellRate, row)).empty()) {
        MessageBox(MsgKind::Warning, q("請輸入報價殖利率！"), mbOK);
        return;
    }
    const std::string pending = big5("申報中"), noQuote = big5("不報價");
    std::string st[2] = {actionSideState(*inq, 0), actionSideState(*inq, 1)};
    if (st[0] == pending || st[1] == pending)
        return;
    if (st[0] == noQuote && st[1] == noQuote) {
        MessageBox(MsgKind::Warning, q("已申報不報價！"), mbOK);
        return;
    }
    bool blocked[2] = {false, false};
    std::string blockText[2];
    for (int side = 0; side < 2; ++side)
        if (isOneOf(st[side], {"申報中", "成交", "交易中"})) {
            blocked[side] = true;
            blockText[side] = sideWord(side) + big5("報價") + st[side] + big5("！\r\n");
        }
    if (blocked[0] && blocked[1]) {
        MessageBox(MsgKind::Error,
                   fromBig5(blockText[0] + blockText[1]) + q("無法申報報價！\r\n") +
                       fromBig5(inq->Ticket),
                   mbOK);
        return;
    }
    const std::string quoted = big5("已報價");
    auto again = [&]() { return findInquiry(ticket, serial); };
    for (int side = 0; side < 2; ++side) {
        if (blocked[side])
            continue;
        if (!(inq = again()))
            return;
        const int other = 1 - side;
        const bool typed = !trimText(cell(rateCol(side), inq->Row)).empty();
        if (inq->slot(side) == kNotQuoted && typed) {
            if (st[other] == quoted && !keepRate(*inq, other))
                return;
            if (!sendSide(*inq, side, st[side]))
                return;
        } else if (isOneOf(st[side], {"已報價", "報價逾時", "成交失敗", "修改失敗", "追回失敗"})) {
            if (!keepRate(*inq, side) || !sendSide(*inq, side, st[side]))
                return;
        } else if (st[side] == big5("新增失敗") ||
                   (st[side] == big5("取消報價") && (side == 1 || typed))) {
            if (!sendSide(*inq, side, st[side]))
                return;
        }
    }
}

void InquiryAnswerEngine::cmdCancelClick(const std::string &hint)
{
    AnswerInquiry *inq = nullptr;
    if (!parseHint(hint, inq))
        return;
    const std::string pending = big5("申報中"), noQuote = big5("不報價");
    const std::string st[2] = {actionSideState(*inq, 0), actionSideState(*inq, 1)};
    if (st[0] == pending || st[1] == pending)
        return;
    if (st[0] == noQuote && st[1] == noQuote) {
        MessageBox(MsgKind::Error, q("已申報不報價！"), mbOK);
        return;
    }
    std::string text[2];
    bool can[2];
    for (int side = 0; side < 2; ++side) {
        can[side] = isOneOf(st[side], {"已報價", "修改失敗", "追回失敗"});
        if (can[side])
            continue;
        const std::string &slot = inq->slot(side);
        const std::string lead = sideWord(side) + big5("報價：");
        text[side] = (slot == kWithdrawn || slot == kNotQuoted)
                         ? lead + st[side] + big5("！\r\n")
                         : lead + big5("〔") + slot + big5("〕") + st[side] + big5("！\r\n");
    }
    if (!can[0] && !can[1]) {
        MessageBox(MsgKind::Error,
                   q("詢價單號：") + fromBig5(inq->Ticket) + "\r\n" + fromBig5(text[0] + text[1]) +
                       q("〔無法追回報價！〕"),
                   mbOK);
        return;
    }
    for (int side = 0; side < 2; ++side)
        if (can[side])
            SendWithdrawQuote(side, *inq);
}

void InquiryAnswerEngine::cmdNoQuoteClick(const std::string &hint)
{
    AnswerInquiry *inq = nullptr;
    if (!parseHint(hint, inq))
        return;
    const std::string noQuote = big5("不報價");
    const std::string st[2] = {actionSideState(*inq, 0), actionSideState(*inq, 1)};
    if (st[0] == noQuote && st[1] == noQuote) {
        MessageBox(MsgKind::Error, q("已申報不報價！"), mbOK);
        return;
    }
    if (inq->BuySlot == kNotQuoted && inq->SellSlot == kNotQuoted) {
        // A decline that did not leave leaves the row as it was.
        if (!SendNoQuote(*inq)) {
            setInfo(big5("不報價未能送出！") + inq->Ticket);
            changed();
            return;
        }
        inq->buttonsEnabled = false;
        inq->BuySlot = inq->SellSlot = kNoQuote;
        paintBoth(*inq);
        changed();
        return;
    }
    std::string text;
    for (int side = 0; side < 2; ++side)
        if (inq->slot(side) != kNotQuoted)
            text += sideWord(side) + big5("報價") + st[side] + big5("！\r\n");
    MessageBox(MsgKind::Error, fromBig5(text) + q("無法申報不報價！"), mbOK);
}

void InquiryAnswerEngine::cmdDeleteClick()
{
    AnswerInquiry *inq = inquiryOfRow(currentRow_);
    if (!inq || !findInquiry(inq->Ticket, inq->Serial))
        return;
    for (int side = 0; side < 2; ++side) {
        const AnswerQuote *quote = sideQuote(*inq, side);
        if (quote && quote->State == 9) {
            MessageBox(MsgKind::Error,
                       q(side == 0 ? "買進" : "賣出") +
                           q("報價正在報價計秒中！\r\n不顯示此筆詢價將會收不到報價成交訊息！"
                             "\r\n不允許不顯示詢價！"),
                       mbOK);
            return;
        }
    }
    // A quote still waiting for its reply would lose the reply (and a deal
    // on it) just the same.
    for (int side = 0; side < 2; ++side) {
        const AnswerQuote *quote = sideQuote(*inq, side);
        if (quote && quote->State == 0) {
            MessageBox(MsgKind::Error,
                       q(side == 0 ? "買進" : "賣出") +
                           q("報價申報中，尚未收到回覆！\r\n不允許不顯示詢價！"),
                       mbOK);
            return;
        }
    }
    setInfo(big5("詢價單刪除！") + inq->Ticket);
    removeInquiry(size_t(inq - inquiries_.data()));
}

bool InquiryAnswerEngine::AltKeyActs(VirtualKey key) const
{
    if (!inquiryAt(currentRow_))
        return false;
    return key == VK_S || key == VK_C || key == VK_N || key == VK_R || key == VK_I;
}

bool InquiryAnswerEngine::AltKey(VirtualKey key)
{
    if (!AltKeyActs(key))
        return false;
    const AnswerInquiry *inq = inquiryAt(currentRow_);
    const std::string hint = ButtonHint(*inq);
    switch (key) {
    case VK_S:
        if (inq->buttonsEnabled)
            cmdSendClick(hint);
        break;
    case VK_C:
        if (inq->buttonsEnabled)
            cmdCancelClick(hint);
        break;
    case VK_N:
        if (inq->buttonsEnabled)
            cmdNoQuoteClick(hint);
        break;
    default: // R, I
        if (inputsEnabled_)
            cmdRejectClick();
        break;
    }
    return true;
}

void InquiryAnswerEngine::removeQuotesOf(const AnswerInquiry &inq)
{
    for (size_t i = quotes_.size(); i-- > 0;)
        if (quotes_[i].InquiryTicket == inq.Ticket &&
            (quotes_[i].QuoteTicket == inq.BuySlot || quotes_[i].QuoteTicket == inq.SellSlot))
            quotes_.erase(quotes_.begin() + long(i));
}

void InquiryAnswerEngine::removeInquiry(size_t index)
{
    if (index >= inquiries_.size())
        return;
    const int row = inquiries_[index].Row;
    removeQuotesOf(inquiries_[index]);
    inquiries_.erase(inquiries_.begin() + long(index));
    renumber();
    if (rowCount() < 3)
        resetGrid();
    else if (row >= 1 && row < rowCount()) {
        grid_.erase(grid_.begin() + row);
        if (currentRow_ >= rowCount())
            currentRow_ = rowCount() - 1;
    }
    repaintAll();
}

// ---------------------------------------------------------------- refusal mode

void InquiryAnswerEngine::cmdRejectClick()
{
    TTradeObj *p = product();
    if (!refusalMode_) {
        if (p)
            p->NoInquiryOn = true;
        refusalMode_ = true;
        if (refusalIndex_ < 0 && !refusalItems_.empty()) {
            const int stored = p ? p->NoInquiryIndex : -1;
            refusalIndex_ = stored >= 0 && stored < int(refusalItems_.size()) ? stored : 0;
        }
        cboNoAskGrpChange(refusalIndex_);
        rejectCaption_ = "接受詢價[&I]";
    } else {
        if (p)
            p->NoInquiryOn = false;
        refusalMode_ = false;
        refusalIndex_ = -1;
        rejectCaption_ = "不接受詢價[&R]";
        panel2_ = big5("接受全市場詢價");
    }
    changed();
}

void InquiryAnswerEngine::cboNoAskGrpChange(int index)
{
    if (index < -1 || index >= int(refusalItems_.size()))
        index = -1;
    refusalIndex_ = index;
    if (TTradeObj *p = product())
        p->NoInquiryIndex = index;
    refusalMode_ = true;
    if (index >= 0)
        panel2_ = big5("不接受[") + refusalItems_[size_t(index)].substr(0, 4) + big5("]詢價");
    changed();
}

bool InquiryAnswerEngine::CloseMinimises() const
{
    return hooks_.loggedIn && hooks_.loggedIn() && !inquiries_.empty();
}

} // namespace korz
