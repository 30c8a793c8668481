#pragma once
// The gateway's side of a FIX session for the engine's tests: a scripted
// gateway on loopback that numbers and frames its messages, reads the
// client's, and a client context that connects to it under the manual clock.
#include <functional>
#include <memory>
#include <string>

#include "../ut/UtTestSupport.h"
#include "FixTestSupport.h"
#include "ScriptedGateway.h"
#include "fix/fixs.h"

// The value of tag in a SOH-separated message, or "" (also when missing).
std::string fixField(const std::string &msg, int tag);
bool fixHas(const std::string &msg, int tag);

class FixPeer
{
  public:
    FixPeer();
    ~FixPeer();

    ScriptedGateway &gw() { return *gw_; }
    fixs_t *s() { return s_.get(); }
    const std::string &base() const { return dir_.path(); }

    // A gateway message "35=type|49=GW01|56=KORZ01|34=seq|52=...|body";
    // seq 0 takes the next number. '|' stands for SOH.
    std::string msg(const std::string &type, const std::string &body, int seq = 0);
    std::string logonAnswer(const std::string &body = "98=0|108=30|") { return msg("A", body); }

    // FixInitClient and FixConnect (the open with an event callback when fn
    // is given); the gateway accepts, reads the Logon (kept in logon()) and
    // sends answer (nothing when empty).
    int connect(const std::string &answer, int heartBtInt = 30, fixEventFn fn = nullptr,
                void *arg = nullptr);
    const std::string &logon() const { return logon_; }
    // A new gateway connection for the next connect (the old one closed).
    void reset();

    // The next client message (empty after 5 s).
    std::string read() { return gw_->readMessage(); }
    // Reads client messages up to one of type; empty when none came.
    std::string readType(const std::string &type);
    void send(const std::string &bytes) { gw_->send(bytes); }

    // FixRecv until a message arrives (returned) or the call fails (its code
    // as text "rc=<n>").
    std::string recv();
    // FixRecv until the channel reports the session's end: its code.
    int waitEnd();
    // FixDisconnect with the gateway answering the Logout.
    int disconnect();
    // Every log file the session wrote, one after the other.
    std::string logText() const;

  private:
    TaipeiTime tz_;
    uttest::TempDir dir_;
    ManualClock clock_;
    std::unique_ptr<ScriptedGateway> gw_;
    std::unique_ptr<fixs_t> s_;
    int seq_ = 1;
    std::string logon_;
};
