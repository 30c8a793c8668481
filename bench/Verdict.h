#pragma once
// A goal's verdict as every bench's summary prints it, "met" or "missed".
// Each "missed" is counted here, and every bench ends with verdictStatus(),
// so that none exits 0 after printing one.
namespace korzbench
{

inline int &missedGoals()
{
    static int missed = 0;
    return missed;
}

inline const char *verdict(bool met)
{
    if (!met)
        ++missedGoals();
    return met ? "met" : "missed";
}

// The bench's exit status: 1 once a goal was missed, otherwise its own.
inline int verdictStatus(int status = 0)
{
    return missedGoals() > 0 ? 1 : status;
}

} // namespace korzbench
