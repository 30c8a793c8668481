// Stored profiles as korzgw keeps them: a store of its own for a test of the
// file channel alone (korzgw's database in a folder of the test's, made for
// a few users, and the catalog's way to it), and a running korzgw's stored
// profiles read, stored and taken away as its database holds them, for the
// tests of what a client makes of them.
#ifndef KORZTEST_KEPTPROFILES_H
#define KORZTEST_KEPTPROFILES_H

#include "exchange/StoredProfiles.h"
#include "stores/FileCatalog.h"
#include "stores/GatewayData.h"
#include "stores/KeptTables.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace korztest
{

class KeptProfiles
{
  public:
    // The users (ID and firm; numbered from 10001) in a database in dir.
    KeptProfiles(const std::string &dir, const std::vector<std::string> &ids) : kept_(dir)
    {
        korzgw::KeptState state;
        state.day = "20250101";
        long number = 10000;
        for (const std::string &id : ids) {
            korzgw::GatewayUser u;
            u.id = id;
            u.firm = "0001";
            u.password = "pw";
            u.userNumber = std::to_string(++number);
            data_.addUser(u);
            state.users.push_back(u);
        }
        state.numbered["0001"] = number;
        std::string why;
        EXPECT_TRUE(kept_.make(state, why)) << why;
        kept_.accept();
        profiles_.reset(new korzgw::StoredProfiles(data_, kept_));
    }
    // The catalog keeps its profiles here.
    void serve(korzgw::FileCatalog &catalog) { catalog.keepProfiles(profiles_->profiles()); }
    // The database no longer read: a profile korzgw holds and cannot send.
    void close() { kept_.close(); }

  private:
    korzgw::GatewayData data_;
    korzgw::KeptTables kept_;
    std::unique_ptr<korzgw::StoredProfiles> profiles_;
};

// The stored profile of the user of this ID in the store's database (there
// false when none is stored); korzgw may run. A failure is said in why.
inline std::string storedProfileOf(const std::string &store, const std::string &id, bool &there,
                                   std::string &why)
{
    there = false;
    korzgw::KeptTables kept(store);
    korzgw::KeptState state;
    if (!kept.open(state, why))
        return std::string();
    for (const korzgw::GatewayUser &u : state.users)
        if (u.id == id) {
            std::string bytes;
            if (!kept.profile(korzgw::personOf(u), bytes, there, why))
                there = false;
            return bytes;
        }
    return std::string();
}

// Stores the bytes as the profile of the user of this ID, as his upload would
// (none: takes his stored one away, as nothing an upload does); korzgw may
// run, and reads it from then on. False with why.
inline bool storeProfileOf(const std::string &store, const std::string &id,
                           const std::string *bytes, std::string &why)
{
    korzgw::KeptDatabase db(store + "/" + korzgw::KeptTables::fileName());
    if (!db.open(korzgw::KeptTables::kVersion, why))
        return false;
    return db.change(
        [&] {
            if (bytes)
                db.statement("INSERT OR REPLACE INTO profiles(firm, number, bytes) SELECT firm, "
                             "number, ? FROM persons WHERE id = ? AND removed = 0")
                    .bindBlob(1, *bytes)
                    .bind(2, id)
                    .run();
            else
                db.statement("DELETE FROM profiles WHERE (firm, number) IN (SELECT firm, number "
                             "FROM persons WHERE id = ? AND removed = 0)")
                    .bind(1, id)
                    .run();
            return true;
        },
        why);
}

} // namespace korztest

#endif
