// A desk's inquiries (requests for quotes) as korzgw keeps them, the desk
// given by its table (InquiryDesk; FRA's records are named here). An inquiry
// of a user goes to one or more counterparty dealer firms; each counterparty
// gets its own serial, under which it answers: it declines, refuses, or
// quotes a buy and/or a sell rate (one live quote per side, each with its
// ticket and the validity the host gives it), changes or withdraws a quote.
// The inquirer trades on a live quote (1116): 1117 "0000" and the deal notice
// 1220 to both parties, then the desk's deal (dealt()). A trade that does not
// deal is 1117 "0000" and a 1220 with the reason to the inquirer's window
// only, unless korzgw cannot read it or the user may not trade the desk (1117
// with the error alone). A deleted inquiry (1111, or its owner leaving) is
// told to the counterparties (1112).
//
// The answers come from a real answering client (its requests are handled
// elsewhere on this API), from the control commands acting as a firm, or
// from the scripted counterparty: a firm that answers every inquiry sent to
// it a set number of seconds after it arrived.
#ifndef KORZGW_DESKINQUIRIES_H
#define KORZGW_DESKINQUIRIES_H

#include "exchange/DayCounter.h"
#include "exchange/ExchangeLogic.h"
#include "exchange/ResendMemory.h"
#include "exchange/markets/DealFile.h"
#include "exchange/markets/InquiryDesk.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace korzgw
{

class QuoteMarket;

// Who answers for a counterparty firm: a logged-in user (his answer window's
// key gets his replies and deals) or, with an empty user, korzgw itself.
struct InquiryAnswerer {
    std::string user;
    std::string firm;
    std::string trader; // the name the inquirer sees (at most 10 bytes)
    std::string formID; // the answer window's key, 8 characters
};

struct InquiryQuote {
    enum class State { Live, Replaced, Withdrawn, Dealt, Expired };
    std::string ticket; // "Q" and 4 digits
    char side = 'B';    // 'B' the counterparty buys, 'S' it sells
    long long rate = 0; // ten-thousandths, or whole units where the inquiry
                        // asks for prices (DeskInquiries::priceText)
    std::string amount; // 4 characters, in 億 ("05.0")
    InquiryAnswerer answerer;
    int64_t sentAt = 0; // korzgw's seconds when the inquirer was sent it
    State state = State::Live;
    bool endTold = false; // the answerer was told that its count ended (1119)
};

struct InquiryCounterparty {
    std::string serial; // 5 digits, unique in korzgw's day
    std::string firm;
    std::string answer; // "" none yet, "0" declined, "1" refused
    std::vector<InquiryQuote> quotes;
    int64_t arrivedAt = 0;
    bool scriptedDone = false;
};

struct DeskInquiry {
    std::string user, firm, trader, formID; // the inquirer and his window
    std::string inquiryNo;                  // his "I" number
    std::string contract;                   // the instrument: "0104", IRS "0206",
                                            // bond forward "A140101 20260415"
    std::string amount;                     // "05.0"
    std::string index;                      // rate index code "01"; none: empty
    std::string time;                       // hhmmss when it arrived
    std::vector<InquiryCounterparty> counterparties;
};

class DeskInquiries
{
  public:
    // The desk's market says who may trade; the desk table and the market
    // must outlive the inquiries.
    DeskInquiries(ExchangeLogic &logic, const InquiryDesk &desk, QuoteMarket &market);
    virtual ~DeskInquiries() = default;
    DeskInquiries(const DeskInquiries &) = delete;
    DeskInquiries &operator=(const DeskInquiries &) = delete;

    const InquiryDesk &desk() const { return desk_; }

    // The handlers of 1101, 1111 and 1116, the hook that deletes a leaving
    // user's inquiries, and the day store's section of the open inquiries.
    void install();

    // The inquirer's requests (the handlers call these).
    void newInquiry(const Request &req, std::vector<Envelope> &out);
    void deleteInquiry(const Request &req, std::vector<Envelope> &out);
    void tradeRequest(const Request &req, std::vector<Envelope> &out);

    // The counterparty's side. Each checks that the serial is an open
    // inquiry's and that the answerer belongs to its firm; false with a reason
    // (nothing sent) otherwise.
    // A quote on a side: a new ticket replaces the side's earlier quote (it
    // can no longer be traded); the ticket of a live quote again changes its
    // rate and amount. An empty ticket makes korzgw draw one. 1107 to the
    // inquirer. The validity given is answered in validity().
    bool quote(const InquiryAnswerer &who, const std::string &serial, std::string &ticket,
               char side, long long rate, const std::string &amount, std::vector<Envelope> &out,
               std::string &error);
    // A live quote's new rate (same ticket), and its new amount where the
    // desk's change carries one (empty: the quote's own): 1107 again.
    bool changeQuote(const InquiryAnswerer &who, const std::string &ticket, long long rate,
                     const std::string &amount, std::vector<Envelope> &out, std::string &error);
    // By ticket alone: the answerer's tickets are his own numbers.
    bool withdraw(const InquiryAnswerer &who, const std::string &ticket, std::vector<Envelope> &out,
                  std::string &error);
    // A removed user's live quotes are withdrawn as he would withdraw them,
    // so that no inquirer deals with a person korzgw no longer has (nor with
    // a later one of his ID).
    void answererRemoved(const std::string &user, std::vector<Envelope> &out);
    // Declines to quote (refuse false) or refuses the inquiry: 1104.
    bool decline(const InquiryAnswerer &who, const std::string &serial, bool refuse,
                 std::vector<Envelope> &out, std::string &error);

    // The inquiry sent to a counterparty as its answer window reads it: the
    // 1102 record, and the item of the answer window's list (1115); empty when
    // there is no such open inquiry or it cannot be made.
    std::string inquiryRecord(const std::string &serial) const;
    std::string inquiryEntry(const std::string &serial) const;
    // The serials of the open inquiries sent to the user's firm that it can
    // still answer, oldest first: not one it has dealt on, nor one whose
    // quotes' counts have all ended.
    std::vector<std::string> openFor(const std::string &user) const;

    // The instrument of the words a command types for the desk's instrument
    // fields, each blank-padded to its field ("A14010" -> "A14010 "); false
    // when their number is not the fields' or one is wider than its field.
    // A desk may type its instrument otherwise (InquiryDesk::typedInstrument).
    bool instrumentOf(const std::vector<std::string> &words, std::string &instrument) const;
    // Whether the desk's inquiries name a rate index.
    bool indexed() const { return f_.index.width > 0; }

    // The refusal of an inquiry's rate index and instrument, and of a rate
    // (GatewayData::marketRefusal); empty: none.
    std::string marketRefusal(const std::string &index, const std::string &instrument) const;
    // The refusal of an instrument's contract date past its bond's maturity
    // or the desk's latest (InquiryDesk::contractDate), with the reason;
    // empty: none.
    std::string dateRefusal(const std::string &instrument, std::string &why) const;
    // Where the bonds' maturities come from (yyyymmdd by the bond's ID;
    // empty: not known); none: no bond's is known.
    void useMaturities(std::function<std::string(const std::string &bond)> maturityOf)
    {
        maturityOf_ = std::move(maturityOf);
    }
    std::string rateRefusal(long long rate) const;

    // The quotes on an inquiry of the instrument are rates in ten-thousandths
    // ("000.0000" in the records) or, where the desk says so (a bond option
    // inquiry in premiums), prices in whole units, zero-padded to the rate
    // field. An empty instrument (an unknown serial) reads either.
    std::string priceText(const std::string &instrument, long long price) const;
    bool readPrice(const std::string &instrument, const std::string &text, long long &price) const;
    // The refusal of such a price (a whole price above 0 and of at most 8
    // digits, a rate as rateRefusal()); empty: none.
    std::string priceRefusal(const std::string &instrument, long long price) const;
    // A price as a control command types it for the inquiry of the serial
    // ("1.65"; a whole price "875"); false when it is no such number.
    bool typedPrice(const std::string &serial, const std::string &text, long long &price) const;
    // The word the commands' usage gives a price (InquiryDesk::priceWord).
    std::string priceWord() const { return desk_.priceWord(); }
    // The open inquiry of the serial; nullptr when none has it.
    const DeskInquiry *inquiryOfSerial(const std::string &serial) const;
    // The open inquiry of the answerer's live quote of the ticket (the one
    // changeQuote() changes); nullptr when none has it.
    const DeskInquiry *inquiryOfLiveQuote(const InquiryAnswerer &who,
                                          const std::string &ticket) const;

    // Seconds a quote stays tradable (the 1107's validity; default 60).
    void setValidity(int seconds) { validity_ = seconds; }
    int validity() const { return validity_; }

    // The scripted counterparty: the firm answers every inquiry sent to it
    // `delay` seconds after it arrived, buying at bid and selling at ask
    // (ten-thousandths). A delay below 0 stops it.
    void setScripted(const std::string &firm, int delay, long long bid, long long ask);
    // Once a second: the scripted answers that are due, and each quote whose
    // validity ran out is marked expired and its answerer told (1119).
    void tick(std::vector<Envelope> &out);

    // korzgw as the other dealer (DeskInquiryDealer.cpp), asking as a firm
    // (the control interface's inquirer): an inquiry of `firm`, which must
    // have a trader of the desk, to the counterparty firm `to` (1102 to its
    // dealers); the serial it went under. Its answers go nowhere but into
    // the state.
    bool houseInquiry(const std::string &firm, const std::string &to, const std::string &index,
                      const std::string &contract, const std::string &amount, std::string &serial,
                      std::vector<Envelope> &out, std::string &error);
    // The house inquirer trades on a live quote of one of its inquiries as
    // its firm's trader of the desk (QuoteMarket::traderOf), held to his
    // quota: the deal notice 1220 to the quote's answerer and the deal in
    // the market's day; the trade ticket it drew.
    bool houseTrade(const std::string &serial, const std::string &ticket, std::string &trade,
                    std::vector<Envelope> &out, std::string &error);

    // korzgw answering for a firm (control commands, the scripted
    // counterparty): the trader is the firm's first dealer's name.
    InquiryAnswerer houseAnswerer(const std::string &firm) const;
    // The counterparty firm of a serial; empty when no open inquiry has it.
    std::string firmOfSerial(const std::string &serial) const;

    // One line per open inquiry (control command "fra-inquiries").
    std::string describe() const;
    const std::vector<DeskInquiry> &inquiries() const { return inquiries_; }
    const QuoteMarket &market() const { return market_; }
    // The quote with this ticket under the serial (tests); nullptr when none.
    const InquiryQuote *findQuote(const std::string &serial, const std::string &ticket) const;

    void setLog(std::function<void(const std::string &)> log) { log_ = std::move(log); }

    // The day's running numbers of the inquiries, to keep and restore.
    std::vector<DayCounter *> counters() { return {&serials_, &houseInquiries_, &drawnTickets_}; }

    // The amount field "05.0": a number above 0 and below 100.
    static bool validAmount(const std::string &text);

  private:
    // The quote leaves the inquiry as withdrawn: 1109 to the inquirer.
    void withdrawQuote(DeskInquiry &inq, const InquiryCounterparty &cp, InquiryQuote &q,
                       std::vector<Envelope> &out);
    // The instrument as the open inquiries command shows it: its fields'
    // texts, trimmed, between blanks.
    std::string shownInstrument(const std::string &instrument) const;
    // The desk's deal on an inquiry's quote, after both notices went out: a
    // deal of the desk off its books (the day's deals, each party's own
    // deal, the board). The quoter buys on a buy quote; the deal's key is
    // the inquiry's instrument, its quantity the amount in 億.
    void dealt(const DeskInquiry &inq, const InquiryQuote &q, const DealParty &quoter,
               const DealParty &taker, std::vector<Envelope> &out);
    // The deal of the amount (in 億, "05.0") on the inquiry as the desk
    // keys it, dated now, without rate and parties; and the deal on a quote
    // of it between the quoter and the taker.
    Deal dealOf(const DeskInquiry &inq, const std::string &amount) const;
    Deal dealOf(const DeskInquiry &inq, const InquiryQuote &q, const DealParty &quoter,
                const DealParty &taker) const;
    bool mayDeal() const;

    ExchangeLogic &logic_;

    // The fields of an inquiry as a counterparty gets it: the same in its
    // record (1102) and in an item of the answer window's list (1115).
    struct EntrySpots {
        FieldSpot serial, firm, trader, inquiryNo, amount, time, index;
        // The pieces of the instrument, in order.
        std::vector<FieldSpot> pieces;
        void resolve(RecordFields &f, const InquiryDesk &d, const std::string &funCode, bool item);
    };
    // Where the fields of the records the inquiries read and write lie,
    // resolved by name when they are made.
    struct Fields {
        Fields(RecordFields &f, const InquiryDesk &d);
        // The inquiry (1101) with its counterparty codes, its deletion
        // (1111) and the trade on a quote (1116).
        RecordShape inquiry;
        FieldSpot flag, seq, inquiryNo, amount, index, count, counterparty;
        std::vector<FieldSpot> instrument;
        size_t counterpartyWidth, instrumentWidth;
        RecordShape remove;
        FieldSpot removeSeq, removeInquiryNo;
        RecordShape trade;
        FieldSpot tradeFlag, tradeSeq, tradeTicket, tradeSerial, tradeQuote, tradeRate;
        // Their replies (1110, 1117).
        RecordShape answer;
        FieldSpot answerSeq, answerInquiryNo;
        RecordShape tradeAnswer;
        FieldSpot tradeAnswerSeq, tradeAnswerTicket;
        // To the counterparties: the inquiry (1102) and its deletion (1112).
        RecordShape sent;
        EntrySpots sentEntry, listEntry;
        size_t listEntryWidth;
        RecordShape closed;
        FieldSpot closedSerial, closedInquiryNo;
        // To the inquirer: a decline or refusal (1104), a quote (1107) and
        // its withdrawal (1109).
        RecordShape declined;
        FieldSpot declinedKind, declinedInquiryNo, declinedSerial, declinedFirm, declinedTrader;
        RecordShape quoted;
        FieldSpot quotedInquiryNo, quotedSerial, quotedFirm, quotedTrader, quotedTicket, quotedSide,
            quotedRate, quotedValidity, quotedAmount;
        RecordShape withdrawn;
        FieldSpot withdrawnInquiryNo, withdrawnSerial, withdrawnTicket;
        // To the answerer: his quote's count ended (1119); to both: the deal
        // notice (1220).
        RecordShape ended;
        FieldSpot endedTicket;
        RecordShape deal;
        FieldSpot dealTicket, dealSerial, dealQuote, dealParty, dealQty, dealRate, dealTime;
    };

    struct Where {
        size_t inquiry = 0, counterparty = 0;
    };
    // An inquiry as a counterparty gets it, in a record or a list item.
    void fillEntry(RecordBuilder &b, const EntrySpots &spots, const std::string &serial,
                   const DeskInquiry &inq) const;
    // The deal notice of a quote to one party.
    RecordBuilder dealNotice(const std::string &formID, const std::string &code,
                             const std::string &trade, const std::string &serial,
                             const std::string &ticket, const std::string &party,
                             const std::string &amount, const std::string &price,
                             const std::string &time) const;
    bool findSerial(const std::string &serial, Where &at) const;
    bool mayAnswer(const InquiryAnswerer &who, const std::string &serial, Where &at,
                   std::string &error) const;
    void sendQuote(const DeskInquiry &inq, const InquiryCounterparty &cp, const InquiryQuote &q,
                   std::vector<Envelope> &out) const;
    void closeInquiry(size_t at, std::vector<Envelope> &out);
    void userGone(const std::string &user, std::vector<Envelope> &out);
    void expire(std::vector<Envelope> &out);
    void runScripted(std::vector<Envelope> &out);
    int64_t nowSeconds() const;
    bool nextSerial(std::string &serial);
    // The open inquiries in the day store (DeskInquiryDay.cpp), each an
    // entry under its key.
    void keepDay();
    static std::string dayKey(const DeskInquiry &inq);
    DayStore::Entry dayEntry(const DeskInquiry &inq) const;
    // The inquiry changed, or joined the open ones: its entry is written at
    // the pass's end as it stands now (called once its change is whole).
    void kept(const DeskInquiry &inq);
    // The numbers found in a day store set aside unread (DeskInquiryDay.cpp).
    void salvageNumbers();
    // Any open inquiry may have changed: every entry is looked at.
    void touched() { logic_.dayStore().changed(desk_.daySection); }
    void log(const std::string &line) const
    {
        if (log_)
            log_(line);
    }

    const InquiryDesk &desk_;
    QuoteMarket &market_;
    const Fields f_;
    std::vector<DeskInquiry> inquiries_;
    DayCounter serials_;
    // korzgw's own inquiry numbers ("I" and four digits) and quote tickets
    // ("Q9001" to "Q9999", apart from a client's low numbers).
    DayCounter houseInquiries_;
    DayCounter drawnTickets_;
    int validity_ = 60;
    std::string scriptedFirm_;
    int scriptedDelay_ = -1;
    long long scriptedBid_ = 0, scriptedAsk_ = 0;
    // The answers the trade requests got, sent again on a resend, so that one
    // trade never deals twice.
    ResendMemory answered_;
    std::function<void(const std::string &)> log_;
    std::function<std::string(const std::string &)> maturityOf_;
};

} // namespace korzgw

#endif
