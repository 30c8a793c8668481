// Each dealer firm's company quote ranges, one per product (three digits;
// 0 is no company limit): the quote range window lists them (0409 -> 0410,
// the firms in code order, as many as one record the client can read holds)
// and a company manager sets his own firm's (0407 -> 0408). They start from
// the sample data (quoteranges.csv) and are kept in korzgw's database across
// restarts. The quote markets ask range() and decide
// their 0048 with QuoteRangeLimit().
#ifndef KORZGW_COMPANYRANGES_H
#define KORZGW_COMPANYRANGES_H

#include "exchange/ExchangeLogic.h"
#include "stores/GatewayIo.h"
#include "stores/KeptTables.h"

#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace korzgw
{

// Refusals of a 0407 (texts in the error-message table, under 0408).
namespace RangeError
{
const char *const BadRange = "0002";   // a range that is not three digits
const char *const NotManager = "0004"; // the user lacks the company manager's right
const char *const OtherFirm = "0014";  // a firm that is not the user's own
const char *const NotKept = "9002";    // the ranges could not be kept
} // namespace RangeError

// The products in the records' order.
constexpr int kRangeProducts = 4;
using FirmRanges = std::array<int, kRangeProducts>;

// The limit a new quote or change (x001, x002) is checked against, in the
// product's unit; 0: no check. rangeField: the record's three-digit range
// (the dealer's personal range, "000" none); companyRange: his firm's for
// the product; refusedBefore: korzgw answered the same quote ticket with
// 0048 before, so "000" is the dealer's confirmation.
int QuoteRangeLimit(const std::string &rangeField, int companyRange, bool refusedBefore);

class CompanyRanges
{
  public:
    using Log = std::function<void(const std::string &)>;

    // kept: korzgw's database, where every change is committed before it
    // is answered (none keeps nothing).
    CompanyRanges(ExchangeLogic &logic, KeptTables *kept, Log log = {});

    // The ranges from where the start takes them: the database's, an older
    // store's kept table (else the sample's), the sample's; false with a
    // reason for a file that cannot be read, names an unknown firm or holds a
    // range that is not three digits. Without any every range is 0.
    bool load(const std::string &sampleFile, const KeptSource &source, std::string &error);
    // The ranges to the database made at this start.
    void keptState(KeptState &state) const;
    // Handlers 0409 and 0407.
    void install();

    // "FRA", "IRS", "FOR" or "OPT"; -1 for another name.
    static int productIndex(const std::string &product);
    // The firm's company range of the product (0 when none is set).
    int range(const std::string &firm, const std::string &product) const;
    FirmRanges ranges(const std::string &firm) const;

  private:
    struct Fields {
        explicit Fields(RecordFields &f);
        RecordShape list, set, setReply;
        FieldSpot count, entryFirm, setFirm;
        std::array<FieldSpot, kRangeProducts> entryRange, setRange;
        size_t entryWidth = 0;
    };

    void listRequest(const Request &req, std::vector<Envelope> &out) const;
    void setRequest(const Request &req, std::vector<Envelope> &out);
    std::string refusal(const Request &req) const;
    void log(const std::string &line) const;

    ExchangeLogic &logic_;
    Fields f_;
    KeptTables *kept_;
    Log log_;
    std::map<std::string, FirmRanges> ranges_;
};

} // namespace korzgw

#endif
