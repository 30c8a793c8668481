#include "exchange/UserRemoval.h"

#include "exchange/QuotaBook.h"
#include "exchange/markets/DealFile.h"
#include "exchange/markets/DeskInquiries.h"
#include "stores/FileCatalog.h"

namespace korzgw
{

void UserRemoval::holdings(FileCatalog &catalog, QuotaBook &quotas, DealFile &deals,
                           std::vector<DeskInquiries *> inquiries)
{
    catalog_ = &catalog;
    quotas_ = &quotas;
    deals_ = &deals;
    inquiries_ = std::move(inquiries);
}

void UserRemoval::files(const std::vector<GatewayUser> &users, const std::set<std::string> &removed,
                        std::vector<FileReplacement> &files, std::vector<FileAside> &asides) const
{
    if (quotas_) {
        const std::vector<FileReplacement> quotas = quotas_->keptTraders(users);
        files.insert(files.end(), quotas.begin(), quotas.end());
    }
    if (catalog_)
        for (const std::string &id : removed) {
            const std::vector<FileAside> profile = catalog_->profileAside(id);
            asides.insert(asides.end(), profile.begin(), profile.end());
        }
}

void UserRemoval::leftOut(std::set<std::string> &removed) const
{
    if (quotas_)
        removed.insert(quotas_->leftOut().begin(), quotas_->leftOut().end());
}

bool UserRemoval::profilesOfNone(const std::vector<GatewayUser> &users,
                                 std::vector<FileAside> &asides, std::string &why) const
{
    if (!catalog_)
        return true;
    std::vector<std::string> ids;
    for (const GatewayUser &u : users)
        ids.push_back(u.id);
    return catalog_->profilesOfNone(ids, asides, why);
}

void UserRemoval::forget(const std::set<std::string> &removed, std::vector<Envelope> &out) const
{
    logic_.endRemovedLogins(out);
    for (const std::string &user : removed) {
        if (catalog_)
            catalog_->forgetUploads(user);
        if (quotas_)
            quotas_->forgetResults(user);
        if (deals_)
            deals_->forgetQueries(user);
        for (DeskInquiries *desk : inquiries_)
            desk->answererRemoved(user, out);
    }
}

} // namespace korzgw
