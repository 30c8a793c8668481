// Each firm's list of the dealers it has suspended trading with, one per
// product, as the dealer group window fetches and declares them: the
// download of the current list (files "027", "029", "031", "033") and the
// upload that replaces it ("026", "028", "030", "032", checked on its
// notice 0105). The lists start from the sample data (suspended.csv) and are
// kept in korzgw's database across restarts. korzgw only keeps them; it refuses
// no trade or inquiry because of them.
#ifndef KORZGW_SUSPENDEDLISTS_H
#define KORZGW_SUSPENDEDLISTS_H

#include "exchange/UploadNotices.h"
#include "stores/FileCatalog.h"
#include "stores/GatewayData.h"
#include "stores/GatewayIo.h"
#include "stores/KeptTables.h"

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace korzgw
{

namespace SuspendedError
{
// A line that is no other dealer firm of the product: "暫停交易對象名單含有不可列入之交易商".
const char *const RejectedLines = "0020";
// The list could not be kept: "主機資料庫錯誤".
const char *const NotKept = "9002";
} // namespace SuspendedError

class SuspendedLists
{
  public:
    using Log = std::function<void(const std::string &)>;

    // kept: korzgw's database, where every list is committed before it is
    // answered (none keeps nothing).
    SuspendedLists(const GatewayData &data, KeptTables *kept, Log log = {});

    // The lists from where the start takes them: the database's, an older
    // store's kept table (else the sample's), the sample's (none for an
    // empty name); false with a reason for a file that cannot be read or
    // names an unknown firm, product or dealer.
    bool load(const std::string &sampleFile, const KeptSource &source, std::string &error);
    // The lists to the database made at this start.
    void keptState(KeptState &state) const;
    // The download files in the catalog and the upload codes' checks.
    void install(FileCatalog &catalog, UploadNotices &notices);

    // The products by name ("FRA", "IRS", "FOR", "OPT") with their codes.
    struct Product {
        const char *name;
        const char *download;
        const char *upload;
    };
    static const std::vector<Product> &products();

    // A firm's list of a product (sorted dealer codes).
    std::vector<std::string> list(const std::string &firm, const std::string &product) const;
    // The download file: one four-character code a line, CR LF.
    std::string file(const std::string &firm, const std::string &product) const;
    // Judges an uploaded list of the user's firm and, when every line is a
    // dealer firm of the product other than his own, replaces the list.
    UploadVerdict declare(const GatewayUser &user, const std::string &product,
                          const std::string &bytes);

  private:
    bool eligible(const std::string &firm, const std::string &dealer,
                  const std::string &product) const;

    const GatewayData &data_;
    KeptTables *kept_;
    Log log_;
    // By firm and product.
    std::map<std::pair<std::string, std::string>, std::vector<std::string>> lists_;
};

} // namespace korzgw

#endif
