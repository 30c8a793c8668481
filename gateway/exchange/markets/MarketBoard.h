// korzgw's market board of one desk (FRA): the day's traded prices per rate
// index and contract from the day's deals (the same deals the deal query
// reads, the sample deals among them), with the day before's figures from the
// sample market. It answers the board's market query (0514 -> 0515 and the
// market file) and detail query (0517 -> 0518 and the detail file of the
// contract asked for), and after every deal sends the contract's market
// broadcast (0516) to every logged-in user: dealt() is the one call a deal
// makes.
#ifndef KORZGW_MARKETBOARD_H
#define KORZGW_MARKETBOARD_H

#include "exchange/ExchangeLogic.h"
#include "exchange/markets/DealFile.h"

#include <map>
#include <string>
#include <vector>

namespace korzgw
{

class FileCatalog;

class MarketBoard
{
  public:
    // The day before's figures of a contract; rates in ten-thousandths,
    // volume in hundredths of 億元 (-1: none).
    struct Previous {
        long long high = -1, low = -1, close = -1, average = -1;
        long long volume = 0;
    };

    explicit MarketBoard(ExchangeLogic &logic);

    // Rows of the sample market: product, index, contract, high, low, close,
    // average, volume (the day before). Lines of other products are skipped.
    bool loadPrevious(const std::string &csvText, std::string &error);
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
    // Where the day's deals are; they must outlive the board's use of them.
    void readDeals(const DealFile &deals) { deals_ = &deals; }
    // The query handlers and the two files in the catalog.
    void install(FileCatalog &catalog);

    // The contract was dealt (the deal is among the day's deals): 0516 to
    // every logged-in user.
    void dealt(const std::string &index, const std::string &contract, std::vector<Envelope> &out);

    // An IRS quote set was dealt (MarketBoardIrs.cpp): 0536, the 0516 layout
    // with the tenor and the set ("03", "05") in the places of the months,
    // to every logged-in user; the day's figures from the day's IRS deals.
    void irsDealt(const std::string &index, const std::string &tenor, const std::string &set,
                  std::vector<Envelope> &out);
    RecordBuilder irsBroadcastRecord(const std::string &index, const std::string &tenor,
                                     const std::string &set) const;
    // The day before's figures of an IRS quote set.
    void setIrsPrevious(const std::string &index, const std::string &tenor, const std::string &set,
                        const Previous &p)
    {
        irsPrevious_[index + tenor + set] = p;
    }

    std::string marketFile() const;
    // The detail file of a contract (index + contract); empty when the
    // board knows nothing of it.
    std::string detailFile(const std::string &index, const std::string &contract) const;
    RecordBuilder broadcastRecord(const std::string &index, const std::string &contract) const;

    void marketQuery(const Request &req, std::vector<Envelope> &out) const;
    void detailQuery(const Request &req, std::vector<Envelope> &out);

    static const char *marketFileCode() { return "515"; }
    static const char *detailFileCode() { return "518"; }

  private:
    struct Deal {
        std::string time; // hhmmss
        long long rate;
        long long volume; // hundredths of 億元
    };
    struct Today {
        long long high = -1, low = -1, last = -1;
        long long volume = 0; // hundredths of 億元
        std::vector<Deal> deals;
    };
    // The day's figures by index + contract, from the day's deals.
    std::map<std::string, Today> today() const;

    // Where the fields of the board's records lie, resolved by name when
    // the board is made.
    struct Fields {
        explicit Fields(RecordFields &f);
        // The detail query (0517) and the answers naming the files (0515, 0518).
        RecordShape detail;
        FieldSpot detailStart, detailEnd, detailIndex;
        RecordShape marketAnswer, detailAnswer;
        FieldSpot marketFile, detailFile;
        // A contract's day (0516).
        RecordShape day;
        FieldSpot start, end, last, high, low, close, volume, index;
    };

    // An IRS quote set's day (0536).
    struct IrsFields {
        explicit IrsFields(RecordFields &f);
        RecordShape day;
        FieldSpot tenor, set, last, high, low, close, volume, index;
    };

    ExchangeLogic &logic_;
    const Fields f_;
    const IrsFields irsF_;
    const DealFile *deals_ = nullptr;
    // By index (2) + contract (4), in that order.
    std::map<std::string, Previous> previous_;
    // By index (2) + tenor (2) + set (2).
    std::map<std::string, Previous> irsPrevious_;
    // The contract each user asked the detail of last.
    std::map<std::string, std::string> detailOf_;
};

} // namespace korzgw

#endif
