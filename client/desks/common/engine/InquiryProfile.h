#pragma once
// What an inquiry window and its trade confirmation differ in from desk to
// desk: the function codes, a few texts, which lines are logged, the grids'
// widths, the product object and the one copy of the quote validity that
// every inquiry window of the desk shares.
#include "desks/common/frame/engine/LayoutRows.h"
#include "desks/common/frame/engine/RecordKit.h"

#include <functional>
#include <string>

namespace korz
{

class TTradeObj;

// Where the fields of the inquiry window's and its confirmation's records lie.
struct InquiryRecordFields {
    // A new inquiry (its counterparty codes follow the count) and its deletion.
    RecordField newFlag, newSeq, newInquiryNo, newContract, newAmount, newIndex, newCount;
    RecordField party; // one counterparty code
    int newLength;
    RecordField delFlag, delSeq, delInquiryNo;
    int deleteLength;
    // The reply to both.
    RecordField replyInquiryNo;
    // A counterparty's decline or refusal.
    RecordField rejectKind, rejectParty, rejectTrader;
    // A quote.
    RecordField quoteInquiryNo, quoteSerial, quoteParty, quoteTrader, quoteTicket, quoteSide,
        quoteRate, quoteValidity, quoteAmount;
    // A quote withdrawn.
    RecordField withdrawnSerial, withdrawnTicket;
    // The trade request of the confirmation and its acknowledgement.
    RecordField tradeFlag, tradeSeq, tradeTicket, tradeSerial, tradeQuote, tradeRate;
    int tradeLength;
    RecordField ackTicket;
    // The deal (also built from a refused acknowledgement for the dialog).
    RecordField dealTrade, dealBook, dealQuote, dealParty, dealQuantity, dealRate, dealTime;
    int dealLength;
};

struct InquiryProfile {
    // The inquiry-trade confirmation dialog's frame: its registry tag and the
    // code of its close notice.
    int confirmTag = 0;            // 108
    std::string confirmNoticeCode; // "104"

    std::string newCode;      // "1101"
    std::string deleteCode;   // "1111"
    std::string replyCode;    // "1110"
    std::string rejectCode;   // "1104"
    std::string quoteCode;    // "1107"
    std::string withdrawCode; // "1109"
    std::string tradeCode;    // "1116"
    std::string ackCode;      // "1117"
    std::string dealCode;     // "1220"
    // UTF-8 texts.
    const char *contractTitle = "";    // the inquiry grid's second title ("契約形式")
    const char *contractRefusal = "";  // a contract the entry refuses, unless it names why
    const char *indexMissingTail = ""; // " FI01不送出"
    const char *buyQuoteDeal = "";     // the deal line's side for a buy quote ("Fra 賣出")
    const char *sellQuoteDeal = "";    // ... for a sell quote ("Fra 買進")
    // The status text of a refused trade acknowledgement names the ticket.
    bool ackErrorNamesTicket = true;
    // The three diagnostic lines of a quote record are written.
    bool quoteDiagnostics = true;
    // A function code the window does not know is logged also when it is a number.
    bool logEveryUnknownCode = false;
    // A received record (and cmInquiryReply's text) is logged as it arrives.
    bool logReceivedOnEntry = true;
    // The quote's dealer and trader are logged when its dialog opens ("BrokerName=").
    bool logTraderText = true;
    // The answer grid has its pop-up menu (inquiry, delete, trade, test items).
    bool answerMenu = true;
    // edtMoney's characters at most.
    int amountMaxLength = 5;
    // The inquiry grid's two columns and the answer grid's twelve, in pixels.
    int inquiryWidths[2] = {90, 60};
    int answerWidths[12] = {90, 60, 32, 57, 60, 50, 50, 50, 50, 60, 57, 32};
    std::function<TTradeObj *()> product;
    // The seconds a quote stays tradable: the last quote record's, one value
    // for every inquiry window of the desk.
    int *quoteValidity = nullptr;
    // The inquiry grid's row last clicked in any inquiry window of the desk:
    // each window frames it in red at its paints (0: none).
    int *framedRow = nullptr;
    InquiryRecordFields fields{};

    // Every record field of the table, by function code.
    LayoutRows layoutRows() const;
};

} // namespace korz
