// The bond spot market korzgw shows to every dealer: per bond of bonds.csv
// its highest, lowest and latest yield of the day and the day's amount in
// ten-thousands (bondspot.csv of the sample data; a bond without a row starts
// at zero). 0586 is answered with 0587 and the snapshot file "586" (40
// characters a bond), "0002" while the market has no bond; the control command
//   bond-spot BOND HIGH LOW LATEST AMOUNT
// changes a bond's figures and sends 0588 to every logged-in user. The latest
// yields are the bonds' yields of the rest of the exchange (latestYield).
#ifndef KORZGW_BONDSPOTMARKET_H
#define KORZGW_BONDSPOTMARKET_H

#include "exchange/ControlVerbs.h"
#include "exchange/ExchangeLogic.h"

#include <sstream>
#include <string>
#include <vector>

namespace korzgw
{

class FileCatalog;

struct BondSpot {
    std::string bond;
    double high = 0, low = 0, latest = 0; // percent
    long long amount = 0;                 // ten-thousands of yuan
};

class BondSpotMarket : public ControlVerbs
{
  public:
    static constexpr const char *kSnapshotCode = "586";

    BondSpotMarket(ExchangeLogic &logic, FileCatalog &catalog);

    // bonds.csv and, when sample, bondspot.csv of the sample data folder.
    bool load(const std::string &folder, bool sample, std::string &error);
    // The 0586 handler and the snapshot file in the catalog.
    void install();

    std::vector<std::string> verbs() const override { return {"bond-spot"}; }
    bool owns(const std::string &verb) const override { return verb == "bond-spot"; }
    std::string usage(const std::string &verb) const override;
    std::string run(const std::string &verb, std::istringstream &args,
                    const Deliver &deliver) override;

    // Changes a bond's figures; false with the reason when one is refused.
    bool change(const std::string &bond, const std::string &high, const std::string &low,
                const std::string &latest, const std::string &amount, std::string &error);
    // The 0588s of a bond to every logged-in user.
    std::vector<Envelope> update(const std::string &bond);

    // The snapshot file's lines.
    std::string snapshot() const;
    const std::vector<BondSpot> &bonds() const { return bonds_; }
    // A bond's latest yield; false for a bond not on the market.
    bool latestYield(const std::string &bond, double &yield) const;

  private:
    void snapshotRequest(const Request &req, std::vector<Envelope> &out) const;
    BondSpot *find(const std::string &bond);

    ExchangeLogic &logic_;
    FileCatalog &catalog_;
    RecordShape request_, reply_, update_;
    FieldSpot fileCode_, bond_, high_, low_, latest_, amount_;
    std::vector<BondSpot> bonds_;
};

} // namespace korzgw

#endif
