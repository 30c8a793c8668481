#include "desks/common/engine/InquiryAnswerProfile.h"

namespace korz
{
namespace
{
// A field of an inquiry where it lies in one item of the list.
RecordField inItem(const RecordField &f)
{
    return {f.name, f.pos - kHeaderLength, f.width};
}
} // namespace

LayoutRows InquiryAnswerProfile::layoutRows() const
{
    const InquiryAnswerFields &f = fields;
    const std::string inquiry = code("102"), list = code("115");
    LayoutRows rows;
    rows.fields(inquiry, {f.serial, f.party, f.trader, f.inquiryNo, f.amount, f.time, f.indexCode})
        .length(inquiry, inquiryLength)
        .fields(list, {f.listCount})
        .items(list, {inItem(f.serial), inItem(f.party), inItem(f.trader), inItem(f.inquiryNo),
                      inItem(f.amount), inItem(f.time), inItem(f.indexCode)})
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
    for (const RecordField &p : f.product)
        rows.fields(inquiry, {p}).items(list, {inItem(p)});
    return rows;
}

} // namespace korz
