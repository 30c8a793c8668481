// A desk's deals as korzgw's day of deals (DealFile) knows them: the table
// that makes the shared deal path the deals of one desk. It names the desk's
// deal query, its answer and the own-deal broadcast whose body is a party's
// deal line, the file of the query's lines, the day store's section, the
// deal line's fields that only the desk has (by their layout names), the
// quotas a deal uses, how the desk's sample deals and its day store lines
// read. Each desk has one table, in its desk file; what differs between the
// desks' deals is here, never in the shared code.
#ifndef KORZGW_DEALDESK_H
#define KORZGW_DEALDESK_H

#include <string>
#include <vector>

namespace korzgw
{

// One party of a deal: his login (empty for a firm that the control commands
// play), his firm, his ticket, and how the other party is shown his firm
// ("XXXX" for an anonymous quote) and his ticket (the book's ticket of a
// quote); empty: as they are. The deal is the person's whom korzgw numbered
// so when it was made (his user number): a later user of his ID is another
// person, whom it neither charges nor lists.
struct DealParty {
    std::string user;
    std::string firm;
    std::string ticket;
    std::string shownFirm{};
    std::string shownTicket{};
    std::string number{};
};

// A deal of a desk: the rate index code ("01"), the instrument's key parts
// (an FRA contract "0306"; an IRS tenor "02" and quote set "03", or an
// inquiry's tenor of years and months "0206" and no set), the rate in
// ten-thousandths, the quantity as dealt (FRA: 億元; IRS: units of the quote
// set, or without one the notional in 億元; an inquiry's has a decimal, kept
// exact to the hundredth), the deal date (yyyymmdd) and time (hhmmss), and
// the maturity where the deal names it (a bond forward inquiry's contract
// date; empty: the desk's rule from the date and the key), and the bond
// market's latest yield of the deal's bond when it was made, in
// ten-thousandths (a bond option deal's lines show it; -1: none).
struct Deal {
    DealParty buyer, seller;
    std::string index;
    std::vector<std::string> key;
    long long rate = 0;
    double quantity = 0;
    std::string date, time;
    std::string maturity{};
    long long bondYield = -1;
    // How the rate is given where a desk's deals differ in it: a bond option
    // deal on an inquiry "V" (a volatility) or "F" (a premium in whole yuan);
    // empty: the desk's rate.
    std::string method{};

    // The key parts run together ("0306", "0203").
    std::string instrument() const;
};

// What a party's own fields of a deal line are made with: his side and the
// day's terms of korzgw (the risk-free rate in percent, gateway.ini's).
struct DealLineTerms {
    bool buyerSide;
    double riskFreeRate;
};

struct DealDesk {
    // The desk's deals in the sample market (deals.csv's product).
    const char *name;
    // The deal query, its answer and a party's own deal. A desk whose deal
    // query korzgw does not answer yet has no query and answer (nullptr);
    // one without its own deal either keeps its deals for the day without
    // lines or own deals.
    const char *query, *answer, *ownDeal;
    // The code of the file with the lines a query found.
    const char *fileCode;
    // The day store's section of the desk's deals.
    const char *daySection;
    // The deal line's fields that the desk fills itself, and their values.
    std::vector<const char *> lineFields;
    std::vector<std::string> (*lineValues)(const Deal &);
    // Whether the deal line names the deal's rate index (a desk without rate
    // indexes has no such field).
    bool lineIndexName;
    // The user's quotas the desk's deals count against (first and how many),
    // the one a deal uses and its notional in 億元.
    size_t firstQuota, quotas;
    size_t (*quotaOf)(const Deal &);
    double (*notional)(const Deal &);
    // A sample deal's instrument and quantity (deals.csv) into the deal,
    // with its time checked; false when they are not the desk's (the rule
    // says what they must be). None: the desk's sample deals are only the
    // day's deals file's lines, not deals of the day that korzgw numbers.
    bool (*sample)(const std::string &instrument, const std::string &quantity, Deal &deal);
    const char *sampleRule;
    // A deal in the day store: the desk's fields between the deal number and
    // the parties, and the deal again from them (false when they are not a
    // deal of the desk, whose name says what was not read).
    size_t dayFieldCount;
    std::vector<std::string> (*dayFields)(const Deal &);
    bool (*readDay)(const std::vector<std::string> &fields, Deal &deal);
    const char *dayName;
    // The deal line's fields whose values differ between the parties or
    // need korzgw's terms (a bond option's premium and Delta), set after
    // the others; none: the desk has none.
    std::vector<const char *> partyFields{};
    std::vector<std::string> (*partyValues)(const Deal &, const DealLineTerms &) = nullptr;
};

} // namespace korzgw

#endif
