// A running number that korzgw hands out during a day: book and trade
// tickets, inquiry serials, deal numbers, of every desk. It counts 1, 2, 3
// ... up to the largest number its field holds and never wraps: a number
// given once may still name a live quote or inquiry, so after the last one
// the day's numbers are used up and the request that would need another is
// refused (kNumbersUsedUp).
#ifndef KORZGW_DAYCOUNTER_H
#define KORZGW_DAYCOUNTER_H

#include <functional>
#include <string>

namespace korzgw
{

// The refusal of a request that needs a number after the day's last one
// (its text in the error-message table).
extern const char *const kNumbersUsedUp;

class DayCounter
{
  public:
    // name: the counter's key where its last number is kept; highest: the
    // largest number its field holds (99999 for five digits).
    DayCounter(std::string name, long long highest);

    const std::string &name() const { return name_; }
    long long highest() const { return highest_; }

    // Whether count more numbers can be given today.
    bool hasLeft(long long count = 1) const { return count <= highest_ - last_; }
    // The next number; false, and nothing taken, when the day's numbers are
    // used up.
    bool next(long long &number);
    // The same as digits zero-padded to the width of the highest number.
    bool next(std::string &digits);

    // The last number given today (0: none yet): what korzgw keeps across a
    // restart on the same day.
    long long last() const { return last_; }
    // Numbers up to this one were given before (the day's kept last number,
    // the sample market's tickets): the next comes after it. Never goes back.
    void continueAfter(long long number);
    // A new day: the numbers start again at 1.
    void newDay();

    // Called whenever the last number changes (the day store keeps it).
    void onChange(std::function<void()> changed) { changed_ = std::move(changed); }

  private:
    void changed() const
    {
        if (changed_)
            changed_();
    }

    std::string name_;
    long long highest_;
    long long last_ = 0;
    int width_;
    std::function<void()> changed_;
};

} // namespace korzgw

#endif
