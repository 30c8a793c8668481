// The day's deals of each party as the deal query shows them: every deal the
// market makes comes here once ("a deal was made"), which keeps each party's
// deal line, lowers his quota's remaining amount and sends him the own-deal
// broadcast (0522; IRS 0542). The deal query (0520; IRS 0540) is answered
// with 0521 (0541) and the code of a file that holds the lines it asked for.
// The sample market's deals (deals.csv) are the first deals of the day. The
// day's deals are kept in the day store (sections "fra-deals", "irs-deals");
// the market board and the quote range rule read them here.
#ifndef KORZGW_DEALFILE_H
#define KORZGW_DEALFILE_H

#include "exchange/DayCounter.h"
#include "exchange/ExchangeLogic.h"
#include "stores/CsvTable.h"
#include "stores/FileCatalog.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace korzgw
{

// One party of a deal: his login (empty for a firm that the control commands
// play), his firm, his ticket, and how the other party is shown his firm
// ("XXXX" for an anonymous quote) and his ticket (the book's ticket of a
// quote); empty: as they are.
struct DealParty {
    std::string user;
    std::string firm;
    std::string ticket;
    std::string shownFirm{};
    std::string shownTicket{};
};

// An FRA deal: the rate index code ("01"), the contract ("0306"), the rate in
// ten-thousandths, the quantity in 億元 (an inquiry's has a decimal: kept
// exact to the hundredth), the time (hhmmss).
struct FraDeal {
    DealParty buyer, seller;
    std::string index, contract;
    long long rate = 0;
    double quantity = 0;
    std::string time;
};

// A deal of the day under its deal number; the seller's line was kept first.
struct DayDeal {
    FraDeal deal;
    int number = 0;
    bool sellerFirst = false;
};

// An IRS deal on a quote set: the rate index code ("01"), the tenor in years
// ("02"), the quote set ("03": 3億 a unit, "05": 5億), the rate in
// ten-thousandths, the units dealt, the deal date (yyyymmdd) and time (hhmmss).
// A deal made on an inquiry has no quote set: its tenor is years and months
// ("0206") and its amount the notional in 億 (kept exact to the hundredth).
struct IrsDeal {
    DealParty buyer, seller;
    std::string index, tenor, set;
    long long rate = 0;
    int units = 0;
    std::string date, time;
    double amount = 0;
};

struct IrsDayDeal {
    IrsDeal deal;
    int number = 0;
    bool sellerFirst = false;
};

class DealFile
{
  public:
    explicit DealFile(ExchangeLogic &logic);

    // The rate index names (base/korzfrate) and the sample FRA deals
    // (deals.csv with the columns buyerUser and sellerUser) of the folder.
    // False with a reason for a file or line it cannot read.
    bool load(const std::string &folder, std::string &error);
    // The 0520 handler, the deal files in the catalog and the day store's
    // section.
    void install(FileCatalog &catalog);

    // Whether a deal can still get its deal number today; a trade that
    // would deal is refused (kNumbersUsedUp) otherwise.
    bool hasNumberLeft() const { return dealNumbers_.hasLeft(); }
    // A deal was made: each party's line is kept under a new deal number,
    // his FRA quota's remaining amount lowered, and a logged-in party gets
    // 0522; the seller's first with sellerFirst (the quote's owner before
    // the taker).
    // The deal number (0: none left, nothing dealt).
    int fraDealMade(const FraDeal &deal, bool sellerFirst, std::vector<Envelope> &out);

    // The 99-byte FRA deal line of one party.
    std::string fraLine(const FraDeal &deal, bool buyerSide, int number) const;

    // An IRS deal was made: as fraDealMade, with the quota of the tenor's
    // band (irsQuotaBand) and the IRS own-deal broadcast (0542).
    int irsDealMade(const IrsDeal &deal, bool sellerFirst, std::vector<Envelope> &out);
    // The 107-byte IRS deal line of one party (the deal file's line and the
    // body of 0542): the tenor as years and "00", the maturity the deal date
    // plus those years, the notional in 億 (3 or 5 a unit by the quote set).
    std::string irsLine(const IrsDeal &deal, bool buyerSide, int number) const;
    // The day's IRS deals, oldest first.
    const std::vector<IrsDayDeal> &irsDeals() const { return irsMade_; }
    // The user's quota (of nine) that an IRS deal of the tenor (years) uses:
    // one per year up to 5 years, then one for the longer tenors.
    static size_t irsQuotaBand(const std::string &tenor);
    // The notional of an IRS deal in 億.
    static double irsNotional(const IrsDeal &deal);
    // Quotas count in 10 000 yuan: so many to the 億元.
    static constexpr long long kQuotaUnitsPerYi = 10000;
    // The day store keeps an amount in hundredths of 億元, exactly.
    static constexpr long long kHundredthsPerYi = 100;
    // The maturity (yyyymmdd) of a tenor ("02" years, or "0206" years and
    // months) dealt on the date (yyyymmdd); a day past the end of its month
    // is the month's last. The date as it came when it is not yyyymmdd.
    static std::string irsMaturity(const std::string &date, const std::string &tenor);
    // The lines a 0520 body (the firm and the trader number, all "?" for his
    // own firm and for all its traders) finds for this user, CR LF each; sets
    // the 0521 error code.
    std::string query(const std::string &user, const std::string &key,
                      std::string &errorCode) const;
    // The same for a 0540 body: the day's IRS lines.
    std::string irsQuery(const std::string &user, const std::string &key,
                         std::string &errorCode) const;

    // The day's FRA deals, oldest first.
    const std::vector<DayDeal> &fraDeals() const { return made_; }
    // The rate of the contract's last deal of the day; false when it had none.
    bool lastFraRate(const std::string &index, const std::string &contract, long long &rate) const;

    static const char *fraFileCode() { return "520"; }
    static const char *irsFileCode() { return "540"; }

    // The day's deal numbers, to keep and restore.
    std::vector<DayCounter *> counters() { return {&dealNumbers_}; }

  private:
    struct Kept {
        std::string firm, number, line;
    };
    // One desk's query: its records and the file of each user's last one.
    struct Desk {
        RecordShape query;
        FieldSpot firm, trader;
        RecordShape answer;
        FieldSpot file;
        const char *fileCode;
        std::map<std::string, std::string> lastFile;
    };
    void keep(const DealParty &party, const std::string &line);
    void keepIrs(const DealParty &party, const std::string &line);
    // A deal's line in the day store.
    static std::string fraDayLine(const DayDeal &deal);
    static std::string irsDayLine(const IrsDayDeal &deal);
    bool readIrsDay(const std::vector<std::string> &lines, std::function<void()> &take,
                    std::string &error);
    void lowerQuota(const std::string &user, size_t index, long long units);
    std::string queryLines(const std::vector<Kept> &lines, const Desk &desk,
                           const std::string &user, const std::string &key,
                           std::string &errorCode) const;
    void answerQuery(Desk &desk, const std::vector<Kept> &lines, const Request &req,
                     std::vector<Envelope> &out);
    bool loadIrsSample(const CsvTable &t, size_t row, std::string &error);
    // The kept lines and the quotas used, again from the day's deals.
    void recount();
    void keepDay();

    // Where the fields of the deal records lie, resolved by name when the
    // deals are made: the deal query (0520), its answer (0521), and a party's
    // own deal (0522), whose body is his line of the deal file.
    struct Fields {
        explicit Fields(RecordFields &f);
        RecordShape query;
        FieldSpot firm, trader;
        RecordShape answer;
        FieldSpot file;
        RecordShape ownDeal, irsOwnDeal;
    };

    ExchangeLogic &logic_;
    const Fields f_;
    Desk fraDesk_, irsDesk_;
    std::vector<DayDeal> made_;
    std::vector<Kept> fra_;
    std::vector<IrsDayDeal> irsMade_;
    std::vector<Kept> irs_;
    std::map<std::string, std::string> indexNames_;
    DayCounter dealNumbers_{"FraDealNumber", 999999};
    // The day store's sections of the deals, and the numbers its sections
    // hold while it is read.
    static constexpr const char *kFraSection = "fra-deals";
    static constexpr const char *kIrsSection = "irs-deals";
    std::vector<int> readNumbers_;
};

} // namespace korzgw

#endif
