/*
 * Holds each firm's company quote range per product in memory and answers the range list (0409)
 * and the set request (0407). QuoteRangeLimit() lets the quote markets combine a dealer's personal
 * range with his firm's. load() takes the ranges from the database's state when there is one,
 * otherwise from the kept or sample quoteranges.csv, and each firm must be one the exchange data
 * knows. A set is committed to the kept tables before ranges_ changes, and keptState() hands the
 * map to a new database.
 */
#include "exchange/CompanyRanges.h"

#include "stores/CsvTable.h"
#include "stores/GatewayText.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

namespace korzgw
{

namespace
{

const char *const kRangeProductNames[kRangeProducts] = {"FRA", "IRS", "FOR", "OPT"};
// The company manager's right is bit 31 of the user type, read as a decimal number.
const unsigned long long kCompanyManagerRight = 1ULL << 31;

bool isRangeDigits(const std::string &s)
{
    return s.size() == 3 && allDigits(s);
}

// The ranges as korzgw keeps them and the sample gives them: a firm and
// each product's range.
const CsvForm &rangesForm()
{
    // Built once on first use: the firm key column, then one digits column per product in
    // kRangeProductNames order, with escaped cells.
    static const CsvForm form = [] {
        CsvForm f{{keyColumn("firm")}};
        f.escaped = true;
        for (const char *p : kRangeProductNames)
            f.columns.push_back({p, CsvCell::Digits});
        return f;
    }();
    return form;
}

} // namespace

int QuoteRangeLimit(const std::string &rangeField, int companyRange, bool refusedBefore)
{
    // Worked cases: personal "050" with company 30 gives 30, and with company 0 gives 50. "000"
    // after a 0048 gives 0, meaning no check. A first "000", or a field that is not three digits,
    // gives the company's range. A negative company range counts as 0.
    const int company = std::max(companyRange, 0);
    const int personal = isRangeDigits(rangeField) ? std::atoi(rangeField.c_str()) : 0;
    if (personal > 0)
        return company > 0 ? std::min(personal, company) : personal;
    // "000" again after a 0048 is the dealer's confirmation; any other "000"
    // (a personal range of 0) still has the company's limit.
    if (rangeField == "000" && refusedBefore)
        return 0;
    return company;
}

// Resolves the record fields by name once. entryRange and setRange follow kRangeProductNames'
// order, so index p names the same product in both records and in FirmRanges.
CompanyRanges::Fields::Fields(RecordFields &f)
{
    list = f.shape("0410");
    count = f.spot("0410", "GroupCount");
    entryFirm = f.itemSpot("0410", "ContraBroker");
    entryWidth = f.itemWidth("0410");
    set = f.shape("0407");
    setFirm = f.spot("0407", "BrokerID");
    setReply = f.shape("0408");
    const char *names[kRangeProducts] = {"FraCompanyRange", "IrsCompanyRange", "ForCompanyRange",
                                         "OptCompanyRange"};
    for (int p = 0; p < kRangeProducts; ++p) {
        entryRange[size_t(p)] = f.itemSpot("0410", names[p]);
        setRange[size_t(p)] = f.spot("0407", names[p]);
    }
}

CompanyRanges::CompanyRanges(ExchangeLogic &logic, KeptTables *kept, Log log)
    : logic_(logic), f_(logic.fields()), kept_(kept), log_(std::move(log))
{
}

void CompanyRanges::log(const std::string &line) const
{
    if (log_)
        log_(line);
}

int CompanyRanges::productIndex(const std::string &product)
{
    for (int p = 0; p < kRangeProducts; ++p)
        if (product == kRangeProductNames[p])
            return p;
    return -1;
}

FirmRanges CompanyRanges::ranges(const std::string &firm) const
{
    const auto r = ranges_.find(firm);
    // An unknown firm gets all four ranges 0, meaning no company limit.
    return r == ranges_.end() ? FirmRanges{} : r->second;
}

int CompanyRanges::range(const std::string &firm, const std::string &product) const
{
    const int p = productIndex(product);
    return p < 0 ? 0 : ranges(firm)[size_t(p)];
}

bool CompanyRanges::load(const std::string &sampleFile, const KeptSource &source,
                         std::string &error)
{
    ranges_.clear();
    // The database's ranges are taken as they are, but a firm the exchange data lacks makes load()
    // fail.
    if (source.database) {
        for (const auto &r : source.database->ranges) {
            if (!logic_.data().findFirm(r.first)) {
                error = "cannot use the database: it holds the company ranges of no firm " +
                        r.first + " korzgw knows (data folder's firms.csv); nothing was changed";
                return false;
            }
            ranges_[r.first] = r.second;
        }
        return true;
    }
    // A data folder without the sample's ranges has none.
    struct stat st;
    // The sample file is offered only when it exists, so a data folder without it loads no ranges
    // instead of failing.
    const bool sample = !sampleFile.empty() && ::stat(sampleFile.c_str(), &st) == 0;
    CsvTable t;
    if (!t.loadKeptOrSample(source.olderTable("quoteranges.csv"),
                            sample ? sampleFile : std::string(), rangesForm(), error))
        return false;
    // Rows go into a local map that is swapped in at the end, so a refused row leaves ranges_
    // empty rather than half-loaded.
    std::map<std::string, FirmRanges> ranges;
    for (size_t r = 0; r < t.rowCount(); ++r) {
        const std::string firm = t.cell(r, "firm");
        if (!logic_.data().findFirm(firm))
            return t.refuse(r, "no firm " + firm, error);
        FirmRanges values{};
        for (int p = 0; p < kRangeProducts; ++p) {
            const std::string v = t.cell(r, kRangeProductNames[p]);
            if (!isRangeDigits(v))
                return t.refuse(
                    r, std::string("the ") + kRangeProductNames[p] + " range is not three digits",
                    error);
            values[size_t(p)] = std::atoi(v.c_str());
        }
        ranges.emplace(firm, values);
    }
    ranges_.swap(ranges);
    return true;
}

void CompanyRanges::keptState(KeptState &state) const
{
    state.ranges.clear();
    for (const auto &r : ranges_)
        state.ranges[r.first] = r.second;
}

void CompanyRanges::install()
{
    logic_.setHandler("0409", [this](ExchangeLogic &, const Request &req,
                                     std::vector<Envelope> &out) { listRequest(req, out); });
    logic_.setHandler("0407", [this](ExchangeLogic &, const Request &req,
                                     std::vector<Envelope> &out) { setRequest(req, out); });
}

void CompanyRanges::listRequest(const Request &req, std::vector<Envelope> &out) const
{
    // Sorted by code so that the list, when cut to what fits, keeps the lowest codes.
    std::vector<GatewayFirm> firms = logic_.data().firms();
    std::sort(firms.begin(), firms.end(),
              [](const GatewayFirm &a, const GatewayFirm &b) { return a.code < b.code; });
    // In code order, as many as the client can read in one list.
    size_t n = 0;
    // readableList calls the builder with a count and sets n to how many firms fit in one record
    // the client can read. n is compared with the total below.
    const RecordBuilder answer = logic_.readableList(
        firms.size(),
        [&](size_t count) {
            RecordBuilder b = logic_.record(f_.list, req.formID(), "0000");
            b.set(f_.count, zeroPadded(static_cast<long long>(count), 3));
            for (size_t i = 0; i < count; ++i) {
                RecordBuilder entry = RecordBuilder::item(f_.entryWidth);
                entry.set(f_.entryFirm, firms[i].code);
                const FirmRanges r = ranges(firms[i].code);
                for (int p = 0; p < kRangeProducts; ++p)
                    entry.set(f_.entryRange[size_t(p)], zeroPadded(r[size_t(p)], 3));
                b.add(entry);
            }
            return b;
        },
        n);
    if (n < firms.size())
        log(f_.list.funCode + " to " + req.user + ": only the first " + std::to_string(n) + " of " +
            std::to_string(firms.size()) + " firms fit");
    logic_.send(out, req.terminal, answer);
}

std::string CompanyRanges::refusal(const Request &req) const
{
    const GatewayUser *user = logic_.data().findUser(req.user);
    // The right is checked first: a user without it gets 0004 whatever the record holds.
    if (!user || (std::strtoull(user->userType.c_str(), nullptr, 10) & kCompanyManagerRight) == 0)
        return RangeError::NotManager;
    // The window sends the firm chosen in its box: korzgw takes the user's
    // own firm only.
    if (req.record.size() < f_.set.length ||
        trimBlanks(fieldOrBlanks(req.record, f_.setFirm)) != user->firm)
        return req.record.size() < f_.set.length ? RangeError::BadRange : RangeError::OtherFirm;
    // All four ranges must be three digits. "000" is accepted and sets no company limit for that
    // product.
    for (const FieldSpot &spot : f_.setRange)
        if (!isRangeDigits(fieldOrBlanks(req.record, spot)))
            return RangeError::BadRange;
    return std::string();
}

void CompanyRanges::setRequest(const Request &req, std::vector<Envelope> &out)
{
    std::string error = refusal(req);
    // Read even for a refusal, so the log names the firm that was asked for.
    const std::string firm = trimBlanks(fieldOrBlanks(req.record, f_.setFirm));
    if (error.empty()) {
        FirmRanges values{};
        for (int p = 0; p < kRangeProducts; ++p)
            values[size_t(p)] =
                std::atoi(fieldOrBlanks(req.record, f_.setRange[size_t(p)]).c_str());
        std::string failure;
        // Without kept tables the change lives in memory only. With them, ranges_ changes only
        // after the database commit succeeds; otherwise the answer is 9002.
        if (!kept_ || kept_->change([&] { kept_->putRanges(firm, values); }, failure)) {
            ranges_[firm] = values;
            log("company quote ranges of " + firm + " set by " + req.user);
        } else {
            error = RangeError::NotKept;
            log("company quote ranges of " + firm + " not kept: " + failure);
        }
    } else {
        log("company quote ranges of " + firm + " refused to " + req.user + ": " + error);
    }
    // The 0408 carries "0000" or the refusal code in place of a status.
    logic_.send(out, req.terminal,
                logic_.record(f_.setReply, req.formID(), error.empty() ? "0000" : error));
}

} // namespace korzgw
