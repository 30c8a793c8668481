/*
 * Builds the host record for a new quote from a value set, and packages that step as the quote
 * load generator's builder for one desk. BuildNewQuote writes the header, the profile's product
 * fields, the price terms and the counterparty list into a RecordWriter sized to the profile's
 * new-quote length. NewQuoteBuilderOf wraps it in a closure that turns a load order into those
 * values through the profile's loadOrder hook. enterNewQuoteBuilder registers that builder under
 * the desk's number.
 */
#include "desks/common/engine/NewQuoteRecord.h"

#include "core/products/TRateIndexList.h"
#include "core/text/CoreText.h"
#include "desks/common/frame/engine/RecordKit.h"
#include "platform/Clock.h"

#include <algorithm>

namespace korz
{

bool BuildNewQuote(const QuoteProfile &p, const NewQuoteValues &q, RecordWriter &w)
{
    const QuoteRecordFields &f = p.fields;
    w.text(HeaderField::FunCode, p.newCode);
    w.text(HeaderField::FormID, formIdOfKey(q.key));
    w.text(HeaderField::MsgTime, q.time);
    w.text(HeaderField::ErrorCode, "0000");
    w.text(f.flag, "N");
    w.text(f.seq, q.sequence);
    w.text(f.ticket, q.ticket);
    // When the profile does not fill its product fields, an empty text is written into a one-wide
    // "instrument" field instead.
    if (!p.fillProductFields(w, q.rowKeys, q.side))
        w.text(RecordField{"instrument", 1, 0}, "");
    w.digits(f.quantity, q.quantity);
    w.rate(f.rate, q.rate);
    w.text(f.anonymity, std::string(1, q.anonymity));
    w.digits(f.range, q.range);
    if (p.usesRateIndex())
        p.fillRateIndex(w, q.rateIndex);
    // Any member equal to "A" marks a whole-market quote: the count goes out as 0 and no party
    // codes follow, whatever else the list holds.
    const bool market = std::find(q.members.begin(), q.members.end(), "A") != q.members.end();
    w.digits(f.count, market ? 0 : (long long)q.members.size());
    if (!market)
        for (const std::string &code : q.members)
            if (!w.appendItem(f.party, code))
                break;
    return w.ok();
}

NewQuoteBuilder NewQuoteBuilderOf(std::shared_ptr<const QuoteProfile> profile)
{
    NewQuoteBuilder b;
    b.strikes = profile->loadStrikes;
    b.toGroups = profile->loadToGroups;
    // The closure keeps the profile alive through its shared pointer for as long as the builder
    // exists.
    b.build = [p = std::move(profile)](const NewQuoteOrder &order, std::string &record,
                                       std::string &refused) {
        NewQuoteValues q;
        // Buys on the first and third term, sells on the second and fourth.
        const bool buy = order.term % 2 == 1;
        // Without a row for this instrument, term and strike the order is skipped as NoStrike and
        // nothing else is filled.
        if (!p->hooks.loadOrder(order.instrument, order.term, order.strike, buy, q.rowKeys, q.side))
            return NewQuoteResult::NoStrike;
        q.key = order.key;
        q.time = Clock::hhmmss();
        q.sequence = order.sequence;
        q.ticket = order.ticket;
        q.members = order.members;
        // A price that does not parse as a decimal, such as "abc", is refused under the name of
        // the rate field.
        if (!parseDecimalText(trimText(order.price), q.rate)) {
            refused = p->fields.rate.name;
            return NewQuoteResult::Refused;
        }
        if (p->usesRateIndex()) {
            if (!RateIndexList || RateIndexList->Count() == 0) {
                refused = p->fields.rateIndex.name;
                return NewQuoteResult::Refused;
            }
            // Only the first rate index of the list is used.
            q.rateIndex = (*RateIndexList)[0].Code;
        }
        RecordWriter w(p->fields.newQuoteLength);
        if (!BuildNewQuote(*p, q, w)) {
            refused = w.refused();
            return NewQuoteResult::Refused;
        }
        record = w.record();
        return NewQuoteResult::Built;
    };
    return b;
}

void enterNewQuoteBuilder(std::shared_ptr<const QuoteProfile> profile)
{
    // The builder is stored under the desk's number, so entering a second profile of the same desk
    // takes that same slot.
    const int digit = profile->desk.number();
    setNewQuoteBuilder(digit, NewQuoteBuilderOf(std::move(profile)));
}

} // namespace korz
