/*
 * Keeps one table, guarded by a single mutex, from every registered handle address to its kind,
 * its open or closed state and the calls inside it now. Connect registers a handle; each use is
 * bracketed by enter and leave; disconnect closes it, then waits until its call count is zero
 * before releasing it. Every lookup checks the kind, so an address never answers for a handle of
 * the other kind.
 */
#include "fix/clihdl.h"

#include <condition_variable>
#include <mutex>
#include <unordered_map>

namespace
{

struct HdlEntry {
    int kind;
    int state;
    int calls; // calls inside the handle now
};

std::mutex &hdlLock()
{
    // Function-local statics exist from their first use, whatever order static objects are built
    // in.
    static std::mutex m;
    return m;
}

std::condition_variable &hdlIdle()
{
    static std::condition_variable c;
    return c;
}

// One entry per address ever handed out; an address the allocator gives
// again simply becomes open again.
std::unordered_map<const void *, HdlEntry> &hdlTable()
{
    static std::unordered_map<const void *, HdlEntry> t;
    return t;
}

} // namespace

void cliHdlOpen(const void *hdl, int kind)
{
    std::lock_guard<std::mutex> g(hdlLock());
    // Replaces any earlier entry at this address, with its call count reset to zero.
    hdlTable()[hdl] = HdlEntry{kind, CLI_HDL_OPEN, 0};
}

int cliHdlState(const void *hdl, int kind)
{
    std::lock_guard<std::mutex> g(hdlLock());
    auto it = hdlTable().find(hdl);
    if (it == hdlTable().end() || it->second.kind != kind)
        return CLI_HDL_UNKNOWN;
    return it->second.state;
}

int cliHdlClose(const void *hdl, int kind)
{
    std::lock_guard<std::mutex> g(hdlLock());
    auto it = hdlTable().find(hdl);
    if (it == hdlTable().end() || it->second.kind != kind)
        return CLI_HDL_UNKNOWN;
    int was = it->second.state;
    it->second.state = CLI_HDL_CLOSED;
    return was;
}

int cliHdlEnter(const void *hdl, int kind)
{
    std::lock_guard<std::mutex> g(hdlLock());
    auto it = hdlTable().find(hdl);
    if (it == hdlTable().end() || it->second.kind != kind)
        return CLI_HDL_UNKNOWN;
    // Only an open handle is counted, so cliHdlLeave belongs only after an answer of CLI_HDL_OPEN.
    if (it->second.state == CLI_HDL_OPEN)
        ++it->second.calls;
    return it->second.state;
}

void cliHdlLeave(const void *hdl, int kind)
{
    std::lock_guard<std::mutex> g(hdlLock());
    auto it = hdlTable().find(hdl);
    if (it != hdlTable().end() && it->second.kind == kind && it->second.calls > 0)
        --it->second.calls;
    hdlIdle().notify_all();
}

void cliHdlWaitIdle(const void *hdl, int kind)
{
    std::unique_lock<std::mutex> g(hdlLock());
    hdlIdle().wait(g, [&] {
        auto it = hdlTable().find(hdl);
        return it == hdlTable().end() || it->second.kind != kind || it->second.calls == 0;
    });
}
