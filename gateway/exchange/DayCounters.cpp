#include "exchange/DayCounters.h"

#include "stores/GatewayText.h"

#include <cstdlib>

namespace korzgw
{

namespace
{

// A counter's entry: its name, the last number it gave.
DayStore::Entry counterEntry(const std::string &name, long long last)
{
    return {name, {DayStore::fields({name, std::to_string(last)})}};
}

} // namespace

DayCounters::DayCounters(DayStore &store) : store_(store)
{
    // One line per counter: its name, the last number it gave.
    store.addSection(
        "counters",
        [this](std::vector<DayStore::Entry> &entries) {
            for (const auto &c : lastNumbers())
                entries.push_back(counterEntry(c.first, c.second));
        },
        [this](const std::vector<std::string> &lines, std::function<void()> &take,
               std::string &error) {
            std::map<std::string, long long> kept;
            std::vector<std::string> f;
            for (const std::string &line : lines) {
                if (!DayStore::split(line, 2, f) || f[0].empty() || f[1].empty() ||
                    f[1].size() > 18 || !allDigits(f[1]) || kept.count(f[0])) {
                    error = "not a counter's name and last number: [" + line + "]";
                    return false;
                }
                kept[f[0]] = std::atoll(f[1].c_str());
            }
            take = [this, kept] {
                kept_ = kept;
                for (DayCounter *c : counters_)
                    takeBack(*c);
            };
            return true;
        });
    // The day store's mark keeps them too: a store put back or cut short is
    // known by them, and the day goes on after them.
    store.markSection("counters");
    // A day store set aside unread: every counter goes on after the highest
    // number found of it, under its name or its former one.
    store.addSalvage("counters", [this](const std::vector<std::string> &,
                                        const std::vector<std::string> &lines) {
        std::vector<std::string> f;
        for (const std::string &line : lines) {
            if (!DayStore::split(line, 2, f) || f[1].empty() || f[1].size() > 18 ||
                !allDigits(f[1]))
                continue;
            for (DayCounter *c : counters_) {
                const auto former = formerNames_.find(c->name());
                if (f[0] == c->name() || (former != formerNames_.end() && f[0] == former->second))
                    c->continueAfter(std::atoll(f[1].c_str()));
            }
        }
    });
}

void DayCounters::takeBack(DayCounter &counter)
{
    const auto last = kept_.find(counter.name());
    if (last != kept_.end())
        counter.continueAfter(last->second);
    const auto former = formerNames_.find(counter.name());
    const auto formerLast = former == formerNames_.end() ? kept_.end() : kept_.find(former->second);
    if (formerLast != kept_.end()) {
        counter.continueAfter(formerLast->second);
        // Kept under its name from now on.
        kept_.erase(formerLast);
        store_.erase("counters", former->second);
    }
}

void DayCounters::add(DayCounter &counter, const std::string &formerName)
{
    if (!formerName.empty())
        formerNames_[counter.name()] = formerName;
    bool replaced = false;
    for (DayCounter *&c : counters_)
        if (c->name() == counter.name()) {
            c = &counter;
            replaced = true;
        }
    if (!replaced)
        counters_.push_back(&counter);
    takeBack(counter);
    DayStore &store = store_;
    const DayCounter *c = &counter;
    const auto keep = [&store, c] {
        DayStore::Entry e = counterEntry(c->name(), c->last());
        store.put("counters", e.key, std::move(e.lines));
    };
    counter.onChange(keep);
    keep();
}

std::map<std::string, long long> DayCounters::lastNumbers() const
{
    std::map<std::string, long long> numbers = kept_;
    for (const DayCounter *c : counters_)
        numbers[c->name()] = c->last();
    return numbers;
}

} // namespace korzgw
