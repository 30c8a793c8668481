/*
 * Keeps each firm's suspended dealer codes per product in memory, keyed by the pair of firm and
 * product. load fills the map at start, either from the database or from a CSV table, and checks
 * every dealer with eligible; list and file read the map afterwards. declare replaces one list
 * from an upload, but only after the database commit succeeds. install registers each product's
 * download code and upload code with the catalog and the upload notices, each through lambdas that
 * capture this.
 */
#include "exchange/SuspendedLists.h"

#include "stores/CsvTable.h"
#include "stores/GatewayText.h"

#include <algorithm>
#include <sstream>

namespace korzgw
{

namespace
{

// Splits on runs of whitespace: "  1234  5678 " gives {"1234","5678"}, and an empty string gives
// an empty vector.
std::vector<std::string> blankSeparated(const std::string &s)
{
    std::istringstream in(s);
    std::vector<std::string> out;
    std::string w;
    while (in >> w)
        out.push_back(w);
    return out;
}

// Duplicates sit next to each other only after sorting, so the sort must come before unique:
// {"B","A","B"} becomes {"A","B"}.
void sortUnique(std::vector<std::string> &codes)
{
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
}

// The lists as korzgw keeps them and the sample gives them.
const CsvForm kListsForm = {{keyColumn("firm", CsvCell::Digits),
                             keyColumn("product"),
                             {"dealers", CsvCell::Digits, CsvCount::Words}},
                            false,
                            true};

} // namespace

SuspendedLists::SuspendedLists(const GatewayData &data, KeptTables *kept, Log log)
    : data_(data), kept_(kept), log_(std::move(log))
{
}

// A function-local static, built once on the first call; install walks it in this order.
const std::vector<SuspendedLists::Product> &SuspendedLists::products()
{
    static const std::vector<Product> p = {
        {"FRA", "027", "026"},
        {"IRS", "029", "028"},
        {"FOR", "031", "030"},
        {"OPT", "033", "032"},
    };
    return p;
}

bool SuspendedLists::eligible(const std::string &firm, const std::string &dealer,
                              const std::string &product) const
{
    // A dealer must be four characters long and must not be the listing firm itself.
    if (dealer.size() != 4 || dealer == firm)
        return false;
    const GatewayFirm *f = data_.findFirm(dealer);
    if (!f)
        return false;
    // The dealer firm's products field is blank-separated; for example, "FRA IRS" admits FRA but
    // not FOR.
    const std::vector<std::string> markets = blankSeparated(f->products);
    return std::find(markets.begin(), markets.end(), product) != markets.end();
}

bool SuspendedLists::load(const std::string &sampleFile, const KeptSource &source,
                          std::string &error)
{
    // Cleared first so that each load starts from an empty map.
    lists_.clear();
    if (source.database) {
        // Every dealer of every database list is checked before any list is taken, so one stale
        // entry refuses the whole database.
        for (const auto &l : source.database->suspended)
            for (const std::string &dealer : l.second)
                if (!eligible(l.first.first, dealer, l.first.second)) {
                    error = "cannot use the database: its suspended " + l.first.second +
                            " list of " + l.first.first + " holds " + dealer +
                            ", no other firm of the product korzgw knows (data folder's "
                            "firms.csv); nothing was changed";
                    return false;
                }
        // Database lists are taken as they stand, without a second sortUnique.
        lists_ = source.database->suspended;
        return true;
    }
    CsvTable t;
    if (!t.loadKeptOrSample(source.olderTable("suspended.csv"), sampleFile, kListsForm, error))
        return false;
    for (size_t r = 0; r < t.rowCount(); ++r) {
        const std::string firm = t.cell(r, "firm");
        const std::string product = t.cell(r, "product");
        bool known = false;
        // The product must be one of the names in products().
        for (const Product &p : products())
            known = known || product == p.name;
        if (!data_.findFirm(firm) || !known)
            return t.refuse(r, "no firm " + firm + " or product " + product, error);
        std::vector<std::string> codes = blankSeparated(t.cell(r, "dealers"));
        for (const std::string &c : codes)
            if (!eligible(firm, c, product))
                return t.refuse(r, c + " is no other firm of " + product, error);
        // Sorted and deduplicated so that list() and file() give codes in order.
        sortUnique(codes);
        // emplace keeps the first list if the same firm and product key appears again.
        lists_.emplace(std::make_pair(firm, product), codes);
    }
    return true;
}

void SuspendedLists::keptState(KeptState &state) const
{
    state.suspended = lists_;
}

std::vector<std::string> SuspendedLists::list(const std::string &firm,
                                              const std::string &product) const
{
    auto l = lists_.find({firm, product});
    // A firm with no entry gets an empty vector, just as a firm whose list was emptied does.
    return l == lists_.end() ? std::vector<std::string>() : l->second;
}

std::string SuspendedLists::file(const std::string &firm, const std::string &product) const
{
    std::string bytes;
    // Each code is followed by CR LF: {"1234","5678"} gives "1234\r\n5678\r\n", and an empty list
    // gives an empty file.
    for (const std::string &c : list(firm, product))
        bytes += c + "\r\n";
    return bytes;
}

UploadVerdict SuspendedLists::declare(const GatewayUser &user, const std::string &product,
                                      const std::string &bytes)
{
    UploadVerdict v;
    std::vector<std::string> codes;
    std::istringstream in(bytes);
    std::string line;
    while (std::getline(in, line)) {
        // Text from the first CR on is cut and blanks are trimmed; blank lines are skipped and not
        // counted as rejected.
        const std::string code = trimBlanks(line.substr(0, line.find('\r')));
        if (code.empty())
            continue;
        if (eligible(user.firm, code, product))
            codes.push_back(code);
        else
            ++v.rejectedLines;
    }
    // A single rejected line refuses the whole upload, and the current list stays as it was.
    if (v.rejectedLines > 0) {
        v.errorCode = SuspendedError::RejectedLines;
        if (log_)
            log_("suspended list " + user.firm + " " + product +
                 " refused: " + std::to_string(v.rejectedLines) + " rejected lines");
        return v;
    }
    sortUnique(codes);
    std::string error;
    // The database is committed before memory changes; with no database only memory changes, and a
    // failed commit leaves memory untouched.
    if (kept_ && !kept_->change([&] { kept_->putSuspended(user.firm, product, codes); }, error)) {
        v.errorCode = SuspendedError::NotKept;
        if (log_)
            log_("suspended list " + user.firm + " " + product + " not kept: " + error);
        return v;
    }
    // An empty upload stores an empty list under the key instead of removing the key.
    lists_[{user.firm, product}] = codes;
    if (log_)
        log_("suspended list " + user.firm + " " + product + " replaced by " + user.id + " (" +
             std::to_string(codes.size()) + " dealers)");
    return v;
}

void SuspendedLists::install(FileCatalog &catalog, UploadNotices &notices)
{
    for (const Product &p : products()) {
        const std::string product = p.name;
        // product is captured by value on each pass, so every lambda keeps its own product name.
        catalog.putUserFile(p.download, [this, product](const std::string &id, std::string &bytes) {
            const GatewayUser *u = data_.findUser(id);
            if (u)
                bytes = file(u->firm, product);
            // An unknown user gets false, and bytes is left untouched.
            return u != nullptr;
        });
        notices.addCode(p.upload, [this, product](const GatewayUser &user, const std::string &b) {
            return declare(user, product, b);
        });
        // An emptied list is a list: a firm lifts its last suspension.
        catalog.allowEmpty(p.download);
        catalog.allowEmpty(p.upload);
    }
}

} // namespace korzgw
