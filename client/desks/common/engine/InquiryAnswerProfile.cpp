/*
 * Builds a desk's inquiry answer profile. The constructor takes the desk digit, measures the
 * inquiry record and looks up every answer-record field by name in the layouts of the desk's
 * function codes. The desk then fills the Required values, and check() verifies that they were
 * given and agree with each other. grid() maps the column list into an AnswerGrid, and method()
 * and knowsMethod() find quote methods by code. layoutRows() lists each record's fields, item
 * fields and lengths by function code, with the desk's own item, product, change-amount and method
 * fields added after the shared ones.
 */
#include "desks/common/engine/InquiryAnswerProfile.h"

#include "core/text/CoreText.h"
#include "core/text/RecordLayout.h"

#include <stdexcept>

namespace korz
{
namespace
{
// A field of an inquiry where it lies in one item of the list.
RecordField inItem(const RecordField &f)
{
    // List items carry an inquiry's body without its header, so positions shift back by the header
    // length: a field at kHeaderLength + 12 in xx02 lies at 12 within an item.
    return {f.name, f.pos - kHeaderLength, f.width};
}
InquiryAnswerFields answerFields(const DeskDigit &desk)
{
    using layout::field;
    // Each code is the desk's digit joined to the three-digit suffix, so one profile names only
    // its own desk's records.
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
    // Without an Amount field the change amount keeps width 0, which layoutRows and the header's
    // users treat as absent.
    if (layout::hasField(change, "Amount"))
        f.changeAmount = field(change, "Amount");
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
    // The first Required left unset raises the error. extraColumns, wideTexts and methodField are
    // not Required and may stay empty.
    requireGiven("InquiryAnswerProfile", caption, titles, widths, alignments, columns,
                 sellAmountEditable, clientWidth, itemField, itemIsRateIndex, productFields,
                 productText, productColoured, blueColumns, ticketColoured, dealtColoured,
                 toolbarColour, keyStopCol, endMovesTo, amountInt, amountFrac, methods, rateCeiling,
                 amountIsQuoted, countingWarning, sellAboveBuyAsks, orderQuestion, dealFailureLines,
                 everyAckSetsSeconds, answerCountLimit, dealNotice, resendCarriesAmount,
                 resendNamesMissingInquiry);
    const size_t n = titles->size();
    // There must be at least one title per part, and exactly as many widths and alignments as
    // titles.
    if (n < size_t(AnswerCol::kColumns) || widths->size() != n || alignments->size() != n)
        throw std::logic_error("InquiryAnswerProfile: titles, widths and alignments differ");
    if (columns->size() != size_t(AnswerCol::kColumns))
        throw std::logic_error("InquiryAnswerProfile: columns names every part once");
    // Every column holds one part or one further column.
    std::vector<int> held(n, 0);
    // Each column must be claimed exactly once, by a part or by an extra column with a text hook.
    // With n = 10, nine parts plus one extra at 9 pass; two parts on column 3 make held[3] = 2 and
    // throw. Indices outside the grid are skipped here.
    for (int c : columns.get())
        if (c >= 0 && size_t(c) < n)
            ++held[size_t(c)];
    for (const ExtraColumn &x : extraColumns)
        if (x.col >= 0 && size_t(x.col) < n && x.text)
            ++held[size_t(x.col)];
    for (int h : held)
        if (h != 1)
            throw std::logic_error("InquiryAnswerProfile: a column holds no part, or two");
    // One method needs no methodField, but several must be told apart by it.
    if (methods->empty() || (methods->size() > 1 && methodField.width <= 0))
        throw std::logic_error("InquiryAnswerProfile: the desk gave no methodField");
}

AnswerGrid InquiryAnswerProfile::grid() const
{
    AnswerGrid g;
    g.columns = int(titles->size());
    // Relies on check() having run, since columns->at throws when columns is shorter than g.at.
    for (size_t i = 0; i < g.at.size(); ++i)
        g.at[i] = columns->at(i);
    g.sellAmountEditable = sellAmountEditable;
    return g;
}

std::string InquiryAnswerProfile::slashedDate(const std::string &field)
{
    const std::string date = trimText(field);
    // Only an 8-character trimmed field is split 4/2/2, so "12345678" gives "1234/56/78"; anything
    // else comes back trimmed.
    if (date.size() != 8)
        return date;
    return date.substr(0, 4) + "/" + date.substr(4, 2) + "/" + date.substr(6, 2);
}

bool InquiryAnswerProfile::knowsMethod(char code) const
{
    for (const QuoteMethod &m : methods.get())
        if (m.code == code)
            return true;
    return false;
}

const InquiryAnswerProfile::QuoteMethod &InquiryAnswerProfile::method(char code) const
{
    for (const QuoteMethod &m : methods.get())
        if (m.code == code)
            return m;
    // An unknown code falls back to the first method, which is safe only because check() refuses
    // an empty methods list.
    return methods->front();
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
    // The item field and each product field are read both from a single inquiry and from every
    // list item, with the item positions shifted by inItem.
    rows.fields(inquiry, {itemField.get()}).items(list, {inItem(itemField.get())});
    for (const RecordField &p : productFields.get())
        rows.fields(inquiry, {p}).items(list, {inItem(p)});
    if (f.changeAmount.width > 0)
        rows.fields(code("118"), {f.changeAmount});
    // The method field is registered only for desks that gave one (width above 0).
    if (methodField.width > 0)
        rows.fields(inquiry, {methodField}).items(list, {inItem(methodField)});
    return rows;
}

} // namespace korz
