/*
 * Implements the test peer: a scripted gateway on loopback and one client context talking to it.
 * connect and disconnect run the gateway's part on a helper thread while the client's blocking
 * call runs on the caller's thread. The helper thread is always joined before the call returns, so
 * its captured references stay valid. Gateway messages take their MsgSeqNum from seq_, which
 * starts at 1 and grows with each message.
 */
#include "FixPeer.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "fix/fixapi.h"
#include "fix/fixengine.h"

// Matches "tag=" only at the start or right after a SOH, so tag 11 never matches inside "111=".
// For "35=D|11=X|" and tag 11, the key is found after the SOH at 4, the value starts at 4+1+3 = 8,
// and "X" is returned. With no closing SOH the value runs to the end of the text.
std::string fixField(const std::string &msg, int tag)
{
    std::string key = std::to_string(tag) + "=";
    size_t p = msg.compare(0, key.size(), key) == 0 ? 0 : msg.find("\x01" + key);
    if (p == std::string::npos)
        return "";
    p += p == 0 ? key.size() : key.size() + 1;
    return msg.substr(p, msg.find('\x01', p) - p);
}

// Uses the same match as fixField, so a field with an empty value still counts as present.
bool fixHas(const std::string &msg, int tag)
{
    std::string key = std::to_string(tag) + "=";
    return msg.compare(0, key.size(), key) == 0 || msg.find("\x01" + key) != std::string::npos;
}

// The context is value-initialized, so its fields start at zero before FixInitClient fills it.
FixPeer::FixPeer() : gw_(new ScriptedGateway), s_(new fixs_t()) {}

FixPeer::~FixPeer()
{
    // The session thread never outlives the context.
    FixDisconnect(s_.get());
}

// A seq of 0 takes seq_ and moves it on. An explicit seq leaves the counter alone.
std::string FixPeer::msg(const std::string &type, const std::string &body, int seq)
{
    if (seq == 0)
        seq = seq_++;
    return fixFrame(soh("35=" + type + "|49=GW01|56=KORZ01|34=" + std::to_string(seq) +
                        "|52=" + kFixTestNowText + "|" + body));
}

// Returns FixInitClient's code if initialization fails. Otherwise the gateway thread accepts,
// keeps the client's Logon in logon_ and sends answer, while the client opens on this thread. If
// the accept fails, the thread sends nothing and logon_ stays as it was.
int FixPeer::connect(const std::string &answer, int heartBtInt, fixEventFn fn, void *arg)
{
    int rc = FixInitClient("KORZ01", "GW01", dir_.path().c_str(), 43, nullptr, s_.get());
    if (rc != 0)
        return rc;
    fixSetOption(s_.get(), FIX_OPT_LOGONWAIT, nullptr, 5);
    std::thread t([&] {
        if (!gw_->acceptOne())
            return;
        logon_ = gw_->readMessage();
        if (!answer.empty())
            gw_->send(answer);
    });
    rc = fn ? fixOpen(s_.get(), s_->SessID, 0, "127.0.0.1", gw_->port(), heartBtInt, 0, 0, fn, arg)
            : FixConnect(s_.get(), "127.0.0.1", gw_->port(), heartBtInt);
    t.join();
    return rc;
}

void FixPeer::reset()
{
    gw_->closeClient();
}

// Reads at most 8 messages, discarding those of other types. An empty read, meaning nothing came
// in time, ends the search at once.
std::string FixPeer::readType(const std::string &type)
{
    for (int i = 0; i < 8; ++i) {
        std::string m = read();
        if (m.empty() || fixField(m, 35) == type)
            return m;
    }
    return "";
}

// Tries FixRecv up to 50 times. A return of 0 means nothing arrived on that try, and after 50 such
// tries the result is an empty string.
std::string FixPeer::recv()
{
    char buf[FIX_MAX_MSG + 1];
    for (int i = 0; i < 50; ++i) {
        int rc = FixRecv(s_.get(), buf, sizeof buf);
        if (rc > 0)
            return std::string(buf, (size_t)rc);
        if (rc < 0)
            return "rc=" + std::to_string(rc);
    }
    return "";
}

// Messages received while waiting are discarded. After 100 calls without a negative code it
// returns 0.
int FixPeer::waitEnd()
{
    char buf[FIX_MAX_MSG + 1];
    for (int i = 0; i < 100; ++i) {
        int rc = FixRecv(s_.get(), buf, sizeof buf);
        if (rc < 0)
            return rc;
    }
    return 0;
}

// An unconnected context needs no Logout exchange. Otherwise the helper thread waits for the
// client's Logout and answers with one, so FixDisconnect can finish its exchange.
int FixPeer::disconnect()
{
    if (s_->state == FIX_ST_UNCONNECTED)
        return FixDisconnect(s_.get());
    std::thread t([&] {
        std::string m = readType("5");
        if (!m.empty())
            gw_->send(msg("5", ""));
    });
    int rc = FixDisconnect(s_.get());
    t.join();
    return rc;
}

// Files are appended in the order the directory iterator yields them, and directories are skipped.
std::string FixPeer::logText() const
{
    std::string all;
    for (const auto &e : std::filesystem::recursive_directory_iterator(base() + "/plog")) {
        std::ifstream in(e.path().string(), std::ios::binary);
        if (e.is_regular_file())
            all.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return all;
}
