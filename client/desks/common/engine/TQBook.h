#pragma once
// The automatic trade windows' book: 20-byte quote entries (quote ticket
// 1-5, dealer 6-9, rate 10-17, quantity 18-20) in ascending quote-ticket
// order, kept so by its two ways of filling: a sorted load and an append that
// takes only a higher quote ticket.
#include <string>
#include <vector>

namespace korz
{

class TQBook
{
  public:
    int Count() const { return int(entries_.size()); }
    const std::vector<std::string> &Entries() const { return entries_; }
    // Replaces every entry.
    void Assign(const std::vector<std::string> &entries) { entries_ = entries; }
    // Removes the first entry: its quote ticket, rate and "001" (16 bytes);
    // empty when the book is empty.
    std::string TakeFirst();
    // Appends when the entry's quote ticket is above the last one's (an empty
    // book or a last ticket that is no number counts as 0; a new one that is
    // no number is never taken).
    bool Add(const std::string &entry);
    // The quote ticket (1-5) as a number; def when it is none.
    static long long QuoteNo(const std::string &entry, long long def);

  private:
    std::vector<std::string> entries_;
};

} // namespace korz
