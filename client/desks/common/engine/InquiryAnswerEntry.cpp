#include "desks/common/engine/InquiryAnswerEntry.h"

#include "core/text/CoreText.h"
#include "core/text/TextHelpers.h"
#include "core/text/TypedDecimal.h"
#include "desks/common/engine/InquiryAnswerCells.h"
#include "desks/common/engine/InquiryAnswerEngine.h"
#include "platform/Big5Text.h"
#include "platform/MessageBox.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace korz
{
using namespace answer_cells;

InquiryAnswerEntry::InquiryAnswerEntry(InquiryAnswerEngine &engine) : e_(engine) {}

char InquiryAnswerEntry::KeyPress(int col, int row, const std::string &text, size_t caret, char key)
{
    const AnswerGrid &g = e_.grid();
    if (!g.editable(col))
        return key;
    const AnswerInquiry *inq = e_.inquiryAt(row);
    const int side = g.sideOf(col);
    std::string state;
    if (inq && !isMarker(inq->slot(side))) {
        const AnswerQuote *q = e_.sideQuote(*inq, side);
        state = q ? e_.StateText(q->State) : big5("不知名狀態");
    } else
        state = e_.cell(g.state(side), row);
    if (isOneOf(state, {"申報中", "不報價", "交易中", "成交"})) {
        MessageBox(MsgKind::Warning, fromBig5(state) + q(",不可修改！"), mbOK);
        return 0;
    }
    // The caret counts in the text as the editor holds it, blanks included.
    const std::string t = trimText(text);
    const size_t lead = t.empty() ? 0 : text.find(t.front());
    caret = std::clamp(caret, lead, lead + t.size()) - lead;
    if (t.size() >= 8 && key != kCharBack)
        return 0;
    if (key == kCharBack || key == kCharTab || key == kCharReturn)
        return key;
    if (key != '.' && (key < '0' || key > '9'))
        return 0;
    int intDigits = e_.profile().amountInt, fracDigits = e_.profile().amountFrac;
    if (!g.isAmount(col)) {
        // A rate is typed in the way the inquiry asks to be quoted.
        const InquiryAnswerProfile::QuoteMethod &m = methodOf(row);
        if (m.rateChars > 0 && int(t.size()) >= m.rateChars)
            return 0;
        if (m.rateInt <= 0)
            return key == '.' && t.find('.') != std::string::npos ? 0 : key;
        intDigits = m.rateInt;
        fracDigits = m.rateFrac;
    }
    return TypedDecimalChar(t, caret, key, size_t(intDigits), size_t(fracDigits));
}

const InquiryAnswerProfile::QuoteMethod &InquiryAnswerEntry::methodOf(int row) const
{
    const AnswerInquiry *inq = e_.inquiryAt(row);
    return e_.profile().method(inq ? inq->Method : '\0');
}

bool InquiryAnswerEntry::CheckQuote(int side, int row)
{
    const std::string text = trimText(e_.cell(e_.grid().rate(side), row));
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
    const double ceiling = e_.profile().rateCeiling;
    if (ceiling > 0 && v > ceiling) {
        MessageBox(MsgKind::Error,
                   q(side == 0 ? "買進報價殖利率：" : "賣出報價殖利率：") + shown +
                       q("\r\n     過高,輸入錯誤！"),
                   mbOK);
        return false;
    }
    return true;
}

bool InquiryAnswerEntry::keepRate(AnswerInquiry &inq, int side)
{
    if (!trimText(e_.cell(e_.grid().rate(side), inq.Row)).empty())
        return true;
    const std::string ticket = inq.Ticket, serial = inq.Serial;
    if (!e_.box(MsgKind::Warning, q("已報價的") + fromBig5(sideWord(side)) + q("報價") +
                                      q(methodOf(inq.Row).text) +
                                      q("不可輸入空白！\r\n如欲刪除報價,請按追回！")))
        return false;
    AnswerInquiry *row = e_.findInquiry(ticket, serial);
    if (!row)
        return false;
    const AnswerQuote *quote = e_.sideQuote(*row, side);
    e_.setCell(e_.grid().rate(side), row->Row, quote ? quote->Rate : std::string());
    row->rateTyped[size_t(side)] = false;
    e_.changed();
    return false;
}

bool InquiryAnswerEntry::sendSide(AnswerInquiry &inq, int side, const std::string &state)
{
    const std::weak_ptr<int> alive(e_.life());
    const std::string ticket = inq.Ticket, serial = inq.Serial;
    const bool passed = CheckQuote(side, inq.Row);
    // The box is modal: the window may have closed, the row gone.
    if (alive.expired())
        return false;
    AnswerInquiry *row = e_.findInquiry(ticket, serial);
    if (!row)
        return false;
    if (passed) {
        if (state == big5("已報價"))
            return e_.requests().SendModifyQuote(side, *row);
        return e_.requests().SendNewQuote(side, *row);
    }
    // The refused rate goes; the other side's typed one stays.
    row->rateTyped[size_t(side)] = false;
    e_.model().paintBoth(*row);
    e_.changed();
    return false;
}

void InquiryAnswerEntry::cmdSendClick(const std::string &hint)
{
    AnswerInquiry *inq = nullptr;
    if (!parseHint(hint, inq))
        return;
    const std::string ticket = inq->Ticket, serial = inq->Serial;
    int row = inq->Row;
    double buy = 0, sell = 0;
    const std::string buyText = trimText(e_.cell(e_.grid().col(AnswerCol::cBuyRate), row));
    const std::string sellText = trimText(e_.cell(e_.grid().col(AnswerCol::cSellRate), row));
    // A cell that holds no number ("." alone, "-" of a declined side) is
    // left to the steps below instead of ending the handler unread.
    // Rates rank the other way from yields.
    const bool sellAbove = e_.profile().sellAboveBuyAsks;
    if (cellNumber(buyText, buy) && cellNumber(sellText, sell) &&
        (sellAbove ? sell > buy : sell < buy)) {
        int answer = mrNo;
        if (!e_.box(MsgKind::Warning, q(e_.profile().orderQuestion), mbYes | mbNo, &answer) ||
            answer != mrYes)
            return;
    }
    // The box is modal: the row may have moved or gone meanwhile.
    if (!(inq = e_.findInquiry(ticket, serial)))
        return;
    row = inq->Row;
    double counter = 0;
    if (cellNumber(e_.cell(e_.grid().col(AnswerCol::cCounter), row), counter) && counter > 0) {
        MessageBox(MsgKind::Warning, q(e_.profile().countingWarning), mbOK);
        return;
    }
    // The rates, then (where they are part of the quote) the amounts.
    std::vector<int> zeroChecked = {e_.grid().rate(0), e_.grid().rate(1)};
    if (e_.profile().amountIsQuoted)
        zeroChecked.insert(zeroChecked.end(), {e_.grid().amount(0), e_.grid().amount(1)});
    for (const int col : zeroChecked) {
        const std::string t = trimText(e_.cell(col, row));
        double v = 0;
        // "." alone is no number either: emptied as a zero is.
        if (t == "." || (cellNumber(t, v) && v == 0)) {
            e_.setCell(col, row, std::string());
            if (e_.hooks().focusGrid)
                e_.hooks().focusGrid();
            e_.changed();
            return;
        }
    }
    if (trimText(e_.cell(e_.grid().col(AnswerCol::cBuyRate), row)).empty() &&
        trimText(e_.cell(e_.grid().col(AnswerCol::cSellRate), row)).empty()) {
        MessageBox(MsgKind::Warning, q("請輸入報價") + q(methodOf(row).text) + q("！"), mbOK);
        return;
    }
    const std::string pending = big5("申報中"), noQuote = big5("不報價");
    std::string st[2] = {e_.actionSideState(*inq, 0), e_.actionSideState(*inq, 1)};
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
    auto again = [&]() { return e_.findInquiry(ticket, serial); };
    for (int side = 0; side < 2; ++side) {
        if (blocked[side])
            continue;
        if (!(inq = again()))
            return;
        const int other = 1 - side;
        const bool typed = !trimText(e_.cell(e_.grid().rate(side), inq->Row)).empty();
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

void InquiryAnswerEntry::cmdCancelClick(const std::string &hint)
{
    AnswerInquiry *inq = nullptr;
    if (!parseHint(hint, inq))
        return;
    const std::string pending = big5("申報中"), noQuote = big5("不報價");
    const std::string st[2] = {e_.actionSideState(*inq, 0), e_.actionSideState(*inq, 1)};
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
            e_.requests().SendWithdrawQuote(side, *inq);
}

void InquiryAnswerEntry::cmdNoQuoteClick(const std::string &hint)
{
    AnswerInquiry *inq = nullptr;
    if (!parseHint(hint, inq))
        return;
    const std::string noQuote = big5("不報價");
    const std::string st[2] = {e_.actionSideState(*inq, 0), e_.actionSideState(*inq, 1)};
    if (st[0] == noQuote && st[1] == noQuote) {
        MessageBox(MsgKind::Error, q("已申報不報價！"), mbOK);
        return;
    }
    if (inq->BuySlot == kNotQuoted && inq->SellSlot == kNotQuoted) {
        // A decline that did not leave leaves the row as it was.
        if (!e_.requests().SendNoQuote(*inq)) {
            e_.setInfo(big5("不報價未能送出！") + inq->Ticket);
            e_.changed();
            return;
        }
        inq->buttonsEnabled = false;
        inq->BuySlot = inq->SellSlot = kNoQuote;
        inq->rateTyped = {};
        e_.model().paintBoth(*inq);
        e_.changed();
        return;
    }
    std::string text;
    for (int side = 0; side < 2; ++side)
        if (inq->slot(side) != kNotQuoted)
            text += sideWord(side) + big5("報價") + st[side] + big5("！\r\n");
    MessageBox(MsgKind::Error, fromBig5(text) + q("無法申報不報價！"), mbOK);
}

void InquiryAnswerEntry::cmdDeleteClick()
{
    AnswerInquiry *inq = e_.inquiryOfRow(e_.currentRow());
    if (!inq || !e_.findInquiry(inq->Ticket, inq->Serial))
        return;
    for (int side = 0; side < 2; ++side) {
        const AnswerQuote *quote = e_.sideQuote(*inq, side);
        if (quote && quote->State == AnswerState::Quoted) {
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
        const AnswerQuote *quote = e_.sideQuote(*inq, side);
        if (quote && quote->State == AnswerState::Sending) {
            MessageBox(MsgKind::Error,
                       q(side == 0 ? "買進" : "賣出") +
                           q("報價申報中，尚未收到回覆！\r\n不允許不顯示詢價！"),
                       mbOK);
            return;
        }
    }
    e_.setInfo(big5("詢價單刪除！") + inq->Ticket);
    e_.removeInquiry(size_t(inq - e_.inquiryList().data()));
}

bool InquiryAnswerEntry::AltKeyActs(VirtualKey key) const
{
    if (!e_.inquiryAt(e_.currentRow()))
        return false;
    return key == VK_S || key == VK_C || key == VK_N || key == VK_R || key == VK_I;
}

bool InquiryAnswerEntry::AltKey(VirtualKey key)
{
    if (!AltKeyActs(key))
        return false;
    const AnswerInquiry *inq = e_.inquiryAt(e_.currentRow());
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
        if (e_.inputsEnabled())
            e_.cmdRejectClick();
        break;
    }
    return true;
}

std::string InquiryAnswerEntry::ButtonHint(const AnswerInquiry &inq)
{
    return PadRight(trimText(inq.Ticket), 5, ' ') + PadLeft(trimText(inq.Serial), 5, '0');
}

bool InquiryAnswerEntry::parseHint(const std::string &hint, AnswerInquiry *&inq)
{
    inq = nullptr;
    const std::string ticket = trimText(midText(hint, 1, 5));
    const std::string serial = midText(hint, 6, 5);
    for (AnswerInquiry &i : e_.inquiryList())
        if (trimText(i.Ticket) == ticket && PadLeft(trimText(i.Serial), 5, '0') == serial)
            inq = &i;
    return inq && inq->Row >= 1 && inq->Row < e_.rowCount();
}

} // namespace korz
