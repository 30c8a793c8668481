#include "fix/clihdl.h"

#include <mutex>
#include <unordered_map>

namespace
{

struct HdlEntry {
    int kind;
    int state;
};

std::mutex &hdlLock()
{
    static std::mutex m;
    return m;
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
    hdlTable()[hdl] = HdlEntry{kind, CLI_HDL_OPEN};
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
