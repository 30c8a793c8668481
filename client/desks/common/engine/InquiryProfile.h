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
#include <vector>

namespace korz
{

class TTradeObj;

// Where the fields of the inquiry window's and its confirmation's records lie.
struct InquiryRecordFields {
    // A new inquiry (its counterparty codes follow the count; its contract
    // fields are the desk's; a desk without a rate index has no newIndex,
    // its width 0) and its deletion.
    RecordField newFlag, newSeq, newInquiryNo, newAmount, newIndex, newCount;
    // An option's terms (width 0 where the desk's inquiry has none): the
    // strike, the quote method asked for and call or put.
    RecordField newStrike, newMethod, newCallPut;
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
    // registry tag, caption, its rows of terms from the top and client size.
    // Its close notice carries 104 at every desk.
    struct Confirm {
        Required<int> tag{"confirm.tag"};
        Required<const char *> caption{"confirm.caption"};
        // Key: the inquiry's cell keyCell (also the failure box's line);
        // DueDate: the inquiry's contract date; the others the quote's.
        // CallPut and Strike: an option's terms.
        enum class Item { Key, DueDate, Rate, Side, Party, Amount, CallPut, Strike };
        struct Row {
            Item item;
            const char *caption;    // UTF-8
            const char *objectName; // the value label's name
            // The caption label's name where the dialog changes it (the
            // rate's caption becomes the quote method's label).
            const char *captionName = nullptr;
        };
        Required<std::vector<Row>> rows{"confirm.rows"};
        // The amount with one decimal ("5.0"); else in its shortest form ("5").
        Required<bool> amountOneDecimal{"confirm.amountOneDecimal"};
        Required<int> width{"confirm.width"}, height{"confirm.height"};
        // The deal box names the counterparty ("交易對手: ").
        Required<bool> dealNamesParty{"confirm.dealNamesParty"};
        // What follows the dealer's name in the failure box ("   ").
        Required<const char *> partyTail{"confirm.partyTail"};
    } confirm;

    // The answer grid's columns, left to right.
    enum class AnswerRole {
        Broker,
        Trader,
        Method, // the buy quote's quote method
        BuyCounter,
        BuyTicket,
        BuyState,
        BuyAmount,
        BuyRate,
        SellRate,
        SellAmount,
        SellState,
        SellTicket,
        SellCounter
    };
    struct AnswerColumn {
        AnswerRole role;
        const char *title; // UTF-8
        int width;         // pixels
        const char *printTitle;
        int printWidth; // the listing's cell
    };
    Required<std::vector<AnswerColumn>> answerColumns{"answerColumns"};
    Required<int> answerTitleHeight{"answerTitleHeight"};
    // The column of a role; -1 where the desk has none.
    int answerColumn(AnswerRole role) const;

    // The quote methods a desk's inquiry asks for (none: its quotes are
    // rates): the record's code, the answer grid's title, the dialog's
    // caption of the rate, and whether its quotes are whole yuan (premiums,
    // "#######0") rather than rates with decimals (volatilities).
    struct QuoteMethod {
        const char *code;
        const char *title; // UTF-8
        const char *label; // UTF-8
        bool whole;
    };
    std::vector<QuoteMethod> methods;
    // The method of a code; nullptr where none.
    const QuoteMethod *method(const std::string &code) const;

    const std::string newCode, deleteCode, replyCode, rejectCode, quoteCode, withdrawCode,
        tradeCode, ackCode, dealCode;
    // The new inquiry's contract fields (the contract form, the tenor; the
    // bond and the contract date), as the desk's layout names them, in the
    // order of InquiryEntry's codes.
    Required<std::vector<RecordField>> contractFields{"contractFields"};
    // The inquiry grid's shown columns, the target first (its hidden amount
    // follows them), and which of its cells the listing prints after the
    // target, the deal line names and the dialog's key row shows.
    struct Column {
        const char *title; // UTF-8
        int width;
        // The widest text the column shows (UTF-8), which stands whole in
        // the grid's font: the column is widened to it; null: none.
        const char *widest = nullptr;
    };
    Required<std::vector<Column>> inquiryColumns{"inquiryColumns"};
    Required<int> printCell{"printCell"}, dealCell{"dealCell"}, keyCell{"keyCell"};
    // The header panel's colour (0x00BBGGRR); -1: the main window's rate
    // index colours.
    Required<int> headColour{"headColour"};
    // The window's close notice to the main window: this code, "," and its handle.
    Required<const char *> closeCode{"closeCode"};
    // The contract controls stand before the amount in the header.
    Required<bool> contractFirst{"contractFirst"};
    // UTF-8 texts.
    Required<const char *> amountCaption{"amountCaption"}; // the header's "交易金額："
    Required<const char *> printTitle{"printTitle"};   // the listing's second title
    // The listing pads a cell on the right, as the grids' columns are
    // left-aligned; else on the left (centred and right-aligned columns).
    Required<bool> printPadsRight{"printPadsRight"};
    Required<const char *> printDealer{"printDealer"}; // "交易商   : "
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
    // The test items' quotes as if received (UTF-8, in the desk's layout):
    // the one-sided answer, then the buy and the sell quote of the two-sided.
    struct TestQuotes {
        const char *single, *buy, *sell;
    };
    Required<TestQuotes> testQuotes{"testQuotes"};
    // edtMoney's characters at most.
    Required<int> amountMaxLength{"amountMaxLength"};
    // The answer grid's ticket columns in the background colour (else in the grid's font).
    Required<bool> answerTicketsFaint{"answerTicketsFaint"};
    // The inquiry grid's columns shown in bold (the rest in the grid's
    // font), in the background colour, the contract cell in italics; else
    // the bold ones in black.
    Required<int> inquiryBoldColumns{"inquiryBoldColumns"};
    Required<bool> inquiryFaint{"inquiryFaint"};
    // The answer grid shows amounts "0.0" and yields "0.0000"; else amounts
    // in their shortest form and yields "0.000#".
    Required<bool> fixedDecimals{"fixedDecimals"};
    // The seconds a quote stays tradable: the last quote record's, one value
    // for every inquiry window of the desk.
    int *const quoteValidity;
    // The inquiry grid's row last clicked in any inquiry window of the desk:
    // each window frames it in red at its paints (0: none).
    int *const framedRow;
    const InquiryRecordFields fields;

    TTradeObj *product() const { return desk.product(); }
    // The new inquiry carries a rate index (the desk's layout has its field).
    bool hasRateIndex() const { return fields.newIndex.width > 0; }
    // The new inquiry carries an option's terms.
    bool hasOptionTerms() const { return fields.newStrike.width > 0; }
    // Every record field of the table, by function code.
    LayoutRows layoutRows() const;
    // std::logic_error naming the first value the desk did not give.
    void check() const;
};

} // namespace korz
