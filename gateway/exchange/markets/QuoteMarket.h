// The quote books of one desk at korzgw, made from the desk's table
// (QuoteDesk): per rate index (where the desk has them), instrument and side
// the quotes, best first (as the desk ranks its rates, then time), each with its
// owner: the user, the key of the window that posted it, his quote number,
// the host's ticket in the book, quantity, rate, anonymity and the dealers it
// is shown to. It answers the quote window's new quote, change and deletion
// with their reply, sends the changed side (the book broadcast) to every
// logged-in user after each change, deals on a quote for the control
// commands (the deal notice to owner and taker), empties the books (0590 with
// the desk's digit) and drops a user's quotes when he leaves. The sample
// market's quotes of the desk are its first books.
#ifndef KORZGW_QUOTEMARKET_H
#define KORZGW_QUOTEMARKET_H

#include "exchange/DayCounter.h"
#include "exchange/ExchangeLogic.h"
#include "exchange/ResendMemory.h"
#include "exchange/markets/BookSide.h"
#include "exchange/markets/DealFile.h"
#include "exchange/markets/QuoteDesk.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace korzgw
{

class BondSpotMarket;
class CompanyRanges;
class FileCatalog;
class MarketBoard;
class QuotaBook;

class QuoteMarket
{
  public:
    // The desk table and the deals must outlive the market.
    QuoteMarket(ExchangeLogic &logic, const QuoteDesk &desk, DealFile &deals);
    virtual ~QuoteMarket() = default;
    QuoteMarket(const QuoteMarket &) = delete;
    QuoteMarket &operator=(const QuoteMarket &) = delete;

    const QuoteDesk &desk() const { return desk_; }

    // The market's quotes from an all-quotes file (rate index, instrument,
    // buy entry, sell entry per line). False with a reason for a line it
    // cannot read.
    bool loadQuotes(const std::string &quoteFile, std::string &error);
    // The request handlers (the quote and trade windows'), the leaving
    // users' hook and the running numbers.
    virtual void install();
    // The files of the desk's own lists it makes for the users (none here).
    virtual void addFiles(FileCatalog &) {}

    // The trade window's requests (QuoteTrading.cpp): the trade answered
    // with its reply and then the deal (the deal notice to both parties and
    // the side's broadcast) or its refusal; a resend ("Y") of an answered
    // request gets the same answers again and deals nothing more. The
    // deletion of a gone quote takes a quote off only where this taker was
    // just refused on it with a code that offers the deletion, or where the
    // quote is his own firm's; any other is logged and changes nothing.
    void tradeRequest(const Request &req, std::vector<Envelope> &out);
    void deleteRequest(const Request &req, std::vector<Envelope> &out);

    // The all-quotes file as this user may see it.
    std::string quoteFile(const std::string &user) const;

    // Control commands. A dealer firm posts a quote on the instrument (its
    // key parts run together); the host ticket. An error left empty: the
    // words are none of a quote (the command's usage says what they are).
    bool postQuote(const std::string &firm, const std::string &index, const std::string &instrument,
                   char side, int quantity, const std::string &rate, bool anonymous,
                   std::vector<Envelope> &out, std::string &ticket, std::string &error);
    // Trades quantity of the quote with this book ticket; the taker is a
    // logged-in user (he gets the deal notice too) or a dealer firm, which
    // deals as its trader (traderOf()); none: the first firm that may take
    // the quote. The trade ticket.
    bool trade(const std::string &bookTicket, int quantity, const std::string &taker,
               std::vector<Envelope> &out, std::string &tradeTicket, std::string &error);
    // count changes of the firm's quotes in the rate index's books, one after
    // the other over its instruments and sides: a quote posted while the firm
    // has fewer than two on the side, else its oldest one there gets a new
    // rate and quantity. Each change sends its side to every logged-in user,
    // as a dealer's own would. The instruments are those that have a book,
    // or with everyInstrument every one of the market (marketInstruments).
    // False with a reason when the firm is no dealer firm or the index has
    // no book (no instrument).
    bool flood(const std::string &firm, const std::string &index, int count,
               std::vector<Envelope> &out, std::string &error, bool everyInstrument = false);
    // Every instrument the market lists in the rate index: each key of its
    // product list with every value of the other parts (an IRS tenor's quote
    // sets, a bond's terms, an option bond's strikes and call and put).
    std::vector<std::string> marketInstruments(const std::string &index) const;
    // Every book empty, 0590 with the desk's digit and the emptied sides to
    // every logged-in user; the number of users told.
    int clear(std::vector<Envelope> &out);
    // One line describing the books of the key parts that the product list
    // holds (an FRA contract, an IRS tenor), of every value of the other
    // parts (the IRS quote sets): "B: ticket firm owner rate qty; ... | S: ...",
    // each side labelled with those values first ("03B: ...").
    std::string describe(const std::string &index, const std::string &named) const;
    // Whether the text is the key parts that describe() names (their widths).
    bool isNamedKey(const std::string &named) const;
    // Whether the book command names the key part.
    bool namedPart(size_t part) const;
    // A key part as a control command types it, after the parts before it:
    // a padded part (a bond ID) shorter than its field gets its blanks; any
    // other word stays as typed.
    virtual std::string typedPart(size_t part, const std::string &word,
                                  const std::string &before) const;
    // Why a key part's word cannot be typedPart()'s (what the word stands
    // for, where it is not the value itself); empty when it can, or when the
    // market has no more to say than the usage.
    virtual std::string typedPartRefusal(size_t, const std::string &, const std::string &) const
    {
        return std::string();
    }
    // Whether the desk's books have rate indexes (the commands name one).
    bool indexed() const { return desk_.indexField != nullptr; }
    // A key part of a book's instrument as the records carry it, and back
    // after the parts before it (a bond option's strike by its place in the
    // bond's list): for the desk's market board, which keeps the books'.
    // False where it cannot be turned.
    bool recordPart(size_t part, const std::string &instrument, std::string &shown) const
    {
        return shownPart(part, instrument, shown);
    }
    bool bookPart(size_t part, const std::string &before, const std::string &shown,
                  std::string &kept) const
    {
        return keptPart(part, before, shown, kept);
    }

    // The bond market whose yields a desk's deals keep (the bond options');
    // it must outlive the market. Others read none.
    virtual void useBondSpot(const BondSpotMarket &) {}

    // The firms' company ranges the 0048 rule holds quotes to besides the
    // dealer's own (the desk's name is the product); none: his alone.
    void useCompanyRanges(const CompanyRanges &ranges) { companyRanges_ = &ranges; }
    // The quotas every deal of the desk is held to, on the books or off
    // them; it must outlive the market. None: no deal is held to any.
    void useQuotas(const QuotaBook &quotas) { quotas_ = &quotas; }
    // Why the deal would go beyond a quota (QuotaBook::refusal), the user
    // who asks for it named; empty: it may be made.
    std::string quotaRefusal(const Deal &deal, const std::string &asker, std::string &why) const;

    // Where korzgw writes what it refuses (the log; tests keep the lines).
    void setLog(std::function<void(const std::string &)> log) { log_ = std::move(log); }
    // Told of every deal of the desk, on the books (after the side's
    // broadcast went out) or off them (dealtOffBook): the desk's market board.
    using DealListener = std::function<void(const Deal &deal, std::vector<Envelope> &out)>;
    void setDealListener(DealListener listener) { dealListener_ = std::move(listener); }
    // The board whose closes of the day before the 0048 rule reads (the
    // desk's table says whether); it must outlive the market.
    void readCloses(const MarketBoard &board) { closes_ = &board; }
    // The deals the desk's open inquiries would make, their key parts as the
    // books key them: a market whose own lists give key parts (a bond's
    // strikes) keeps what one of them names. None: no inquiries.
    using OpenInquiries = std::function<std::vector<Deal>()>;
    void setOpenInquiries(OpenInquiries open) { openInquiries_ = std::move(open); }
    // A deal of the desk made outside the books (on an inquiry's quote): the
    // day's deals (each party's own deal), then the deal listener.
    void dealtOffBook(const Deal &deal, bool sellerFirst, std::vector<Envelope> &out);
    // Where the desk's deals go.
    DealFile &deals() { return deals_; }
    // Whether a deal can still get its deal number today.
    bool mayDeal() const { return deals_.hasNumberLeft(); }

    // The deal number of the last deal on the books (0: none yet, or the
    // desk numbers none).
    int lastDealNumber() const { return lastDeal_; }
    // A trade ticket of korzgw's own (kTradeTicketLetter and four digits)
    // for a trade that korzgw makes as a firm's trader; false when the day's
    // are used up.
    bool drawTradeTicket(std::string &ticket);
    // Its letter, one that no dealer's window puts on a ticket (trades T,
    // quotes Q, inquiries I) nor a sample deal (S): the trader a control
    // deal is made for deals himself too, and his deal query lists each of
    // his own tickets once.
    static constexpr char kTradeTicketLetter = 'K';
    // The day's running numbers of the books, to keep and restore.
    std::vector<DayCounter *> counters() { return {&bookTickets_, &tradeTickets_}; }

    // The side's quotes, best first (tests).
    const BookSide &side(const std::string &index, const std::string &instrument, char side) const;

    // Who trades in the desk's market: a user with the desk's right of his
    // user type whose firm is in the desk's market (every way of trading the
    // desk asks this).
    bool mayTrade(const std::string &user) const;
    bool firmInMarket(const std::string &firm) const;
    std::string firmOf(const std::string &user) const;
    // The trader of a deal korzgw makes for a firm (a control trade without
    // a user): the firm's first user in the user table who trades the desk;
    // empty when it has none. The deal is in his deal query and uses his
    // quota.
    std::string traderOf(const std::string &firm) const;
    // The firms of a counterparty list that a dealer of `firm` can deal with
    // on the desk: those in its market other than his own, each once (a
    // quote or inquiry that names none of them is refused).
    std::vector<std::string> dealingFirms(const std::string &firm,
                                          const std::vector<std::string> &codes) const;

  protected:
    using Key = QuoteBookKey;

    // Where the fields of the records the books read and write lie,
    // resolved by name when the market is made.
    struct Fields {
        Fields(RecordFields &f, const QuoteDesk &d);
        // The quote window's new quote, its counterparty codes after the
        // fixed part, the change and the deletion.
        RecordShape newQuote;
        FieldSpot newSeq, newTicket, newSide, newQty, newRate, newAnonymous, newRange, newIndex,
            newCount, counterparty;
        std::vector<FieldSpot> newKey; // the instrument's key parts
        size_t counterpartyWidth;
        RecordShape modify;
        FieldSpot modifySeq, modifyTicket, change, modifyRate, modifyAnonymous, modifyRange;
        RecordShape remove;
        FieldSpot removeSeq, removeTicket;
        // Their reply.
        RecordShape reply;
        FieldSpot replySeq, replyQty;
        // A side of a book and its entries; every book emptied (0590).
        RecordShape book;
        FieldSpot bookProduct, bookSide, bookIndex, bookCount;
        std::vector<FieldSpot> bookKey;
        FieldSpot entryTicket, entryFirm, entryRate, entryQty;
        size_t entryWidth;
        RecordShape cleared;
        FieldSpot clearedProduct;
        // The deal notice to the owner and the taker.
        RecordShape deal;
        FieldSpot dealTicket, dealBook, dealQuote, dealParty, dealQty, dealRate, dealTime;
        // A line of the all-quotes file: the book's key, then its buy and
        // sell entry at one depth, each an entry of the book broadcast.
        size_t fileLine, fileEntry;
        FieldSpot fileIndex, fileBuy, fileSell;
        std::vector<FieldSpot> fileKey;
        FieldSpot fileTicket, fileFirm, fileRate, fileQty;
    };

    struct Taker {
        std::string user, firm, formID, ticket;
    };

    // Where the fields of the trade window's records lie: the trade, its
    // reply and the deletion of a gone quote.
    struct TradeFields {
        TradeFields(RecordFields &f, const QuoteDesk &d);
        RecordShape trade;
        FieldSpot tradeFlag, tradeSeq, tradeTicket, tradeQuote, tradeRate, tradeQty;
        RecordShape tradeReply;
        FieldSpot ackSeq, ackTicket, ackBook, ackQuote;
        RecordShape deleteGone;
        FieldSpot goneBook, goneQuote;
    };

    // Deals quantity of the quote at book position `at`: the deal notice to
    // the owner (a logged-in user) and the taker (to his window, formID),
    // each party's own deal, the side's broadcast and the deal listener.
    void deal(const Key &key, size_t at, int quantity, const Taker &taker,
              std::vector<Envelope> &out);
    // A deal of the desk goes to the day's deals (DealFile::dealMade); its
    // deal number. A desk whose deals keep more than the books know fills
    // it in first.
    virtual int dealMade(Deal &deal, bool sellerFirst, std::vector<Envelope> &out);
    // The deal on the quote as the day's deals keep it.
    Deal dealOf(const Key &key, const BookQuote &q, int quantity, const Taker &taker,
                const std::string &time) const;
    // The rate the 0048 rule holds a quote against when the opposite side is
    // empty (the desk's table says which); false: none.
    bool lastRate(const Key &key, long long &rate) const;
    // Whether quote a stands before b on the side (the desk's order of
    // rates, then time).
    bool ranksBefore(char side, const BookQuote &a, const BookQuote &b) const;
    // Whether the text is the key part's code (digits filling the field, or
    // a padded code), and the instrument all its parts.
    virtual bool partReadable(size_t part, const std::string &text) const;
    bool instrumentReadable(const std::string &instrument) const;
    // Hooks of a desk whose key parts are also the market's own lists (a
    // bond's strikes). Whether the market lists the instrument; the values a
    // part without values of its own has after the parts before it (a
    // marketValues part's, a bond option's terms); the part as the book
    // broadcast and the all-quotes file show it (false: it cannot be
    // shown), and back from the file to the part.
    virtual bool listedInstrument(const std::string &) const { return true; }
    virtual std::vector<std::string> partValues(size_t, const std::string &) const { return {}; }
    virtual bool shownPart(size_t part, const std::string &instrument, std::string &shown) const;
    virtual bool keptPart(size_t part, const std::string &before, const std::string &shown,
                          std::string &kept) const;
    // The part of the instrument (the key parts' widths).
    std::string partOf(const std::string &instrument, size_t part) const;
    // The width of the instrument key and the part that the product list
    // holds (its position in the key; npos: none).
    size_t instrumentWidth() const;
    size_t listedPart(size_t &at) const;

    // Why a taker of the firm may not deal on the quote, whether his trade
    // comes as a record or a control command: "0003" the quote is not shown
    // to his firm, "0049" it is his own firm's; empty: he may.
    static std::string takerRefusal(const BookQuote &q, const std::string &firm);
    // The quote's firm as a taker sees it on a deal or a refusal ("XXXX"
    // for an anonymous quote).
    static std::string shownFirm(const BookQuote &q) { return q.anonymous ? "XXXX" : q.firm; }
    // The quote left the book (its entry leaves the day store).
    void removed(const BookQuote &q, const Key &key, bool usedUp);
    // The quote joins the book at its place (and the day store).
    void insert(const Key &key, BookQuote q);
    // The quote as it stands now is kept in the day store.
    void keepQuote(const Key &key, const BookQuote &q);
    // Finds a quote of the user by his quote number.
    bool find(const std::string &user, const std::string &ticket, Key &key, size_t &at) const;
    void broadcast(const Key &key, std::vector<Envelope> &out) const;
    static bool visibleTo(const BookQuote &q, const std::string &firm);

    ExchangeLogic &logic_;
    const QuoteDesk &desk_;
    DealFile &deals_;
    const MarketBoard *closes_ = nullptr;
    const Fields f_;
    const TradeFields tf_;
    std::map<Key, BookSide> books_;
    // Book tickets -> their book, and why a quote left it.
    std::map<std::string, Key> ticketKeys_;
    struct Gone {
        bool usedUp; // else withdrawn
        // The quote's firm as a taker was shown it: a refusal names it.
        std::string shownFirm;
    };
    std::map<std::string, Gone> gone_;
    // (dealer, his quote number) -> the book ticket his quote had last: a
    // dealer's quote joins the books only through insert(), which notes it.
    std::map<std::pair<std::string, std::string>, std::string> dealerTickets_;
    std::function<void(const std::string &)> log_;
    DealListener dealListener_;
    OpenInquiries openInquiries_;

  private:
    void installTrading();
    // The books in the day store, section "<prefix>books" (QuoteMarketDay.cpp):
    // one entry per quote under its book ticket.
    void keepBooks();
    // The tickets found in a day store set aside unread (QuoteMarketDay.cpp).
    void salvageNumbers();
    std::string booksSection() const { return std::string(desk_.verbPrefix) + "books"; }
    DayStore::Entry quoteEntry(const Key &key, const BookQuote &q) const;
    bool readQuote(const std::string &line, Key &key, BookQuote &q) const;
    // The deal notice of a refusal to the taker's window.
    RecordBuilder tradeRefusal(const Request &req, const std::string &code,
                               const std::string &dealer, int quantity) const;
    void newQuote(const Request &req, std::vector<Envelope> &out);
    void modifyQuote(const Request &req, std::vector<Envelope> &out);
    void deleteQuote(const Request &req, std::vector<Envelope> &out);
    RecordBuilder reply(const Request &req, const std::string &error, const std::string &seq,
                        int quantity) const;
    // The instrument the new quote names, or a refusal: "0002" for a key
    // part that is no code, kNotInMarket for one the desk does not have.
    std::string instrumentOf(const std::string &record, std::string &instrument) const;
    // The refusal of an instrument's key parts that have their own values.
    bool valuesAllowed(const std::string &instrument) const;
    // The 0048 rule: outside range (basis points) of the best opposite
    // quote, or without one of lastRate(); never with a range of 0.
    bool outsideRange(const Key &key, long long rate, int range) const;
    // The 0048 rule for the user's quote number and the record's range field
    // (QuoteRangeLimit): remembers a 0048, uses up the confirmation.
    bool outsideRange(const Key &key, long long rate, const std::string &user,
                      const std::string &ticket, const std::string &rangeField);
    RecordBuilder bookRecord(const Key &key, const std::string &firm) const;
    // A quote as the firm sees it: an entry of the book broadcast or of the
    // all-quotes file (the spots of its fields).
    RecordBuilder entry(const BookQuote &q, const std::string &firm, size_t width,
                        const FieldSpot &ticket, const FieldSpot &dealer, const FieldSpot &rate,
                        const FieldSpot &qty) const;
    void userGone(const std::string &user, std::vector<Envelope> &out);
    // The next book ticket; false when the day's are used up.
    bool nextBookTicket(std::string &ticket);

    long long order_ = 0;
    int lastDeal_ = 0;
    DayCounter bookTickets_;
    // korzgw's own trades: as another dealer (control commands, inquiries).
    DayCounter tradeTickets_;
    long long floods_ = 0; // changes made by flood(), for its rates
    const CompanyRanges *companyRanges_ = nullptr;
    const QuotaBook *quotas_ = nullptr;
    // (user, quote number) answered 0048, whose next "000" is the dealer's
    // confirmation.
    std::set<std::pair<std::string, std::string>> refused0048_;
    // The answers the takers' last requests got, sent again on a resend.
    ResendMemory answered_;
    // (user, book ticket) the user was offered to delete.
    std::map<std::pair<std::string, std::string>, Key> offered_;
};

} // namespace korzgw

#endif
