#include "desks/common/engine/InquiryAnswerEngine.h"

#include "core/products/TTradeObj.h"
#include "core/text/CommandCodes.h"
#include "core/text/CoreText.h"
#include "desks/common/engine/InquiryAnswerCells.h"
#include "desks/common/frame/engine/DeskFrame.h"
#include "platform/Big5Text.h"
#include "platform/MessageBox.h"

namespace korz
{
using namespace answer_cells;

InquiryAnswerEngine::InquiryAnswerEngine(const InquiryAnswerProfile &profile, DeskFrame &frame,
                                         Hooks hooks)
    : profile_(profile), grid_(profile.grid()), frame_(frame), hooks_(std::move(hooks)),
      model_(*this), entry_(*this), requests_(*this), replies_(*this), commands_(frame)
{
    rejectCaption_ = "不接受詢價[&R]";
    panel2_ = big5("接受全市場詢價");
    info_ = big5("申報訊息");
    // A record and a dialog's reply arrive alike.
    auto record = [this](const std::string &text) { replies_.ProcessTcpData(text); };
    commands_.set(cmTCPData, record);
    commands_.set(cmDialogReply, record);
}

InquiryAnswerEngine::~InquiryAnswerEngine() = default;

TTradeObj *InquiryAnswerEngine::product() const
{
    return profile_.product();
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
    setInfo(big5("要求詢價單資料"));
    if (!requests_.RequestList())
        // No list will come: the window is ready at once.
        enableUserInputs(true);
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

// ---------------------------------------------------------------- lookups

const AnswerInquiry *InquiryAnswerEngine::inquiryAt(int row) const
{
    for (const AnswerInquiry &i : inquiries_)
        if (i.Row == row)
            return &i;
    return nullptr;
}

void InquiryAnswerEngine::typeCell(int col, int row, const std::string &text)
{
    if (cell(col, row) == text)
        return; // the editor showing the cell, nothing typed
    model_.setCell(col, row, text);
    AnswerInquiry *inq = inquiryOfRow(row);
    for (int side : {0, 1})
        if (inq && col == grid_.rate(side))
            inq->rateTyped[size_t(side)] = true;
}

AnswerInquiry *InquiryAnswerEngine::inquiryOfRow(int row)
{
    for (AnswerInquiry &i : inquiries_)
        if (i.Row == row)
            return &i;
    return nullptr;
}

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
    model_.renumber();
    model_.removeRow(row);
    model_.repaintAll();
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

std::vector<InquiryAnswerEngine::Unsent> InquiryAnswerEngine::UnsentAnswers() const
{
    // The same value as sent, also as typed another way ("1.5", "1.50").
    const auto same = [](const std::string &typed, const std::string &sent) {
        double a = 0, b = 0;
        return typed == trimText(sent) || (cellNumber(typed, a) && cellNumber(sent, b) && a == b);
    };
    std::vector<Unsent> unsent;
    for (const AnswerInquiry &inq : inquiries_)
        for (int side : {0, 1}) {
            const AnswerQuote *quote = sideQuote(inq, side);
            std::vector<std::pair<int, std::string>> parts = {
                {grid_.rate(side), quote ? quote->Rate : std::string()}};
            if (profile_.amountIsQuoted)
                parts.push_back({grid_.amount(side), quote ? quote->Amount : inq.Amount});
            for (const auto &[col, sent] : parts) {
                const std::string typed = trimText(cell(col, inq.Row));
                // Emptied or declined ("-"): nothing typed to send.
                if (typed.empty() || typed == "-" || same(typed, sent))
                    continue;
                unsent.push_back({trimText(inq.Form) + " " + sideWord(side) + "=" + typed,
                                  col == grid_.amount(side)});
            }
        }
    return unsent;
}

bool InquiryAnswerEngine::CloseMinimises() const
{
    return hooks_.loggedIn && hooks_.loggedIn() && !inquiries_.empty();
}

} // namespace korz
