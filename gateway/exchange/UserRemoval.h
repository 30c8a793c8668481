// What a user's removal takes with him, in the step that removes him
// (nextday, or korzgw's first start on a later date). A user is the person
// korzgw numbered, not his ID: whatever korzgw keeps or holds for him goes
// with him, so that a later user of his ID is another person and starts with
// nothing of his.
// - The user table written without him is the removal's record; in the same
//   step, after it, every other kept table that names users is written as it
//   stands without him (the trader quotas) and his stored profile is set
//   aside as profiles/ID.tar.gz.removed (never served again). A start
//   finishes what a kill left of it: a kept table's rows and stored profiles
//   of IDs the user table lacks.
// - Once the step is on disk, what korzgw holds for him in memory goes: his
//   logins end as at a logout (his quotes and inquiries go) and what his
//   terminals still send is refused, his live answers to other dealers'
//   inquiries are withdrawn, and the files that wait for him are dropped (an
//   upload awaiting its notice, the result of his quota declaration, the
//   answer of his deal query).
#ifndef KORZGW_USERREMOVAL_H
#define KORZGW_USERREMOVAL_H

#include "exchange/ExchangeLogic.h"

#include <set>
#include <string>
#include <vector>

namespace korzgw
{

class DealFile;
class DeskInquiries;
class FileCatalog;
class QuotaBook;

class UserRemoval
{
  public:
    explicit UserRemoval(ExchangeLogic &logic) : logic_(logic) {}

    // The parts that hold what a user owns, once they are built (they must
    // outlive this one): his profile, his quotas, his deal queries' answers,
    // his answers to every desk's inquiries. Without them a removal takes
    // his logins only.
    void holdings(FileCatalog &catalog, QuotaBook &quotas, DealFile &deals,
                  std::vector<DeskInquiries *> inquiries);

    // Once the step is kept, what korzgw holds in memory for the users
    // removed: their logins end (what that sends to others added to out),
    // the files that wait for them go.
    void forget(const std::set<std::string> &removed, std::vector<Envelope> &out) const;

  private:
    ExchangeLogic &logic_;
    FileCatalog *catalog_ = nullptr;
    QuotaBook *quotas_ = nullptr;
    DealFile *deals_ = nullptr;
    std::vector<DeskInquiries *> inquiries_;
};

} // namespace korzgw

#endif
