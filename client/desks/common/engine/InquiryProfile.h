#pragma once
// What an inquiry window and its trade confirmation differ in from desk to
// desk: the contract field, a few texts, which lines are logged, the grids'
// widths and the dialog's caption and size; the function codes, record fields
// and product object follow the desk's digit, with the one copy of the quote
// validity that every inquiry window of the desk shares.
#include "desks/common/engine/DeskDigit.h"
#include "desks/common/frame/engine/LayoutRows.h"
#include "desks/common/frame/engine/RecordKit.h"
#include "desks/common/frame/engine/Required.h"

#include <array>
#include <string>

namespace korz
{

class TTradeObj;

// Where the fields of the inquiry window's and its confirmation's records lie.
struct InquiryRecordFields {
    // A new inquiry (its counterparty codes follow the count; its contract
    // field is the desk's) and its deletion.
    RecordField newFlag, newSeq, newInquiryNo, newAmount, newIndex, newCount;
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
    // The function codes, record fields and product object are those of the
    // desk's digit: 1101, 1111, 1110, 1104, 1107, 1109, 1116, 1117 and 1220 for
    // the FRA desk.
    explicit InquiryProfile(int digit);

    const DeskDigit desk;
    // The inquiry-trade confirmation dialog (no menu item opens it): its
    // registry tag, caption, the caption of the contract row and client
    // size. Its close notice carries 104 at every desk.
    struct Confirm {
        Required<int> tag{"confirm.tag"};
        Required<const char *> caption{"confirm.caption"};
        Required<const char *> keyCaption{"confirm.keyCaption"};
        Required<int> width{"confirm.width"}, height{"confirm.height"};
    } confirm;

    const std::string newCode, deleteCode, replyCode, rejectCode, quoteCode, withdrawCode,
        tradeCode, ackCode, dealCode;
    // The new inquiry's contract field (the contract form, the tenor), as the
    // desk's layout names it.
    Required<RecordField> contractField{"contractField"};
    // UTF-8 texts.
    Required<const char *> contractTitle{"contractTitle"}; // the inquiry grid's second title
    // A contract the entry refuses, unless it names why.
    Required<const char *> contractRefusal{"contractRefusal"};
    Required<const char *> indexMissingTail{"indexMissingTail"}; // " FI01不送出"
    // The deal line's side for a buy quote ("Fra 賣出") and for a sell quote.
    Required<const char *> buyQuoteDeal{"buyQuoteDeal"};
    Required<const char *> sellQuoteDeal{"sellQuoteDeal"};
    // The status text of a refused trade acknowledgement names the ticket.
    Required<bool> ackErrorNamesTicket{"ackErrorNamesTicket"};
    // The three diagnostic lines of a quote record are written.
    Required<bool> quoteDiagnostics{"quoteDiagnostics"};
    // A function code the window does not know is logged also when it is a number.
    Required<bool> logEveryUnknownCode{"logEveryUnknownCode"};
    // A received record (and cmInquiryReply's text) is logged as it arrives.
    Required<bool> logReceivedOnEntry{"logReceivedOnEntry"};
    // The quote's dealer and trader are logged when its dialog opens ("BrokerName=").
    Required<bool> logTraderText{"logTraderText"};
    // The answer grid has its pop-up menu (inquiry, delete, trade, test items).
    Required<bool> answerMenu{"answerMenu"};
    // edtMoney's characters at most.
    Required<int> amountMaxLength{"amountMaxLength"};
    // The inquiry grid's two columns and the answer grid's twelve, in pixels.
    Required<std::array<int, 2>> inquiryWidths{"inquiryWidths"};
    Required<std::array<int, 12>> answerWidths{"answerWidths"};
    // The seconds a quote stays tradable: the last quote record's, one value
    // for every inquiry window of the desk.
    int *const quoteValidity;
    // The inquiry grid's row last clicked in any inquiry window of the desk:
    // each window frames it in red at its paints (0: none).
    int *const framedRow;
    const InquiryRecordFields fields;

    TTradeObj *product() const { return desk.product(); }
    // Every record field of the table, by function code.
    LayoutRows layoutRows() const;
    // std::logic_error naming the first value the desk did not give.
    void check() const;
};

} // namespace korz
