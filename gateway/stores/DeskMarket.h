// What one desk's market holds on the day, as the base data korzgw hands out
// says: the keys of its instruments (an FRA contract "0306"), its rate
// indexes ("01") and the range its rates lie in. Quotes, trades and inquiries
// that name anything else are refused (GatewayData::marketRefusal) before they
// change anything.
#ifndef KORZGW_DESKMARKET_H
#define KORZGW_DESKMARKET_H

#include <set>
#include <string>
#include <vector>

namespace korzgw
{

// Refusals (texts in the error-message table).
extern const char *const kNotInMarket;    // a key or rate index the market does not have
extern const char *const kRateOutOfRange; // a rate outside the product's range
extern const char *const kNoSuchFirm;     // a dealer firm that does not exist

// The desks' markets by name.
extern const char *const kFraBook;      // FRA quotes and trades: the product list's contracts
extern const char *const kFraInquiries; // FRA inquiries: any contract the inquiry window forms
extern const char *const kIrsBook;      // IRS: the product list's tenors
extern const char *const kIrsInquiries; // IRS inquiries: years and months (0-11) of a tenor
extern const char *const kForBook;      // bond forward: the product list's bonds (the
                                        // quote books' tenors "01" to "04" are the desk's)
extern const char *const kForInquiries; // bond forward inquiries: the product list's bonds
                                        // (the contract date is the desk's rule)
extern const char *const kOptBook;      // bond option: the product list's bonds (terms
                                        // and strikes are the desk's market's own)
extern const char *const kOptInquiries; // bond option inquiries: the product list's bonds
                                        // (date and strike are the desk's rules)

// Where a desk's market takes the keys of its instruments: the lines of a
// product list of the base data that begin with "1" (the key follows, of
// keyWidth; a list that is not required gives no keys when it is missing),
// and the keys its inquiries may form (keys), and the highest rate it takes.
// Every market has the rate indexes of the base data.
class DeskMarket;
struct DeskMarketSource {
    const char *name;
    const char *productList;
    size_t keyWidth;
    bool listRequired;
    void (*keys)(DeskMarket &market);
    long long highestRate;
};
// The desks' markets.
extern const std::vector<DeskMarketSource> kDeskMarkets;

// What a request names; an empty text, a rate below 0 or no firms: not named.
struct MarketTerms {
    std::string index;
    std::string key;
    long long rate = -1; // in ten-thousandths
    std::vector<std::string> firms{};
};

class DeskMarket
{
  public:
    void addKey(const std::string &key) { keys_.insert(key); }
    void addIndex(const std::string &index) { indexes_.insert(index); }
    // Rates above lowest and at most highest (ten-thousandths).
    void setRateRange(long long lowest, long long highest)
    {
        lowest_ = lowest;
        highest_ = highest;
    }

    bool hasKey(const std::string &key) const { return keys_.count(key) != 0; }
    const std::set<std::string> &keys() const { return keys_; }
    bool hasIndex(const std::string &index) const { return indexes_.count(index) != 0; }
    bool rateInRange(long long rate) const { return rate > lowest_ && rate <= highest_; }

    // FRA and IRS rates: above 0 and at most 999.999.
    static const long long kHighestRate = 9999990;
    // Bond forward yields: above 0 and at most 999.9999, as the quote
    // window takes them.
    static const long long kHighestYield = 9999999;
    // Bond option volatilities: above 0 and at most 999.99, as the quote
    // window takes them.
    static const long long kHighestVolatility = 9999900;

  private:
    std::set<std::string> keys_, indexes_;
    long long lowest_ = 0;
    long long highest_ = kHighestRate;
};

} // namespace korzgw

#endif
