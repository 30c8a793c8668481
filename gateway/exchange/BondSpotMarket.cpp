/*
 * Keeps the day's figures of each bond of bonds.csv, answers the snapshot request 0586, and lets
 * the bond-spot control command change a bond and push 0588 to every logged-in user. Figures enter
 * only through change(), both from bondspot.csv at load and from the command, so the same checks
 * hold for both. The snapshot file is a user file built from bonds_ at each fetch.
 */
#include "exchange/BondSpotMarket.h"

#include "stores/CsvTable.h"
#include "stores/FileCatalog.h"
#include "stores/GatewayText.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace korzgw
{

namespace
{
const char *const kBondSpotUsage = "bond-spot BOND HIGH LOW LATEST AMOUNT";
// A yield fits its eight characters with four decimals below 1000 percent;
// an amount its nine digits.
const double kYieldLimit = 1000;
const long long kAmountLimit = 999999999;

// A yield: a plain decimal number, not negative, below the limit.
bool readYield(const std::string &text, double &v)
{
    // Accepts only digits with at most one dot, up to 12 characters. "5", "5." and ".25" pass,
    // while "-1", "1e2" and "." do not, so strtod sees only plain decimals.
    if (text.empty() || text.size() > 12)
        return false;
    int dots = 0;
    for (char c : text) {
        if (c == '.')
            ++dots;
        else if (c < '0' || c > '9')
            return false;
    }
    if (dots > 1 || text == ".")
        return false;
    v = std::strtod(text.c_str(), nullptr);
    return v >= 0 && v < kYieldLimit;
}

bool readAmount(const std::string &text, long long &v)
{
    // Up to nine digits, leading zeros allowed: "000012" reads as 12.
    if (text.empty() || text.size() > 9 || !allDigits(text))
        return false;
    v = std::strtoll(text.c_str(), nullptr, 10);
    return v <= kAmountLimit;
}

std::string yieldField(double v)
{
    char buf[32];
    // Zero-padded to eight characters with four decimals: 5.25 becomes "005.2500", but 999.99995
    // rounds to "1000.0000", nine characters.
    std::snprintf(buf, sizeof buf, "%08.4f", v);
    return buf;
}
} // namespace

BondSpotMarket::BondSpotMarket(ExchangeLogic &logic, FileCatalog &catalog)
    : logic_(logic), catalog_(catalog), request_(logic.fields().shape("0586")),
      reply_(logic.fields().shape("0587")), update_(logic.fields().shape("0588")),
      fileCode_(logic.fields().spot("0587", "FileCode")),
      bond_(logic.fields().spot("0588", "BondID")), high_(logic.fields().spot("0588", "HighYield")),
      low_(logic.fields().spot("0588", "LowYield")),
      latest_(logic.fields().spot("0588", "LatestYield")),
      amount_(logic.fields().spot("0588", "BondAmount"))
{
}

bool BondSpotMarket::load(const std::string &folder, bool sample, std::string &error)
{
    bonds_.clear();
    // Adds the separator only when it is needed. An empty folder leaves the file names bare.
    const std::string dir = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    CsvTable bonds;
    if (!bonds.load(dir + "bonds.csv", {{keyColumn("id")}, false, false, true}, error))
        return false;
    for (size_t r = 0; r < bonds.rowCount(); ++r) {
        BondSpot b;
        b.bond = bonds.cell(r, "id");
        // Seven characters is the bond's width in each snapshot line, where it is fitted with
        // fitBig5(..., 7).
        if (b.bond.empty() || b.bond.size() > 7)
            return bonds.refuse(r, "the id is 1 to 7 characters", error);
        bonds_.push_back(b);
    }
    // Without the sample's figures, every bond keeps the BondSpot defaults of zero.
    if (!sample)
        return true;
    CsvTable spot;
    // The yields and the amount are read as the control's bond-spot reads them.
    if (!spot.load(dir + "bondspot.csv",
                   {{keyColumn("bond"), {"high"}, {"low"}, {"latest"}, {"amount"}}}, error))
        return false;
    for (size_t r = 0; r < spot.rowCount(); ++r) {
        std::string why;
        // A row naming a bond not in bonds.csv, or holding a value change() refuses, fails the
        // whole load with that row's reason. A bond without a row keeps zero.
        if (!change(spot.cell(r, "bond"), spot.cell(r, "high"), spot.cell(r, "low"),
                    spot.cell(r, "latest"), spot.cell(r, "amount"), why))
            return spot.refuse(r, why, error);
    }
    return true;
}

BondSpot *BondSpotMarket::find(const std::string &bond)
{
    for (BondSpot &b : bonds_)
        if (b.bond == bond)
            return &b;
    return nullptr;
}

bool BondSpotMarket::latestYield(const std::string &bond, double &yield) const
{
    for (const BondSpot &b : bonds_)
        if (b.bond == bond) {
            yield = b.latest;
            return true;
        }
    return false;
}

bool BondSpotMarket::change(const std::string &bond, const std::string &high,
                            const std::string &low, const std::string &latest,
                            const std::string &amount, std::string &error)
{
    BondSpot *b = find(bond);
    if (!b) {
        error = "the bond " + bond + " is not on the market";
        return false;
    }
    // Works on a copy, so a refused latest yield or amount leaves the stored bond untouched, even
    // though the high and low were already read.
    BondSpot v = *b;
    // Each entry ties a text to the copy's value it fills and to the 0588 field whose width it
    // must fit, so the three yields share one check.
    const struct {
        const char *name;
        const std::string &text;
        double &value;
        const FieldSpot &spot;
    } yields[] = {{"high", high, v.high, high_},
                  {"low", low, v.low, low_},
                  {"latest", latest, v.latest, latest_}};
    for (const auto &y : yields) {
        if (!readYield(y.text, y.value)) {
            error = std::string("the ") + y.name + " yield " + y.text +
                    " is no number from 0 to below 1000";
            return false;
        }
        // Rounded to four decimals it may no longer fit (999.99995).
        if (yieldField(y.value).size() > y.spot.width) {
            error = std::string("the ") + y.name + " yield " + y.text + " does not fit its " +
                    std::to_string(y.spot.width) + " characters";
            return false;
        }
    }
    if (!readAmount(amount, v.amount)) {
        error = "the amount " + amount + " is no whole number of at most nine digits";
        return false;
    }
    *b = v;
    return true;
}

std::string BondSpotMarket::snapshot() const
{
    std::string bytes;
    // Each line is the bond fitted to 7 characters, the three yields, and the amount in nine
    // zero-padded digits, then CR LF. With eight-character yields that is 7 + 3×8 + 9 = 40
    // characters.
    for (const BondSpot &b : bonds_)
        bytes += fitBig5(b.bond, 7) + yieldField(b.high) + yieldField(b.low) +
                 yieldField(b.latest) + zeroPadded(b.amount, 9) + "\r\n";
    return bytes;
}

void BondSpotMarket::install()
{
    logic_.setHandler("0586", [this](ExchangeLogic &, const Request &req,
                                     std::vector<Envelope> &out) { snapshotRequest(req, out); });
    // Registered as a user file with a callback, so the bytes are made from bonds_ when fetched
    // rather than stored.
    catalog_.putUserFile(kSnapshotCode, [this](const std::string &, std::string &bytes) {
        bytes = snapshot();
        return true;
    });
}

void BondSpotMarket::snapshotRequest(const Request &req, std::vector<Envelope> &out) const
{
    // With no bond there is no file to offer, so the reply carries "0002" and no file code.
    if (bonds_.empty()) {
        logic_.send(out, req.terminal, logic_.record(reply_, req.formID(), "0002"));
        return;
    }
    logic_.send(out, req.terminal,
                logic_.record(reply_, req.formID(), "0000").set(fileCode_, kSnapshotCode));
}

std::vector<Envelope> BondSpotMarket::update(const std::string &bond)
{
    std::vector<Envelope> out;
    const BondSpot *b = find(bond);
    if (!b)
        return out;
    // Sends one 0588 per logged-in user, with a form ID of all zeros because no request prompted
    // it. An unknown bond yields no envelopes.
    for (const auto &login : logic_.loggedIn()) {
        RecordBuilder r = logic_.record(update_, "00000000", "0000");
        r.set(bond_, b->bond)
            .set(high_, yieldField(b->high))
            .set(low_, yieldField(b->low))
            .set(latest_, yieldField(b->latest))
            .set(amount_, zeroPadded(b->amount, 9));
        logic_.push(login.first, r, out);
    }
    return out;
}

std::string BondSpotMarket::usage(const std::string &verb) const
{
    return owns(verb) ? kBondSpotUsage : std::string();
}

std::string BondSpotMarket::run(const std::string &verb, std::istringstream &args,
                                const Deliver &deliver)
{
    std::string bond, high, low, latest, amount, extra;
    args >> bond >> high >> low >> latest >> amount;
    // Exactly five words are taken: fewer leave the amount empty, and a sixth is read into extra.
    // Both get the usage refusal.
    if (amount.empty() || (args >> extra))
        return refusal(verb);
    std::string error;
    if (!change(bond, high, low, latest, amount, error))
        return "ERR " + error;
    // The bond is already changed when delivery fails; "ERR not sent" reports only the sending.
    const std::vector<Envelope> out = update(bond);
    return deliver(out) ? "OK " + std::to_string(out.size()) : "ERR not sent";
}

} // namespace korzgw
