// A store of profiles as korzgw keeps them, for a test of the file channel
// alone: korzgw's database in a folder of the test's, made for a few users,
// and the catalog's way to it.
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

} // namespace korztest

#endif
