// The day's deals of each party as the deal query shows them: every deal the
// market makes comes here once ("a deal was made") with its desk's table
// (DealDesk), which keeps each party's deal line, lowers his quota's
// remaining amount and sends him the desk's own-deal broadcast (FRA 0522, IRS
// 0542, bond forward 0562). The desk's deal query (0520, 0540, 0560) is
// answered with its answer (0521, 0541, 0561) and the code of a file that
// holds the lines it asked for.
// The sample market's deals (deals.csv) are the first deals of the day. The
// day's deals are kept in the day store, one section per desk ("fra-deals",
// "irs-deals", "for-deals", "opt-deals"); the market boards, the quotas and the quote range rule
// read them here.
#ifndef KORZGW_DEALFILE_H
#define KORZGW_DEALFILE_H

#include "exchange/DayCounter.h"
#include "exchange/ExchangeLogic.h"
#include "exchange/markets/DealDesk.h"
#include "stores/FileCatalog.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace korzgw
{

// A deal of the day under its deal number; the seller's line was kept first.
struct DayDeal {
    Deal deal;
    int number = 0;
    bool sellerFirst = false;
};

class DealFile
{
  public:
    // The desks' tables must outlive the deals.
    DealFile(ExchangeLogic &logic, const std::vector<const DealDesk *> &desks);

    // The rate index names (base/korzfrate) and the sample deals of every
    // desk (deals.csv with the columns buyerUser and sellerUser, the
    // sample's people: users.csv of the folder as people gives them) of the
    // folder. False with a reason for a file or line it cannot read.
    bool load(const std::string &folder, const GatewayData &people, std::string &error);
    // The deal queries' handlers, the deal files in the catalog and the day
    // store's sections.
    void install(FileCatalog &catalog);

    // Whether a deal can still get its deal number today; a trade that
    // would deal is refused (kNumbersUsedUp) otherwise.
    bool hasNumberLeft() const { return dealNumbers_.hasLeft(); }
    // A deal of the desk was made: each party's line is kept under a new
    // deal number (and the person he is: a party without his number is the
    // user of his ID now), the quota the deal uses lowered, and a logged-in
    // party gets the desk's own deal; the seller's first with sellerFirst
    // (the quote's owner before the taker). The deal number (0: none left,
    // nothing dealt).
    int dealMade(const DealDesk &desk, const Deal &deal, bool sellerFirst,
                 std::vector<Envelope> &out);
    // The deal line of one party (the deal file's line and the body of the
    // own deal): the fields of the desk's own deal by their names.
    std::string line(const DealDesk &desk, const Deal &deal, bool buyerSide, int number) const;
    // The lines a deal query's body (the firm and the trader number, all "?"
    // for his own firm and for all its traders) finds for this user, CR LF
    // each; sets the answer's error code.
    std::string query(const DealDesk &desk, const std::string &user, const std::string &key,
                      std::string &errorCode) const;
    // The desk's deals of the day, oldest first.
    const std::vector<DayDeal> &deals(const DealDesk &desk) const;
    // How often the desk's deals were replaced (read back from the day
    // store, or a sample deal left out) rather than added to: what a reader
    // keeps of them is to be made afresh when this changes.
    long long replacements(const DealDesk &desk) const { return deskOf(desk).replaced; }
    // The rate of the instrument's last deal of the day, or with onBooks of
    // its last deal on the books (a party shown the book's ticket); false
    // when it had none.
    bool lastRate(const DealDesk &desk, const std::string &index, const std::string &instrument,
                  long long &rate, bool onBooks = false) const;
    // The desks whose deals are here.
    std::vector<const DealDesk *> desks() const;
    // A removed user's answers of his deal queries: no later user of his ID
    // gets them.
    void forgetQueries(const std::string &user);
    // The buyer and the seller a deal's line in the day store names (its
    // last fields, whatever came before them); false for a line without.
    static bool dayParties(const std::string &line, DealParty &buyer, DealParty &seller);
    // What the day's deals between the two firms (either one buying) used of
    // the quota, in units of 10 000 yuan.
    long long usedBetween(const std::string &firm, const std::string &other, size_t quota) const;

    // Quotas count in 10 000 yuan: so many to the 億元.
    static constexpr long long kQuotaUnitsPerYi = 10000;
    // The day store keeps an amount in hundredths of 億元, exactly.
    static constexpr long long kHundredthsPerYi = 100;

    // The day's deal numbers, to keep and restore.
    std::vector<DayCounter *> counters() { return {&dealNumbers_}; }

  private:
    struct Kept {
        std::string firm, number, line;
    };
    // One desk's deals: its records, the deal line's fields, the day's
    // deals, each party's line of them and the file of each user's last query.
    struct Desk {
        Desk(RecordFields &f, const DealDesk &d);
        const DealDesk *table;
        RecordShape query;
        FieldSpot firm, trader;
        RecordShape answer;
        FieldSpot file;
        RecordShape ownDeal;
        FieldSpot lineFirm, lineTicket, lineName, lineTime, lineSide, lineRate, lineNotional,
            lineContra, lineTicketShown, lineNumber, lineIndexName;
        std::vector<FieldSpot> lineOwn, lineParty;
        bool rateByParty = false;
        std::vector<DayDeal> made;
        long long replaced = 0;
        // The rate of each instrument's last deal, and of its last deal on
        // the books, by index and instrument.
        std::map<std::pair<std::string, std::string>, long long> lastRates, lastBookRates;
        std::vector<Kept> kept;
        std::map<std::string, std::string> lastFile;
    };
    Desk &deskOf(const DealDesk &desk);
    const Desk &deskOf(const DealDesk &desk) const;
    // The deal's own deal record of one party, its body his line.
    RecordBuilder ownDeal(const Desk &desk, const Deal &deal, bool buyerSide, int number) const;
    void keep(Desk &desk, const DealParty &party, const std::string &line);
    // A deal's line in the day store.
    static std::string dayLine(const DealDesk &desk, const DayDeal &deal);
    bool readDay(Desk &desk, const std::vector<std::string> &lines, std::function<void()> &take,
                 std::string &error);
    void lowerQuota(const DealParty &party, size_t index, long long units);
    void useBetween(const Deal &deal, size_t quota, long long units);
    static void noteRate(Desk &desk, const Deal &deal);
    void answerQuery(Desk &desk, const Request &req, std::vector<Envelope> &out);
    // The kept lines and the quotas used, again from the day's deals.
    void recount();
    // A desk whose section the day store lacked kept its sample deals; one
    // whose number the store gave another deal (a store written before the
    // desk's samples were numbered) was never told and leaves the day.
    void dropSamplesNumberedTwice();
    void keepDay();

    ExchangeLogic &logic_;
    std::vector<Desk> desks_;
    std::map<std::string, std::string> indexNames_;
    // One numbering for every desk's deals.
    DayCounter dealNumbers_{"DealNumber", 999999};
    // The quotas used between two firms, by the pair in order.
    std::map<std::pair<std::string, std::string>, std::map<size_t, long long>> firmUse_;
    // The desks whose sections the day store read holds, and the numbers
    // of their deals.
    std::vector<const Desk *> readDesks_;
    std::vector<int> storeNumbers_;
};

} // namespace korzgw

#endif
