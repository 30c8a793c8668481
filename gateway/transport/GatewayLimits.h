// The bounds korzgw keeps to so that no peer can take its memory, its CPU or
// its connections: the sizes, times and counts its servers enforce. Every
// connection of every port has a bound on what korzgw holds of its input, of
// its answers and of one frame or line; past it the connection is closed and
// logged, and no other peer waits for it.
#ifndef KORZGW_GATEWAYLIMITS_H
#define KORZGW_GATEWAYLIMITS_H

#include "stores/GatewayIo.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace korzgw
{

// Milliseconds of a clock that only moves forward; tests drive their own.
using MonotonicClock = std::function<int64_t()>;
int64_t monotonicMs();

struct GatewayLimits {
    // What one read of a connection's socket takes at most.
    static const size_t kReadChunk = 8192;
    // The message port reads what waits, as many reads a pass as a flood
    // of small messages needs, each taken as messages before the next.
    static const size_t kMessageRead = 16384;
    static const int kMessageReadsAPass = 4;

    // The client library never sends a FIX message of more than 2048 bytes;
    // a frame that declares more is not the client's (message and file port).
    size_t maxFrame = 4096;
    // A connection that has sent nothing whole within this time is closed:
    // no logon (message port), no request served (file port), no line
    // since its accept or its last line (control port).
    int64_t logonTimeoutMs = 30000;
    // Answers that wait for a peer that reads nothing for this long, or more
    // unsent bytes than maxUnsent, drop the peer.
    int64_t stallTimeoutMs = 30000;
    size_t maxUnsent = 4 * 1024 * 1024;
    // The file server makes no further answers while this much is unsent.
    size_t highWater = 64 * 1024;
    // The largest profile korzgw stores, and so the most it reads of one.
    size_t maxUpload = kProfileBound;
    // After running out of memory for a connection a listener rests this
    // long (out of descriptors it closes what waits at once instead).
    int64_t acceptRestMs = 250;
    // A closed connection's last answers get this long to reach the peer.
    int64_t lingerMs = 2000;
    // A control line. The longest command is an announcement of 99 lines of
    // 60 Big5 bytes, typed in UTF-8 (90 bytes a line): about 9 KB; a pushed
    // record is under 2 KB. Longer is no command.
    size_t maxControlLine = 16 * 1024;
    // A control connection's answers left unread: a client that reads them
    // one by one leaves none.
    size_t maxControlUnsent = 64 * 1024;

    // Connections of one address that have sent nothing whole yet (no
    // logon, no request, no line), at most this many beyond the terminals
    // logged on from it, on every port; a further one is closed at its
    // accept. The one rule of every port: whether the address may have
    // another such connection, and the log line of one that may not.
    static const int kWaitingBeyondTerminals = 4;
    static bool admitsWaiting(int waiting, int terminals)
    {
        return waiting < terminals + kWaitingBeyondTerminals;
    }
    static std::string waitingRefused(const std::string &peer, int waiting);

    // The most korzgw holds for one connection of each port between two
    // passes of its loop, unread input and unsent answers together (besides
    // the one answer a request may make past the bound): the message port
    // keeps two frames of input; the file port reads only while less than
    // the high-water mark waits either way, and holds an upload under way;
    // the control port keeps a line and one read.
    size_t messageHeld() const { return 2 * maxFrame + maxUnsent; }
    size_t fileHeld() const { return 2 * highWater + kReadChunk + maxUpload; }
    size_t controlHeld() const { return maxControlLine + kReadChunk + maxControlUnsent; }
};

} // namespace korzgw

#endif
