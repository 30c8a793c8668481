// The bounds korzgw keeps to so that no peer can take its memory, its CPU or
// its connections: the sizes, times and counts its servers enforce.
#ifndef KORZGW_GATEWAYLIMITS_H
#define KORZGW_GATEWAYLIMITS_H

#include "stores/GatewayIo.h"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace korzgw
{

// Milliseconds of a clock that only moves forward; tests drive their own.
using MonotonicClock = std::function<int64_t()>;
int64_t monotonicMs();

struct GatewayLimits {
    // The client library never sends a FIX message of more than 2048 bytes;
    // a frame that declares more is not the client's.
    size_t maxFrame = 4096;
    // A connection that has not logged on (message port) or been served a
    // request (file port) within this time is closed.
    int64_t logonTimeoutMs = 30000;
    // Answers that wait for a peer that reads nothing for this long, or more
    // unsent bytes than maxUnsent, drop the peer.
    int64_t stallTimeoutMs = 30000;
    size_t maxUnsent = 4 * 1024 * 1024;
    // The file server makes no further answers while this much is unsent.
    size_t highWater = 64 * 1024;
    // The largest profile korzgw stores, and so the most it reads of one.
    size_t maxUpload = kProfileBound;
    // After running out of descriptors a listener rests this long.
    int64_t acceptRestMs = 250;
    // A closed connection's last answers get this long to reach the peer.
    int64_t lingerMs = 2000;
};

} // namespace korzgw

#endif
