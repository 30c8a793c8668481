// korzgw's market board of one desk (its table: MarketBoardDesk): the day's
// traded prices per rate index and instrument (an FRA contract; an IRS tenor
// and quote set; without a rate index, a bond and its term in weeks, or a
// bond option series) from the day's deals, with the day before's figures
// from the sample market. It answers the board's market query (FRA 0514 ->
// 0515, IRS 0534 -> 0535, bond forward 0554 -> 0555, bond option 0574 ->
// 0575, and the market file) and detail query (0517 -> 0518, 0537 -> 0538,
// 0557 -> 0558, 0577 -> 0578, and the detail file of the instrument asked
// for), and after every deal sends the instrument's market broadcast (0516,
// 0536, 0556, 0576) to every logged-in user. The day's deals are those of
// the deal query (FRA: readDeals) or the board's own, which a deal brings
// with dealMade(). Instruments are kept in the form of the desk's books (a
// bond option's strike rate) and written in the records' (its place in the
// bond's strike list, as it stands when they are made).
#ifndef KORZGW_MARKETBOARD_H
#define KORZGW_MARKETBOARD_H

#include "exchange/ExchangeLogic.h"
#include "exchange/markets/DealFile.h"
#include "exchange/markets/MarketBoardDesk.h"

#include <map>
#include <string>
#include <vector>

namespace korzgw
{

class FileCatalog;
class QuoteMarket;

// A deal on the board's desk: rate index (none on a desk without), instrument
// (its key parts run together), time (hhmmss), rate in ten-thousandths and
// the quantity as traded (億元; IRS: quote-set units, each the set's 億元;
// bond forward: units of 0.5億).
struct BoardDeal {
    std::string index, instrument, time;
    long long rate = 0;
    double quantity = 0;
};

class MarketBoard
{
  public:
    // The day before's figures of a contract; rates in ten-thousandths,
    // volume in hundredths of 億元 (-1: none).
    struct Previous {
        long long high = -1, low = -1, close = -1, average = -1;
        long long volume = 0;
    };

    // The desk table must outlive the board.
    MarketBoard(ExchangeLogic &logic, const MarketBoardDesk &desk);

    const MarketBoardDesk &desk() const { return desk_; }

    // Rows of the sample market: product, index, the key (FRA contract; IRS
    // tenor and set), high, low, close, average, volume (the day before).
    // Lines of other products are skipped. The text is read from path.
    bool loadPrevious(const std::string &path, const std::string &csvText, std::string &error);
    // The sample market's deals of the desk (deals.csv: product, time,
    // instrument as index and key, rate, qty) as the first of the board's
    // own deals of the day.
    bool loadDeals(const std::string &path, const std::string &csvText, std::string &error);
    void setPrevious(const std::string &index, const std::string &contract, const Previous &p)
    {
        previous_[index + contract] = p;
    }
    // The day before's close alone (the day's deal file of the sample).
    void setClose(const std::string &index, const std::string &contract, long long rate)
    {
        previous_[index + contract].close = rate;
    }
    // The day before's close of a contract; false when it had none.
    bool previousClose(const std::string &index, const std::string &contract,
                       long long &rate) const;
    // Where the day's deals of the desk are (a board without its own
    // section); they must outlive the board's use of them.
    void readDeals(const DealFile &deals, const DealDesk &desk)
    {
        deals_ = &deals;
        dealDesk_ = &desk;
        forgetDays();
    }
    // The query handlers and the two files in the catalog.
    void install(FileCatalog &catalog);
    // The board's own deals kept in the day store under this section.
    void keepOwnDeals(const std::string &section);
    // The desk's books, which turn the key parts the board keeps in their
    // form (BoardKeyPart::keptWidth) into the records' and back; before the
    // sample's deals are read. They must outlive the board.
    void useBooks(const QuoteMarket &books) { books_ = &books; }

    // A deal the board keeps itself was made: it joins the board's own
    // deals of the day and its market broadcast goes to every logged-in user.
    void dealMade(const BoardDeal &deal, std::vector<Envelope> &out);
    // A deal of the desk was made (the listener of its market): one whose
    // key names no row of the board (an IRS inquiry's has no quote set)
    // stays off it; the board's own deals take the others, or, where the
    // board reads the deal file that has them, their broadcast goes out.
    void dealMade(const Deal &deal, std::vector<Envelope> &out);
    // The closes of the day before from its deals (lines of the daily trades
    // file: time 6, ticket 5, buyer 4, seller 4, the instrument's 12 bytes of
    // rate index and key, rate 8, quantity 3), each instrument's last.
    void loadCloses(const std::string &dayBeforeDeals);
    // The instrument was dealt (the deal is among the day's deals that the
    // board reads): its broadcast to every logged-in user.
    void dealt(const std::string &index, const std::string &contract, std::vector<Envelope> &out);

    // The instruments (as kept, index in front) dealt today.
    std::vector<std::string> dealtInstruments() const;

    std::string marketFile() const;
    // The detail file of a contract (index + contract); empty when the
    // board knows nothing of it.
    std::string detailFile(const std::string &index, const std::string &contract) const;
    RecordBuilder broadcastRecord(const std::string &index, const std::string &contract) const;

    void marketQuery(const Request &req, std::vector<Envelope> &out) const;
    void detailQuery(const Request &req, std::vector<Envelope> &out);

    const char *marketFileCode() const { return desk_.marketFile; }
    const char *detailFileCode() const { return desk_.detailFile; }

  private:
    struct Trade {
        std::string time; // hhmmss
        long long rate;
        long long volume; // hundredths of 億元
    };
    struct Today {
        long long high = -1, low = -1, last = -1;
        long long volume = 0; // hundredths of 億元
        std::vector<Trade> deals;
    };
    // The figures of an instrument not dealt today.
    static const Today kNoDeals;
    // The day's figures by index + contract, from the day's deals: those
    // of the deal file first, then the board's own, each in their order.
    // Kept from one call to the next, the deals added since taken in.
    const std::map<std::string, Today> &today() const;
    // The figures are made afresh at the next today().
    void forgetDays() { daysTaken_ = false; }
    // An own deal's line in the day store.
    static std::string dayLine(const BoardDeal &deal);
    void addDay(std::map<std::string, Today> &days, const BoardDeal &d) const;
    // The volume of a deal in hundredths of 億元.
    long long volumeOf(const BoardDeal &d) const;
    // Whether the key parts of an instrument are what the desk's may hold,
    // as the records carry them or, kept, as the board keeps them (a part
    // the books turn: not blank).
    bool readableKey(const std::string &index, const std::string &instrument,
                     bool kept = false) const;
    size_t keptWidth(size_t part) const;
    // The instrument as the board keeps it into the records' form and back;
    // false where the books cannot turn a part (a strike no longer listed).
    bool shownInstrument(const std::string &kept, std::string &shown) const;
    bool keptInstrument(const std::string &shown, std::string &kept) const;

    // Where the fields of the board's records lie, resolved by name when
    // the board is made.
    struct Fields {
        Fields(RecordFields &f, const MarketBoardDesk &d);
        // The detail query and the answers naming the files.
        RecordShape detail;
        std::vector<FieldSpot> detailKey;
        FieldSpot detailIndex;
        RecordShape marketAnswer, detailAnswer;
        FieldSpot marketFile, detailFile;
        // An instrument's day (the broadcast).
        RecordShape day;
        std::vector<FieldSpot> dayKey;
        FieldSpot last, high, low, close, volume, index;
        // A line of the market file, and of the detail file with its minutes.
        size_t marketLine;
        std::vector<FieldSpot> marketKey;
        FieldSpot marketIndex, marketLast, marketHigh, marketLow, marketClose, marketVolume;
        size_t detailLine;
        std::vector<FieldSpot> detailLineKey;
        FieldSpot detailLineIndex, prevHigh, prevLow, prevClose, prevAverage, prevVolume,
            lastVolume, dayVolume, minuteCount;
        size_t minuteWidth;
        FieldSpot minuteTime, minuteRate, minuteVolume;
    };
    // The instrument's key parts into their fields.
    void setKey(RecordBuilder &b, const std::vector<FieldSpot> &spots,
                const std::string &instrument) const;

    ExchangeLogic &logic_;
    const MarketBoardDesk &desk_;
    const Fields f_;
    const DealFile *deals_ = nullptr;
    const DealDesk *dealDesk_ = nullptr;
    const QuoteMarket *books_ = nullptr;
    // The deals the board keeps itself, oldest first.
    std::vector<BoardDeal> own_;
    // today()'s figures, and how far they took the day's deals in: the deal
    // file's (as the deal file numbered its replacements of them) and the
    // board's own. A deal adds to them; the figures of a day whose deals
    // were replaced are made afresh.
    mutable std::map<std::string, Today> days_;
    mutable bool daysTaken_ = false;
    mutable size_t daysRead_ = 0, daysOwn_ = 0;
    mutable long long daysReplaced_ = 0;
    // The day store's section of own_ (empty: not kept).
    std::string ownSection_;
    // By index (2) + instrument as kept, in that order.
    std::map<std::string, Previous> previous_;
    // The contract each user asked the detail of last.
    std::map<std::string, std::string> detailOf_;
};

} // namespace korzgw

#endif
