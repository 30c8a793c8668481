// What korzgw keeps across days, as the rows of its database (KeptDatabase,
// "korzgw.db" in its store): each person korzgw numbered (live or removed:
// a removal is a status, never an absence), the numbers given in each firm,
// the user table's day, trader quotas and stored profiles under the person
// (firm and number, never the ID, which a later person may hold), the
// quotas each firm grants the others, the suspended lists and the company
// quote ranges. The database is the truth once it is there; memory is what
// it holds, and every change is one transaction, answered after its commit.
#ifndef KORZGW_KEPTTABLES_H
#define KORZGW_KEPTTABLES_H

#include "stores/GatewayData.h"
#include "stores/KeptDatabase.h"

#include <array>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace korzgw
{

// A person: his firm and the number korzgw gave him there.
using PersonKey = std::pair<std::string, std::string>;
inline PersonKey personOf(const GatewayUser &u)
{
    return {u.firm, u.userNumber};
}
using KeptQuotas = std::array<long long, kQuotaCount>;
// The products of a company range, in the records' order.
using KeptRanges = std::array<int, 4>;

// Everything the database holds but the stored profiles' bytes.
struct KeptState {
    // The user table's day (YYYYMMDD).
    std::string day;
    // The live users in the order they were added, their trader quotas
    // (GatewayUser::quotas, empty: none) with them; the removed persons.
    std::vector<GatewayUser> users, removed;
    // The highest number given in each firm, a removed person's too.
    std::map<std::string, long> numbered;
    // What a firm grants a counterparty, by the two firms; whether the
    // market holds dealer quotas at all (a deal is then held to them).
    std::map<std::pair<std::string, std::string>, KeptQuotas> dealerQuotas;
    bool quotasKept = false;
    // A firm's suspended dealers of a product, by firm and product.
    std::map<std::pair<std::string, std::string>, std::vector<std::string>> suspended;
    std::map<std::string, KeptRanges> ranges;
    // The stored profiles by person, and the folder an older store's files
    // are set aside in (only while the database is made of them).
    std::map<PersonKey, std::string> profiles;
    std::string takenOver;
};

// Where a start takes what korzgw keeps: the database's state (database),
// an older store's tables taken over (older: the store folder that holds
// them), else the sample's.
struct KeptSource {
    const KeptState *database = nullptr;
    std::string older;
    // An older store's table of this name, or empty when the start takes
    // none.
    std::string olderTable(const std::string &name) const
    {
        return older.empty() ? std::string() : older + "/" + name;
    }
};

class KeptTables
{
  public:
    using Log = std::function<void(const std::string &)>;

    // The database file of the store folder.
    static const char *fileName() { return "korzgw.db"; }
    // Where it is made before it is renamed into place.
    static const char *tempName() { return "korzgw.db.new"; }
    // The schema's version, kept in the database.
    static const long long kVersion = 1;

    explicit KeptTables(std::string storeDir, Log log = {});

    const std::string &path() const { return db_.path(); }
    // The database is there (its file by its name, whatever it is).
    bool there() const;

    // Opens the database the store holds, checked whole, and reads it; false
    // with the reason naming the file (the store as it was).
    bool open(KeptState &state, std::string &why);
    // Makes the database from state (the sample's, or an older store's) in
    // one go, then opens it.
    bool make(const KeptState &state, std::string &why);
    // The start is accepted: the database is korzgw's to write.
    void accept() { db_.accept(); }
    void close() { db_.close(); }

    // One transaction of the writes fill makes (the put... calls below):
    // false with the reason when it was not committed (see KeptDatabase).
    bool change(const std::function<void()> &fill, std::string &why);

    void putDay(const std::string &day);
    // A person as he stands (removed: his removal), his trader quotas apart.
    void putPerson(const GatewayUser &u, bool removed = false);
    void putNumbered(const std::string &firm, long upTo);
    // A person's trader quotas (digits; none: the row goes).
    void putTraderQuotas(const GatewayUser &u);
    void putDealerQuotas(const std::string &firm, const std::string &dealer,
                         const KeptQuotas &quotas);
    void putQuotasKept();
    void putSuspended(const std::string &firm, const std::string &product,
                      const std::vector<std::string> &dealers);
    void putRanges(const std::string &firm, const KeptRanges &ranges);
    void putProfile(const PersonKey &person, const std::string &bytes);
    // What the store recorded once it took an older store's tables over:
    // the folder they were set aside in (empty: none).
    void putTakenOver(const std::string &folder);
    std::string takenOver();

    // A person's stored profile: true with there false when none is stored;
    // false with the reason when it cannot be read (fault point "db/read").
    bool profile(const PersonKey &person, std::string &bytes, bool &there, std::string &why);

  private:
    bool read(KeptState &state, std::string &why);
    // The database just opened read whole, else closed with the reason.
    bool readOpened(KeptState &state, std::string &why);
    void putMeta(const std::string &key, const std::string &value);

    KeptDatabase db_;
    std::string temp_;
};

} // namespace korzgw

#endif
