#include "desks/common/engine/InquiryProfile.h"

namespace korz
{

LayoutRows InquiryProfile::layoutRows() const
{
    const InquiryRecordFields &f = fields;
    LayoutRows rows;
    rows.fields(newCode, {f.newFlag, f.newSeq, f.newInquiryNo, f.newContract, f.newAmount,
                          f.newIndex, f.newCount})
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
