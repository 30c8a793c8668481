// The users' stored profiles (file code "U01") in korzgw's database, each
// under the person who uploaded it: a later person of his ID finds none of
// it. The file server reaches them through the catalog.
#ifndef KORZGW_STOREDPROFILES_H
#define KORZGW_STOREDPROFILES_H

#include "stores/FileCatalog.h"
#include "stores/GatewayData.h"
#include "stores/KeptTables.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace korzgw
{

class StoredProfiles
{
  public:
    // The users and the database must outlive this one.
    StoredProfiles(const GatewayData &data, KeptTables &kept);

    // The catalog's way to them.
    FileCatalog::Profiles profiles();

    // The profiles an older store kept in its folder profiles/ as
    // NAME.tar.gz (FileCatalog::profileName()), each of the person of
    // owners who holds its ID; false with the reason for one korzgw cannot
    // read or one whose ID none of them holds (nothing is set aside by
    // guess). A missing folder holds none.
    static bool readOlder(const std::string &folder, const std::vector<const GatewayUser *> &owners,
                          std::map<PersonKey, std::string> &profiles, std::string &error);

  private:
    std::string load(const std::string &user, std::string &bytes, std::string &why);
    bool store(const std::string &user, const std::string &bytes, std::string &why);

    const GatewayData &data_;
    KeptTables &kept_;
};

} // namespace korzgw

#endif
