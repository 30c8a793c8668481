// What a user's removal takes with him, when it takes effect (nextday, or
// korzgw's first start on a later date). A user is the person korzgw
// numbered, not his ID: whatever korzgw keeps or holds for him goes with
// him, so that a later user of his ID is another person and starts with
// nothing of his. In this order:
// - first his stored profile, set aside as profiles/ID.tar.gz.removed
//   (never served again);
// - then, written before the user table, every other kept table that names
//   users as it stands without him (the trader quotas), so that a crash
//   between leaves him in the user table, to go again;
// - once the user table without him is kept: his logins end as at a
//   logout (his quotes and inquiries go) and what his terminals still send
//   is refused, and the files that wait for him are dropped (an upload
//   awaiting its notice, the result of his quota declaration, the answer of
//   his deal query).
#ifndef KORZGW_USERREMOVAL_H
#define KORZGW_USERREMOVAL_H

#include "exchange/ExchangeLogic.h"
#include "stores/GatewayIo.h"

#include <set>
#include <string>
#include <vector>

namespace korzgw
{

class DealFile;
class FileCatalog;
class QuotaBook;

class UserRemoval
{
  public:
    explicit UserRemoval(ExchangeLogic &logic) : logic_(logic) {}

    // The parts that hold what a user owns, once they are built (they must
    // outlive this one); without them a removal takes his logins only.
    void holdings(FileCatalog &catalog, QuotaBook &quotas, DealFile &deals);

    // His stored profile set aside: true once it is so, or when he has none;
    // else false with the reason (nothing is written then).
    bool setProfileAside(const std::string &user, std::string &why) const;
    // The kept tables that name users, as they stand without the users
    // already gone from korzgw's user table.
    std::vector<FileReplacement> tables() const;
    // What korzgw still holds in memory for the users removed: their logins
    // end, the files that wait for them go.
    void forget(const std::set<std::string> &users, std::vector<Envelope> &out) const;

  private:
    ExchangeLogic &logic_;
    FileCatalog *catalog_ = nullptr;
    QuotaBook *quotas_ = nullptr;
    DealFile *deals_ = nullptr;
};

} // namespace korzgw

#endif
