// The base data the client downloads after every login (file code "001"): a
// gzip file holding the tar archive "korz" of the reference files, made from
// the text sources in data/gateway/base/ and data/gateway/bonds.csv, with
// the default user profile made of base/Group.ini and data/gateway/profile/.
#ifndef KORZGW_BASEARCHIVE_H
#define KORZGW_BASEARCHIVE_H

#include "stores/TarGzip.h"

#include <string>
#include <vector>

namespace korzgw
{

class BaseArchive
{
  public:
    // folder: the sample data folder (data/gateway). False with a reason
    // when a source is missing or cannot be converted.
    bool build(const std::string &folder, std::string &error);

    // The members of "korz", by name.
    const std::vector<ArchiveMember> &members() const { return members_; }
    // The tar archive "korz".
    const std::string &tar() const { return tar_; }
    // The gzip file served as "001".
    const std::string &gzip() const { return gzip_; }

  private:
    std::vector<ArchiveMember> members_;
    std::string tar_;
    std::string gzip_;
};

} // namespace korzgw

#endif
