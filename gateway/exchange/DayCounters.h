// korzgw's running numbers in its day store (section "counters"): each
// counter's last number under its name, so that a restart on the same day
// goes on after it and no number is given twice in a day. A later day's
// counters start from what the sample market has used, as on a fresh start.
#ifndef KORZGW_DAYCOUNTERS_H
#define KORZGW_DAYCOUNTERS_H

#include "exchange/DayCounter.h"
#include "stores/DayStore.h"

#include <map>
#include <string>
#include <vector>

namespace korzgw
{

class DayCounters
{
  public:
    // Registers the section; the store is told of every number given.
    explicit DayCounters(DayStore &store);
    // The section points back to it.
    DayCounters(const DayCounters &) = delete;
    DayCounters &operator=(const DayCounters &) = delete;

    // The counter's last number is kept from now on; one kept under its name
    // by the day so far is taken back at once. A later counter of the same
    // name replaces it. The counter outlives every later save of the store.
    // A counter once kept under another name (formerName) goes on after
    // the number kept under that name too.
    void add(DayCounter &counter, const std::string &formerName = std::string());

    // The last numbers as the store keeps them (name -> last).
    std::map<std::string, long long> lastNumbers() const;

  private:
    // The counter goes on after what the day so far kept of it.
    void takeBack(DayCounter &counter);

    DayStore &store_;
    std::vector<DayCounter *> counters_;
    // The former names of counters, by their name now.
    std::map<std::string, std::string> formerNames_;
    // The day so far's numbers, also of counters nobody added in this run
    // (a desk korzgw does not set up now), so that they are not lost.
    std::map<std::string, long long> kept_;
};

} // namespace korzgw

#endif
