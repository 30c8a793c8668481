/*
 * Releases in memory what removed users still hold: their logins end first, then each part
 * registered by holdings() drops the files and answers that wait for each user.
 */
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

void UserRemoval::forget(const std::set<std::string> &removed, std::vector<Envelope> &out) const
{
    logic_.endRemovedLogins(out);
    for (const std::string &user : removed) {
        // Each part stays null until holdings() runs; before then a removal ends logins only.
        if (catalog_)
            catalog_->forgetUploads(user);
        if (quotas_)
            quotas_->forgetResults(user);
        if (deals_)
            deals_->forgetQueries(user);
        // Every desk gets each removed user and may add messages to out.
        for (DeskInquiries *desk : inquiries_)
            desk->answererRemoved(user, out);
    }
}

} // namespace korzgw
