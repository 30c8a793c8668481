// The bond option books at korzgw: the desk's quote books (QuoteMarket) kept
// by bond, term, strike rate and call or put, and the strike lists of the
// option bonds they are quoted on. A new quote names its strike as a rate,
// which its bond's list must hold; the book broadcast and the all-quotes
// file name it by its place in that list, as it stands when they are made.
// A new strike list takes every quote of its bond off the books first (the
// owners are told as of a quote that is gone), then goes to every logged-in
// user (0585) and into the option bonds' file; a list that drops a strike
// dealt today, quoted on the books or named by an open inquiry is refused.
// The lists are kept in the day store, so a restart on the same day has the
// changed ones.
#ifndef KORZGW_OPTMARKET_H
#define KORZGW_OPTMARKET_H

#include "exchange/markets/QuoteMarket.h"

#include <map>
#include <string>
#include <vector>

namespace korzgw
{

class OptMarket : public QuoteMarket
{
  public:
    // The desk's table names its strike part (marketValues), its bond part
    // (the product list's) and then its term, whose values are tenors.
    OptMarket(ExchangeLogic &logic, const QuoteDesk &desk, DealFile &deals,
              std::vector<std::string> tenors);

    // The option bonds' file (bond, flag, count, strikes of 8 bytes per
    // line); before loadQuotes(), whose lines name strikes by their place.
    // False with a reason for a line it cannot read.
    bool loadStrikes(const std::string &file, std::string &error);
    void install() override;
    // Every deal keeps its bond's latest yield of this market.
    void useBondSpot(const BondSpotMarket &spot) override { bondSpot_ = &spot; }
    // The bond's latest yield in percent on the bond market it uses; false
    // when there is none (no market, or the bond not traded).
    bool latestYield(const std::string &bond, double &yield) const;
    // The option bonds' file as the lists stand, for every user.
    void addFiles(FileCatalog &catalog) override;
    std::string strikeFile() const;

    // The bond's strikes ("001.50", ascending); none for a bond without.
    std::vector<std::string> strikes(const std::string &bond) const;
    // A new strike list of the bond (a bond without one gets it): the
    // rates (1.5 or 001.50), kept ascending and each once. False with a
    // reason for a bond or rate it cannot take; else the quotes withdrawn.
    bool setStrikes(const std::string &bond, bool tradable, const std::vector<std::string> &rates,
                    std::vector<Envelope> &out, int &withdrawn, std::string &error);

  protected:
    // The deal with its bond's latest yield to the day's deals.
    int dealMade(Deal &deal, bool sellerFirst, std::vector<Envelope> &out) override;
    bool partReadable(size_t part, const std::string &text) const override;
    std::string typedPart(size_t part, const std::string &word,
                          const std::string &before) const override;
    std::string typedPartRefusal(size_t part, const std::string &word,
                                 const std::string &before) const override;
    bool listedInstrument(const std::string &instrument) const override;
    std::vector<std::string> partValues(size_t part, const std::string &before) const override;
    bool shownPart(size_t part, const std::string &instrument, std::string &shown) const override;
    bool keptPart(size_t part, const std::string &before, const std::string &shown,
                  std::string &kept) const override;

  private:
    struct OptionBond {
        bool tradable = false;
        std::vector<std::string> strikes; // "000.00", ascending
    };
    // The strike rates of the bond's deals of the day, on the books, off
    // them and on the desk's board.
    std::vector<std::string> dealtStrikes(const std::string &bond) const;
    // The strike's place (from 1) in the bond's list; 0: not there.
    size_t strikePlace(const std::string &bond, const std::string &strike) const;
    std::string paddedBond(const std::string &bond) const;
    void keepStrikes();
    // The strike list of the bond (0585) as every logged-in user gets it.
    RecordBuilder strikeRecord(const std::string &bond, const OptionBond &b) const;

    size_t bondPart_ = 0, tenorPart_ = 0, strikePart_ = 0;
    size_t bondWidth_ = 0;
    RecordShape strikeShape_;
    FieldSpot strikeBond_, strikeFlag_, strikeCount_, strikeItem_;
    size_t strikeItemWidth_ = 0;
    std::vector<std::string> tenors_;
    std::map<std::string, OptionBond> bonds_; // by bond, blank-padded
    const BondSpotMarket *bondSpot_ = nullptr;
};

} // namespace korzgw

#endif
