/*
 * Builds a desk's inquiry profile from its digit. The nine function codes come from the desk's
 * codes for fixed suffixes, and every record field's place is looked up by name in those codes'
 * layouts. The quote validity and the framed row point into arrays that all profiles of one digit
 * share. check() turns a profile whose given values, dialog rows, answer columns, quote methods or
 * cell numbers disagree into std::logic_error. layoutRows() hands the same fields back, grouped by
 * function code.
 */
#include "desks/common/engine/InquiryProfile.h"

#include "core/text/RecordLayout.h"

#include <stdexcept>

namespace korz
{
namespace
{
// A field the layout lacks (the rate index, the option terms) is left as constructed, and
// hasRateIndex() and hasOptionTerms() tell the two cases apart by its width.
InquiryRecordFields inquiryFields(const InquiryProfile &p)
{
    using layout::field;
    InquiryRecordFields f;
    f.newFlag = field(p.newCode, "ResendFlag");
    f.newSeq = field(p.newCode, "SeqNo");
    f.newInquiryNo = field(p.newCode, "InquiryNo");
    f.newAmount = field(p.newCode, "Amount");
    if (layout::hasField(p.newCode, "RateIndex"))
        f.newIndex = field(p.newCode, "RateIndex");
    // The quote method and call or put have no hasField test of their own: they are looked up
    // whenever the strike exists.
    if (layout::hasField(p.newCode, "StrikeRate")) {
        f.newStrike = field(p.newCode, "StrikeRate");
        f.newMethod = field(p.newCode, "QuoteMethod");
        f.newCallPut = field(p.newCode, "PutOrCall");
    }
    f.newCount = field(p.newCode, "NoContraBrokers");
    // One counterparty code's field; the codes repeat after the count.
    f.party = layout::itemField(p.newCode, "ContraBroker");
    f.newLength = layout::length(p.newCode);
    f.delFlag = field(p.deleteCode, "ResendFlag");
    f.delSeq = field(p.deleteCode, "SeqNo");
    f.delInquiryNo = field(p.deleteCode, "InquiryNo");
    f.deleteLength = layout::length(p.deleteCode);
    f.replyInquiryNo = field(p.replyCode, "InquiryNo");
    f.rejectKind = field(p.rejectCode, "AnswerKind");
    f.rejectParty = field(p.rejectCode, "ContraBroker");
    f.rejectTrader = field(p.rejectCode, "Trader");
    f.quoteInquiryNo = field(p.quoteCode, "InquiryNo");
    f.quoteSerial = field(p.quoteCode, "Serial");
    f.quoteParty = field(p.quoteCode, "ContraBroker");
    f.quoteTrader = field(p.quoteCode, "Trader");
    f.quoteTicket = field(p.quoteCode, "QuoteID");
    f.quoteSide = field(p.quoteCode, "Side");
    f.quoteRate = field(p.quoteCode, "Rate");
    f.quoteValidity = field(p.quoteCode, "Validity");
    f.quoteAmount = field(p.quoteCode, "Amount");
    f.withdrawnSerial = field(p.withdrawCode, "Serial");
    f.withdrawnTicket = field(p.withdrawCode, "QuoteID");
    f.tradeFlag = field(p.tradeCode, "ResendFlag");
    f.tradeSeq = field(p.tradeCode, "SeqNo");
    f.tradeTicket = field(p.tradeCode, "TradeTicket");
    f.tradeSerial = field(p.tradeCode, "Serial");
    f.tradeQuote = field(p.tradeCode, "QuoteID");
    f.tradeRate = field(p.tradeCode, "Rate");
    f.tradeLength = layout::length(p.tradeCode);
    f.ackTicket = field(p.ackCode, "TradeTicket");
    f.dealTrade = field(p.dealCode, "TradeTicket");
    f.dealBook = field(p.dealCode, "BookTicket");
    f.dealQuote = field(p.dealCode, "QuoteID");
    f.dealParty = field(p.dealCode, "ContraBroker");
    f.dealQuantity = field(p.dealCode, "Quantity");
    f.dealRate = field(p.dealCode, "Rate");
    f.dealTime = field(p.dealCode, "DealTime");
    f.dealLength = layout::length(p.dealCode);
    return f;
}

// What every inquiry window of a desk shares, per digit.
int quoteValidities[5];
// Both arrays are indexed by the desk's digit, so the constructor needs a digit from 0 to 4.
// Profiles of the same digit point at the same slot, which is how every inquiry window of a desk
// reads one quote validity and one framed row.
int framedRows[5];
} // namespace

// fields is initialised last and reads newCode through dealCode from *this. This works only
// because the struct declares those codes before fields.
InquiryProfile::InquiryProfile(int digit)
    : desk(digit), newCode(desk.code("101")), deleteCode(desk.code("111")),
      replyCode(desk.code("110")), rejectCode(desk.code("104")), quoteCode(desk.code("107")),
      withdrawCode(desk.code("109")), tradeCode(desk.code("116")), ackCode(desk.code("117")),
      dealCode(desk.code("220")), quoteValidity(&quoteValidities[digit]),
      framedRow(&framedRows[digit]), fields(inquiryFields(*this))
{
}

void InquiryProfile::check() const
{
    // The rate index's missing-text is required only below, where the layout carries the index.
    requireGiven("InquiryProfile", confirm.tag, confirm.caption, confirm.rows,
                 confirm.amountOneDecimal, confirm.width, confirm.height, contractFields,
                 confirm.dealNamesParty, confirm.partyTail, inquiryColumns, printCell, dealCell,
                 keyCell, headColour, closeCode, contractFirst, amountCaption, printTitle,
                 printPadsRight, printDealer, contractRefusal, buyQuoteDeal, sellQuoteDeal,
                 ackErrorNamesTicket, quoteDiagnostics, logEveryUnknownCode, logReceivedOnEntry,
                 logTraderText, answerMenu, amountMaxLength, answerColumns, answerTitleHeight,
                 answerTicketsFaint, inquiryBoldColumns, inquiryFaint, fixedDecimals, testQuotes);
    // Only a desk whose inquiry carries a rate index names it when missing.
    if (hasRateIndex())
        requireGiven("InquiryProfile", indexMissingTail);
    // Every row of the dialog but the contract date is every desk's.
    using Item = Confirm::Item;
    // Each of these five items must appear in some row. DueDate, CallPut and Strike may be absent,
    // and a repeated row is not refused.
    for (const Item item : {Item::Key, Item::Rate, Item::Side, Item::Party, Item::Amount}) {
        bool found = false;
        for (const Confirm::Row &row : confirm.rows.get())
            found = found || row.item == item;
        if (!found)
            throw std::logic_error("InquiryProfile: the dialog lacks one of its rows");
    }
    // Every answer role once, the quote method's where the desk asks for one.
    for (int r = int(AnswerRole::Broker); r <= int(AnswerRole::SellCounter); ++r) {
        // Each role must have exactly one column. Method is the exception: it needs one only when
        // the desk has quote methods and none otherwise. A desk without methods but with a Method
        // column therefore fails here.
        int found = 0;
        for (const AnswerColumn &c : answerColumns.get())
            found += int(c.role) == r;
        const bool wanted = AnswerRole(r) != AnswerRole::Method || !methods.empty();
        if (found != (wanted ? 1 : 0))
            throw std::logic_error("InquiryProfile: an answer column missing or twice");
    }
    // An option desk's grid and dialog show the method, so it must list at least one.
    if (hasOptionTerms() && methods.empty())
        throw std::logic_error("InquiryProfile: an option's inquiry without its quote methods");
    const int cells = int(inquiryColumns.get().size());
    // Cell 0 is the target, so these cells must name a later column. With three columns, only 1
    // and 2 pass.
    for (const int cell : {printCell.get(), dealCell.get(), keyCell.get()})
        if (cell < 1 || cell >= cells)
            throw std::logic_error("InquiryProfile: a cell beyond the inquiry grid's columns");
}

// A linear search. Once check() has passed, each role appears at most once, so the first match is
// the only one.
int InquiryProfile::answerColumn(AnswerRole role) const
{
    const std::vector<AnswerColumn> &columns = answerColumns;
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].role == role)
            return int(i);
    return -1;
}

// The pointer points into methods and stays valid while the profile lives and methods is not
// changed.
const InquiryProfile::QuoteMethod *InquiryProfile::method(const std::string &code) const
{
    for (const QuoteMethod &m : methods)
        if (code == m.code)
            return &m;
    return nullptr;
}

LayoutRows InquiryProfile::layoutRows() const
{
    const InquiryRecordFields &f = fields;
    LayoutRows rows;
    // The new inquiry's fields follow in this order: flag, sequence, inquiry number, the desk's
    // contract fields, amount, then the index and option terms only where the desk has them, and
    // the count last. Fields of width 0 are kept out.
    std::vector<RecordField> newFields = {f.newFlag, f.newSeq, f.newInquiryNo};
    for (const RecordField &c : contractFields.get())
        newFields.push_back(c);
    newFields.push_back(f.newAmount);
    if (hasRateIndex())
        newFields.push_back(f.newIndex);
    if (hasOptionTerms())
        for (const RecordField &t : {f.newStrike, f.newMethod, f.newCallPut})
            newFields.push_back(t);
    newFields.push_back(f.newCount);
    // Each call records one function code's fields, items or length. The counterparty code is
    // given as an item after the fixed fields.
    rows.fields(newCode, newFields)
        .items(newCode, {f.party})
        .length(newCode, f.newLength)
        .fields(deleteCode, {f.delFlag, f.delSeq, f.delInquiryNo})
        .length(deleteCode, f.deleteLength)
        .fields(replyCode, {f.replyInquiryNo})
        .fields(rejectCode, {f.rejectKind, f.rejectParty, f.rejectTrader})
        .fields(quoteCode,
                {f.quoteInquiryNo, f.quoteSerial, f.quoteParty, f.quoteTrader, f.quoteTicket,
                 f.quoteSide, f.quoteRate, f.quoteValidity, f.quoteAmount})
        .fields(withdrawCode, {f.withdrawnSerial, f.withdrawnTicket})
        .fields(tradeCode,
                {f.tradeFlag, f.tradeSeq, f.tradeTicket, f.tradeSerial, f.tradeQuote, f.tradeRate})
        .length(tradeCode, f.tradeLength)
        .fields(ackCode, {f.ackTicket})
        .fields(dealCode, {f.dealTrade, f.dealBook, f.dealQuote, f.dealParty, f.dealQuantity,
                           f.dealRate, f.dealTime})
        .length(dealCode, f.dealLength);
    return rows;
}

} // namespace korz
