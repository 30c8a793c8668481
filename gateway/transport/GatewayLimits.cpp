/*
 * Gives the in-class constants of GatewayLimits their namespace-scope definitions, builds the log
 * line for a refused waiting connection, and reads a monotonic clock in milliseconds.
 */
#include "transport/GatewayLimits.h"

#include <chrono>

namespace korzgw
{

const size_t GatewayLimits::kReadChunk;
const size_t GatewayLimits::kMessageRead;
const int GatewayLimits::kMessageReadsAPass;
const int GatewayLimits::kWaitingBeyondTerminals;

std::string GatewayLimits::waitingRefused(const std::string &peer, int waiting)
{
    return "connection from " + peer + " closed: " + std::to_string(waiting) +
           " of its connections have sent nothing whole yet";
}

// steady_clock never goes backward, so time-outs measured with it do not jump when the wall clock
// is set.
int64_t monotonicMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace korzgw
