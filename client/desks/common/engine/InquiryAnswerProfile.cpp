#include "desks/common/engine/InquiryAnswerProfile.h"

#include "core/text/RecordLayout.h"

namespace korz
{
namespace
{
// A field of an inquiry where it lies in one item of the list.
RecordField inItem(const RecordField &f)
{
    return {f.name, f.pos - kHeaderLength, f.width};
}
InquiryAnswerFields answerFields(const DeskDigit &desk)
{
    using layout::field;
    const std::string inquiry = desk.code("102"), list = desk.code("115"),
                      answer = desk.code("103"), quote = desk.code("105"),
                      change = desk.code("118"), withdraw = desk.code("108"),
                      ack = desk.code("106"), withdrawn = desk.code("113"),
                      deleted = desk.code("112"), end = desk.code("119"), deal = desk.code("220");
    InquiryAnswerFields f;
    f.serial = field(inquiry, "Serial");
    f.party = field(inquiry, "ContraBroker");
    f.trader = field(inquiry, "Trader");
    f.inquiryNo = field(inquiry, "InquiryNo");
    f.amount = field(inquiry, "Amount");
    f.time = field(inquiry, "InquiryTime");
    f.listCount = field(list, "NoInquiries");
    f.answerKind = field(answer, "AnswerKind");
    f.answerInquiryNo = field(answer, "InquiryNo");
    f.answerSerial = field(answer, "Serial");
    f.answerLength = layout::length(answer);
    f.newFlag = field(quote, "ResendFlag");
    f.newSeq = field(quote, "SeqNo");
    f.newQuote = field(quote, "QuoteID");
    f.newInquiryNo = field(quote, "InquiryNo");
    f.newSerial = field(quote, "Serial");
    f.newSide = field(quote, "Side");
    f.newRate = field(quote, "Rate");
    f.newAmount = field(quote, "Amount");
    f.newLength = layout::length(quote);
    f.changeFlag = field(change, "ResendFlag");
    f.changeSeq = field(change, "SeqNo");
    f.changeQuote = field(change, "QuoteID");
    f.changeRate = field(change, "Rate");
    f.changeLength = layout::length(change);
    f.withdrawFlag = field(withdraw, "ResendFlag");
    f.withdrawSeq = field(withdraw, "SeqNo");
    f.withdrawQuote = field(withdraw, "QuoteID");
    f.withdrawLength = layout::length(withdraw);
    f.ackQuote = field(ack, "QuoteID");
    f.ackSeconds = field(ack, "Validity");
    f.withdrawnQuote = field(withdrawn, "QuoteID");
    f.deletedSerial = field(deleted, "Serial");
    f.deletedInquiryNo = field(deleted, "InquiryNo");
    f.endQuote = field(end, "QuoteID");
    f.dealTrade = field(deal, "TradeTicket");
    f.dealQuote = field(deal, "QuoteID");
    f.dealParty = field(deal, "ContraBroker");
    f.dealRate = field(deal, "Rate");
    f.dealTime = field(deal, "DealTime");
    return f;
}
} // namespace

InquiryAnswerProfile::InquiryAnswerProfile(int digit)
    : desk(digit), inquiryLength(layout::length(desk.code("102"))), fields(answerFields(desk))
{
}

void InquiryAnswerProfile::check() const
{
    requireGiven("InquiryAnswerProfile", caption, titles, widths, alignments, clientWidth,
                 itemField, itemIsRateIndex, productFields, productText, productColoured,
                 keyStopCol, endMovesTo, amountInt, amountFrac, rateInt, rateFrac, sellAboveBuyAsks,
                 orderQuestion, dealFailureLines, answerCountLimit, dealNotice, resendCarriesAmount,
                 resendNamesMissingInquiry);
}

LayoutRows InquiryAnswerProfile::layoutRows() const
{
    const InquiryAnswerFields &f = fields;
    const std::string inquiry = code("102"), list = code("115");
    LayoutRows rows;
    rows.fields(inquiry, {f.serial, f.party, f.trader, f.inquiryNo, f.amount, f.time})
        .length(inquiry, inquiryLength)
        .fields(list, {f.listCount})
        .items(list, {inItem(f.serial), inItem(f.party), inItem(f.trader), inItem(f.inquiryNo),
                      inItem(f.amount), inItem(f.time)})
        .length(code("114"), kHeaderLength)
        .fields(code("103"), {f.answerKind, f.answerInquiryNo, f.answerSerial})
        .length(code("103"), f.answerLength)
        .fields(code("105"), {f.newFlag, f.newSeq, f.newQuote, f.newInquiryNo, f.newSerial,
                              f.newSide, f.newRate, f.newAmount})
        .length(code("105"), f.newLength)
        .fields(code("118"), {f.changeFlag, f.changeSeq, f.changeQuote, f.changeRate})
        .length(code("118"), f.changeLength)
        .fields(code("108"), {f.withdrawFlag, f.withdrawSeq, f.withdrawQuote})
        .length(code("108"), f.withdrawLength)
        .fields(code("106"), {f.ackQuote, f.ackSeconds})
        .fields(code("113"), {f.withdrawnQuote})
        .fields(code("112"), {f.deletedSerial, f.deletedInquiryNo})
        .fields(code("119"), {f.endQuote})
        .fields(code("220"), {f.dealTrade, f.dealQuote, f.dealParty, f.dealRate, f.dealTime});
    rows.fields(inquiry, {itemField.get()}).items(list, {inItem(itemField.get())});
    for (const RecordField &p : productFields.get())
        rows.fields(inquiry, {p}).items(list, {inItem(p)});
    return rows;
}

} // namespace korz
