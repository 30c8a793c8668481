// The FRA quote books of korzgw's exchange logic: per rate index, contract
// and side the quotes, best first (a buy at a higher rate, a sell at a lower
// one, then time), each with its owner: the user, the key of the window that
// posted it, his quote number, the host's ticket in the book, quantity, rate,
// anonymity and the dealers it is shown to. It answers the quote window's
// 1001, 1002 and 1003 with 1020, sends the changed side (0513) to every
// logged-in user after each change, deals on a quote (1220 to owner and
// taker), empties the books (0590 "1") and drops a user's quotes when he
// leaves. The sample market's FRA quotes are its first books.
#ifndef KORZGW_FRAMARKET_H
#define KORZGW_FRAMARKET_H

#include "exchange/DayCounter.h"
#include "exchange/ExchangeLogic.h"
#include "exchange/ResendMemory.h"
#include "exchange/markets/DealFile.h"
#include "exchange/markets/FraDesk.h"
#include "exchange/markets/MarketBoard.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace korzgw
{

struct FraQuote {
    std::string user;   // the owner's login; empty for the market's own quotes
    std::string firm;   // his dealer firm
    std::string formID; // the window that posted it
    std::string ticket; // his quote number ("Q0001"); the book ticket for the market's
    std::string bookTicket;
    int quantity = 0;
    long long rate = 0; // in ten-thousandths
    bool anonymous = true;
    std::vector<std::string> counterparties; // empty: the whole market
    long long order = 0;                     // time priority
};

class FraMarket
{
  public:
    explicit FraMarket(ExchangeLogic &logic);

    // The market's quotes from an all-quotes file (rate index 2, contract 4,
    // buy entry 20, sell entry 20 per line) and the board's closes from the
    // day before's deals (time 6, ticket 5, buyer 4, seller 4, instrument 12,
    // rate 8, quantity 3). False with a reason for a line it cannot read.
    bool load(const std::string &quoteFile, const std::string &previousDeals, std::string &error);
    // The request handlers and the leaving users' hook.
    void install();

    // The all-quotes file as this user may see it.
    std::string quoteFile(const std::string &user) const;

    // Control commands. A dealer firm posts a quote; the host ticket.
    bool postQuote(const std::string &firm, const std::string &index, const std::string &contract,
                   char side, int quantity, const std::string &rate, bool anonymous,
                   std::vector<Envelope> &out, std::string &ticket, std::string &error);
    // Trades quantity of the quote with this book ticket; the taker is a
    // logged-in user (he gets a 1220 too) or a dealer firm. The trade ticket.
    bool trade(const std::string &bookTicket, int quantity, const std::string &taker,
               std::vector<Envelope> &out, std::string &tradeTicket, std::string &error);
    // count changes of the firm's quotes in the rate index's books, one after
    // the other over its contracts and sides: a quote posted while the firm
    // has fewer than two on the side, else its oldest one there gets a new
    // rate and quantity. Each change sends its side (0513) to every logged-in
    // user, as a dealer's own would. False with a reason when the firm is no
    // dealer firm or the index has no book.
    bool flood(const std::string &firm, const std::string &index, int count,
               std::vector<Envelope> &out, std::string &error);
    // Every book empty, 0590 "1" and the emptied sides to every logged-in user.
    int clear(std::vector<Envelope> &out);
    // One line describing a contract's book: "B ticket firm owner rate qty; ...".
    std::string describe(const std::string &index, const std::string &contract) const;

    // The trade window's requests (FraTrading.cpp): 1201 answered with 1202
    // and then the deal (1220 to both parties, 0513, 0516, 0522) or its
    // refusal; a resend ("Y") of an answered request gets the same answers
    // again and deals nothing more. 1221 deletes a quote only where this
    // taker was just refused on it with a code that offers the deletion, or
    // where the quote is his own firm's; any other 1221 is logged.
    void tradeRequest(const Request &req, std::vector<Envelope> &out);
    void deleteRequest(const Request &req, std::vector<Envelope> &out);
    // Where the deals go (korzgw's day of deals, which the board reads too);
    // without it the market keeps its own.
    void useDeals(DealFile &deals);
    // Every deal of the FRA market goes through here, those of the other
    // ways of trading too.
    DealFile &deals() { return *deals_; }

    // A deal made outside the books (on an inquiry's quote): the day's market
    // of the contract (0516 to every logged-in user) and each party's own deal
    // (0522). The quoter buys on a buy quote; notional in 億.
    void offBookDeal(const std::string &index, const std::string &contract, char quoteSide,
                     long long rate, double notional, const DealParty &quoter,
                     const DealParty &taker, std::vector<Envelope> &out);
    // Where korzgw writes what it refuses (the log; tests keep the lines).
    void setLog(std::function<void(const std::string &)> log) { log_ = std::move(log); }

    // The day's traded prices, which every deal reports to (0514-0518).
    MarketBoard &board() { return board_; }

    // A trade ticket of korzgw's own ("T" and four digits) for a trade that
    // korzgw makes as another dealer; false when the day's are used up.
    bool drawTradeTicket(std::string &ticket);
    // The day's running numbers of the FRA books, to keep and restore.
    std::vector<DayCounter *> counters() { return {&bookTickets_, &tradeTickets_}; }

    // The side's quotes, best first (tests).
    const std::vector<FraQuote> &side(const std::string &index, const std::string &contract,
                                      char side) const;

    // Who trades in the FRA market: a user with the FRA right of his user type
    // whose firm is in the FRA market (every way of trading FRA asks this).
    bool mayTrade(const std::string &user) const;
    bool firmInMarket(const std::string &firm) const;
    std::string firmOf(const std::string &user) const;

  private:
    using Key = FraBookKey;

    // Where the fields of the records the books read and write lie,
    // resolved by name when the market is made.
    struct Fields {
        explicit Fields(RecordFields &f);
        // The quote window's new quote (1001), its counterparty codes after
        // the fixed part, the change (1002) and the deletion (1003).
        RecordShape newQuote;
        FieldSpot newSeq, newTicket, newContract, newSide, newQty, newRate, newAnonymous, newRange,
            newIndex, newCount, counterparty;
        size_t counterpartyWidth;
        RecordShape modify;
        FieldSpot modifySeq, modifyTicket, change, modifyRate, modifyAnonymous, modifyRange;
        RecordShape remove;
        FieldSpot removeSeq, removeTicket;
        // Their reply (1020).
        RecordShape reply;
        FieldSpot replySeq, replyQty;
        // A side of a book (0513) and its entries; every book emptied (0590).
        RecordShape book;
        FieldSpot bookProduct, bookContract, bookSide, bookIndex, bookCount;
        FieldSpot entryTicket, entryFirm, entryRate, entryQty;
        size_t entryWidth;
        RecordShape cleared;
        FieldSpot clearedProduct;
        // The trade window's trade (1201), its reply (1202), the deal notice
        // (1220) and the deletion of a gone quote (1221).
        RecordShape trade;
        FieldSpot tradeFlag, tradeSeq, tradeTicket, tradeQuote, tradeRate, tradeQty;
        RecordShape tradeReply;
        FieldSpot ackSeq, ackTicket, ackBook, ackQuote;
        RecordShape deal;
        FieldSpot dealTicket, dealBook, dealQuote, dealParty, dealQty, dealRate, dealTime;
        RecordShape deleteGone;
        FieldSpot goneBook, goneQuote;
    };

    struct Taker {
        std::string user, firm, formID, ticket;
    };
    // Deals quantity of the quote at book position `at`: 1220 to the owner
    // (a logged-in user) and the taker, the side's 0513, the contract's 0516
    // and each party's 0522. The taker's 1220 goes to his window (formID).
    void deal(const Key &key, size_t at, int quantity, const Taker &taker,
              std::vector<Envelope> &out);
    void installTrading();
    void removed(const std::string &bookTicket, const Key &key, bool usedUp);
    void newQuote(const Request &req, std::vector<Envelope> &out);
    void modifyQuote(const Request &req, std::vector<Envelope> &out);
    void deleteQuote(const Request &req, std::vector<Envelope> &out);
    RecordBuilder reply(const Request &req, const std::string &error, const std::string &seq,
                        int quantity) const;
    // The 0048 rule: outside range (basis points) of the best opposite quote,
    // or without one of the contract's last deal of the day, or without one
    // of the day before's close; never with a range of 0.
    bool outsideRange(const Key &key, long long rate, int range) const;
    void insert(const Key &key, FraQuote q);
    // Finds a quote of the user by his quote number.
    bool find(const std::string &user, const std::string &ticket, Key &key, size_t &at) const;
    void broadcast(const Key &key, std::vector<Envelope> &out) const;
    RecordBuilder bookRecord(const Key &key, const std::string &firm) const;
    void userGone(const std::string &user, std::vector<Envelope> &out);
    static bool visibleTo(const FraQuote &q, const std::string &firm);
    // The next book ticket; false when the day's are used up.
    bool nextBookTicket(std::string &ticket);

    ExchangeLogic &logic_;
    const Fields f_;
    std::map<Key, std::vector<FraQuote>> books_;
    MarketBoard board_;
    // Book tickets -> their book, and why a quote left it.
    std::map<std::string, Key> ticketKeys_;
    std::map<std::string, bool> gone_; // true: used up, false: withdrawn
    // The answers the takers' last requests got, sent again on a resend.
    ResendMemory answered_;
    // (user, book ticket) the user was offered to delete.
    std::map<std::pair<std::string, std::string>, Key> offered_;
    std::function<void(const std::string &)> log_;
    std::unique_ptr<DealFile> ownDeals_;
    DealFile *deals_ = nullptr;
    long long order_ = 0;
    DayCounter bookTickets_{"FraBookTicket", 99999};
    // korzgw's own trades: as another dealer (control commands, inquiries).
    DayCounter tradeTickets_{"FraTradeTicket", 9999};
    long long floods_ = 0; // changes made by flood(), for its rates
};

} // namespace korzgw

#endif
