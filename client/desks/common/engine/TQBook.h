#pragma once
// The automatic trade windows' book: quote entries as the quote-book
// changes carry them (quote ticket, dealer, rate, quantity) in ascending
// quote-ticket order, kept so by its two ways of filling: a sorted load and
// an append that takes only a higher quote ticket.
#include "core/text/RecordField.h"

#include <string>
#include <vector>

namespace korz
{

class TQBook
{
  public:
    // Where an entry holds its quote ticket and its rate.
    TQBook(const RecordField &ticket, const RecordField &rate) : ticket_(ticket), rate_(rate) {}

    int Count() const { return int(entries_.size()); }
    const std::vector<std::string> &Entries() const { return entries_; }
    // Replaces every entry.
    void Assign(const std::vector<std::string> &entries) { entries_ = entries; }
    // Removes the first entry: its quote ticket, rate and "001" (each as
    // wide as its field); empty when the book is empty.
    std::string TakeFirst();
    // Appends when the entry's quote ticket is above the last one's (an empty
    // book or a last ticket that is no number counts as 0; a new one that is
    // no number is never taken).
    bool Add(const std::string &entry);
    // The quote ticket as a number; def when it is none.
    long long QuoteNo(const std::string &entry, long long def) const;

  private:
    RecordField ticket_, rate_;
    std::vector<std::string> entries_;
};

} // namespace korz
