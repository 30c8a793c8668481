// korzgw's part in a desk's inquiries as the other dealer: its inquirer,
// who asks a firm and trades on its quotes (the control commands), and the
// scripted counterparty, a firm that answers every inquiry sent to it after
// a set number of seconds.
#include "exchange/markets/DeskInquiries.h"

#include "exchange/markets/QuoteMarket.h"
#include "stores/GatewayText.h"

#include <algorithm>

namespace korzgw
{

// Builds korzgw's own answerer for a firm. Its trader is the first user of that firm in the user
// data who has a name, else "AutoQuote"; the user field is left unset.
InquiryAnswerer DeskInquiries::houseAnswerer(const std::string &firm) const
{
    InquiryAnswerer who;
    who.firm = firm;
    who.trader = "AutoQuote";
    // The firm's first dealer lends his name.
    for (const GatewayUser &u : logic_.data().users())
        if (u.firm == firm && !u.userName.empty()) {
            who.trader = u.userName;
            break;
        }
    return who;
}

bool DeskInquiries::houseInquiry(const std::string &firm, const std::string &to,
                                 const std::string &index, const std::string &contract,
                                 const std::string &amount, std::string &serial,
                                 std::vector<Envelope> &out, std::string &error)
{
    // Both firms must be known and different, so an inquiry from a firm to itself is refused
    // before any market check.
    if (!logic_.data().hasFirm(firm) || !logic_.data().hasFirm(to) || firm == to) {
        error = "the inquirer and the counterparty are two known firms";
        return false;
    }
    for (const std::string &party : {firm, to})
        if (!market_.firmInMarket(party)) {
            error = party + " is no firm of the " + std::string(desk_.quotes.name) + " market";
            return false;
        }
    // Its deals will be its trader's.
    if (market_.traderOf(firm).empty()) {
        error = firm + " has no trader of " + std::string(desk_.quotes.name);
        return false;
    }
    // An indexed desk needs a two-digit rate index such as "01". A desk without an index needs
    // INDEX empty, so any index given fails here.
    const bool indexRead = indexed() ? index.size() == 2 && allDigits(index) : index.empty();
    if (!indexRead || contract.size() != f_.instrumentWidth ||
        !desk_.instrumentValid(contract, logic_.today()) || !validAmount(amount)) {
        error = "expected " + std::string(indexed() ? "INDEX (2 digits), " : "") +
                desk_.instrumentWord + " " + desk_.instrumentRule + " and AMOUNT (e.g. 05.0)";
        return false;
    }
    // A market refusal wins over the date check: dateRefusal runs only when the market accepts,
    // and it writes its own error.
    const std::string refused = marketRefusal(index, contract);
    if (refused.empty() && !dateRefusal(contract, error).empty())
        return false;
    long long number = 0;
    // The short-circuit order matters: a house number is drawn only after the market accepted and
    // serials remain, so a refused inquiry uses up no number.
    if (!refused.empty() || !serials_.hasLeft() || !houseInquiries_.next(number)) {
        error = refused.empty()
                    ? "the day's inquiry numbers are used up"
                    : "the " + std::string(desk_.quotes.name) + " market has no " +
                          (indexed() ? "rate index " + index + " or " : "") + "inquiry " +
                          desk_.instrumentWord + " " + shownInstrument(contract);
        return false;
    }
    const InquiryAnswerer house = houseAnswerer(firm);
    DeskInquiry inq;
    inq.firm = firm;
    inq.trader = house.trader;
    inq.formID = "00000000";
    // The drawn number is padded to four digits; for example, 7 gives "I0007".
    inq.inquiryNo = "I" + zeroPadded(number, 4);
    inq.contract = contract;
    inq.amount = amount;
    inq.index = index;
    inq.time = logic_.hhmmss();
    InquiryCounterparty cp;
    // houseTrade and the scripted answers find this counterparty by its serial, which is also
    // handed back to the caller.
    nextSerial(cp.serial);
    serial = cp.serial;
    cp.firm = to;
    // runScripted measures its delay from this arrival time.
    cp.arrivedAt = nowSeconds();
    inq.counterparties.push_back(cp);
    inquiries_.push_back(inq);
    // kept is given the stored element at the back of the list, not the local copy.
    kept(inquiries_.back());
    const std::string record = inquiryRecord(serial);
    // Only logged-in users of the counterparty firm who may trade get the record, and nobody gets
    // it when it comes back empty.
    for (const auto &login : logic_.loggedIn())
        if (!record.empty() && market_.firmOf(login.first) == to && market_.mayTrade(login.first))
            out.push_back({login.second, record});
    log("house inquiry " + inq.inquiryNo + " of " + firm + " to " + to + " under " + serial);
    return true;
}

bool DeskInquiries::houseTrade(const std::string &serial, const std::string &ticket,
                               std::string &trade, std::vector<Envelope> &out, std::string &error)
{
    Where at;
    // House inquiries are the ones with no user, so an inquiry sent by a logged-in user cannot be
    // traded through this path.
    if (!findSerial(serial, at) || !inquiries_[at.inquiry].user.empty()) {
        error = "no open inquiry of korzgw's inquirer has the serial " + serial;
        return false;
    }
    expire(out);
    InquiryQuote *q = nullptr;
    // Should two quotes share a ticket, the last one matched is taken.
    for (InquiryQuote &each : inquiries_[at.inquiry].counterparties[at.counterparty].quotes)
        if (each.ticket == ticket)
            q = &each;
    // Only a Live quote trades, so a second call on a quote already Dealt fails here.
    if (!q || q->state != InquiryQuote::State::Live) {
        error = "the quote " + ticket + " is not live under " + serial;
        return false;
    }
    const DeskInquiry &inq = inquiries_[at.inquiry];
    const InquiryCounterparty &cp = inq.counterparties[at.counterparty];
    // The inquirer's firm deals as its trader of the desk.
    const std::string trader = market_.traderOf(inq.firm);
    if (trader.empty()) {
        error = inq.firm + " has no trader of " + std::string(desk_.quotes.name);
        return false;
    }
    std::string why;
    // The quota is tried on the would-be deal before a trade ticket is drawn, which is why the
    // taker's ticket is still empty in it.
    const std::string beyond =
        market_.quotaRefusal(dealOf(inq, *q, DealParty{q->answerer.user, cp.firm, q->ticket},
                                    DealParty{trader, inq.firm, std::string()}),
                             trader, why);
    if (!beyond.empty()) {
        error = "the trade is refused (" + beyond + "): " + why;
        return false;
    }
    // mayDeal is asked first; a trade ticket is drawn only when it allows a deal.
    if (!mayDeal() || !market_.drawTradeTicket(trade)) {
        error = "the day's trade tickets or deal numbers are used up";
        return false;
    }
    q->state = InquiryQuote::State::Dealt;
    kept(inquiries_[at.inquiry]);
    // An answerer without a user, such as one made by houseAnswerer for scripted quotes, gets no
    // deal notice.
    if (!q->answerer.user.empty())
        logic_.push(q->answerer.user,
                    dealNotice(q->answerer.formID, "0000", trade, serial, q->ticket, inq.firm,
                               q->amount, priceText(inq.contract, q->rate), logic_.hhmmss()),
                    out);
    DealParty quoter{q->answerer.user, cp.firm, q->ticket};
    DealParty taker{trader, inq.firm, trade};
    dealt(inq, *q, quoter, taker, out);
    log("inquiry deal " + trade + " on " + serial + "/" + ticket + " between " + inq.firm +
        " and " + cp.firm);
    return true;
}

void DeskInquiries::setScripted(const std::string &firm, int delay, long long bid, long long ask)
{
    // A negative delay switches scripting off by clearing the firm; runScripted then does nothing.
    scriptedFirm_ = delay < 0 ? std::string() : firm;
    scriptedDelay_ = delay;
    scriptedBid_ = bid;
    scriptedAsk_ = ask;
    touched();
    // Inquiries already open are answered too, counted from now.
    const int64_t now = nowSeconds();
    // The firm's unanswered counterparties become due again, and min keeps an earlier arrival. For
    // example, arrived at 100, now 130, delay 20: 130-100 is at least 20, so the next runScripted
    // answers it.
    for (DeskInquiry &inq : inquiries_)
        for (InquiryCounterparty &cp : inq.counterparties)
            if (cp.firm == scriptedFirm_ && cp.quotes.empty() && cp.answer.empty()) {
                cp.scriptedDone = false;
                cp.arrivedAt = std::min(cp.arrivedAt, now);
            }
}

void DeskInquiries::runScripted(std::vector<Envelope> &out)
{
    if (scriptedFirm_.empty() || scriptedDelay_ < 0)
        return;
    const int64_t now = nowSeconds();
    const InquiryAnswerer who = houseAnswerer(scriptedFirm_);
    std::vector<std::string> due;
    // In this first pass, each counterparty whose delay has passed is marked done and its serial
    // collected before any quote is made, so a failed answer below is not tried again.
    for (DeskInquiry &inq : inquiries_)
        for (InquiryCounterparty &cp : inq.counterparties)
            if (cp.firm == scriptedFirm_ && !cp.scriptedDone &&
                now - cp.arrivedAt >= scriptedDelay_) {
                cp.scriptedDone = true;
                kept(inq);
                due.push_back(cp.serial);
            }
    for (const std::string &serial : due) {
        // Each due serial is looked up afresh, and one no longer found is skipped.
        Where at;
        if (!findSerial(serial, at))
            continue;
        const std::string amount = inquiries_[at.inquiry].amount;
        const std::string contract = inquiries_[at.inquiry].contract;
        // Its rates, or the prices they give where the inquiry asks for prices.
        long long bid = scriptedBid_, ask = scriptedAsk_;
        std::string error, buy, sell;
        // Where the desk turns the scripted rates into prices, both bid and ask must convert;
        // otherwise no quote is sent.
        if (desk_.scriptedPrice &&
            (!desk_.scriptedPrice(market_, logic_, contract, logic_.today(), scriptedBid_, bid) ||
             !desk_.scriptedPrice(market_, logic_, contract, logic_.today(), scriptedAsk_, ask)))
            log("scripted answer to " + serial + " failed: no price of " +
                shownInstrument(contract));
        else if (!quote(who, serial, buy, 'B', bid, amount, out, error) ||
                 !quote(who, serial, sell, 'S', ask, amount, out, error))
            log("scripted answer to " + serial + " failed: " + error);
    }
}

} // namespace korzgw
