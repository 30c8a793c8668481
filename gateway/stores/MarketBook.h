// The market's files in the client's layouts, made from the sample tables of
// data/gateway/: the all-quotes files of the five books, the tradable option
// bonds, the announcements and the day's deals.
#ifndef KORZGW_MARKETBOOK_H
#define KORZGW_MARKETBOOK_H

#include <map>
#include <string>

namespace korzgw
{

class MarketBook
{
  public:
    // Reads quotes.csv, optbonds.csv, bulletin.csv and deals.csv of the folder.
    bool load(const std::string &folder, std::string &error);

    // The all-quotes file of "FRA", "IRS", "IRSPUB", "FOR" or "OPT" (empty
    // for another name).
    std::string quoteFile(const std::string &book) const;
    // OptTradeBond.txt: bond (7), flag, count (2), strikes of 8 bytes.
    const std::string &optionBonds() const { return optionBonds_; }
    // Bulletin.dat.
    const std::string &bulletin() const { return bulletin_; }
    // The day's deals of "FRA", "IRS", "FOR" or "OPT".
    std::string dailyTrades(const std::string &product) const;

    // Tests and control commands may replace a file's content.
    void setBulletin(const std::string &bytes) { bulletin_ = bytes; }

  private:
    bool loadQuotes(const std::string &path, std::string &error);
    bool loadOptionBonds(const std::string &path, std::string &error);
    bool loadBulletin(const std::string &path, std::string &error);
    bool loadDeals(const std::string &path, std::string &error);

    std::map<std::string, std::string> quotes_;
    std::string optionBonds_;
    std::string bulletin_;
    std::map<std::string, std::string> deals_;
};

} // namespace korzgw

#endif
