#include "exchange/UserRemoval.h"

#include "exchange/QuotaBook.h"
#include "exchange/markets/DealFile.h"
#include "stores/FileCatalog.h"

namespace korzgw
{

void UserRemoval::holdings(FileCatalog &catalog, QuotaBook &quotas, DealFile &deals)
{
    catalog_ = &catalog;
    quotas_ = &quotas;
    deals_ = &deals;
}

bool UserRemoval::setProfileAside(const std::string &user, std::string &why) const
{
    return !catalog_ || catalog_->setProfileAside(user, why);
}

std::vector<FileReplacement> UserRemoval::tables() const
{
    return quotas_ ? quotas_->keptTraders() : std::vector<FileReplacement>();
}

void UserRemoval::forget(const std::set<std::string> &users, std::vector<Envelope> &out) const
{
    logic_.endRemovedLogins(out);
    for (const std::string &user : users) {
        if (catalog_)
            catalog_->forgetUploads(user);
        if (quotas_)
            quotas_->forgetResults(user);
        if (deals_)
            deals_->forgetQueries(user);
    }
}

} // namespace korzgw
