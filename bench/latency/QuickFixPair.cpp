/*
 * Runs a QuickFIX acceptor and initiator that connect over loopback and exchange numbered custom
 * messages, each side keeping its file store and log under the given folder. start builds the
 * acceptor from settings text on a free port, points the initiator at that port, then waits for
 * both sides to log on. Each Side records its SessionID under its mutex when it logs on, and the
 * send methods pass that ID to Session::sendToTarget, so they rely on start having returned true.
 * Only the initiator's Side has a callback, which gets the number read from field 80003 of each
 * application message.
 */
#include "QuickFixPair.h"

#include "../QuickfixInitiator.h"
#include "FreePort.h"

#include <quickfix/Application.h>
#include <quickfix/FileLog.h>
#include <quickfix/FileStore.h>
#include <quickfix/Message.h>
#include <quickfix/Session.h>
#include <quickfix/SessionSettings.h>
#include <quickfix/SocketInitiator.h>
#include <quickfix/ThreadedSocketAcceptor.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <sstream>

namespace korzbench
{

namespace
{

// What korzgw makes of a pushed record: the record's header columns, the
// window key carrying the number.
FIX::Message numbered(const char *type, int n)
{
    char key[16];
    // The modulo keeps the key at eight digits: n=123 gives "00000123", and n=100000005 wraps to
    // "00000005".
    std::snprintf(key, sizeof key, "%08d", n % 100000000);
    FIX::Message m;
    m.getHeader().setField(FIX::MsgType(type));
    m.setField(80001, "02");
    m.setField(80002, "0598");
    m.setField(80003, key);
    m.setField(80004, "093000");
    m.setField(80005, "0000");
    return m;
}

// Both ends' callbacks: logons counted, the initiator's received numbers
// handed on.
class Side : public FIX::Application
{
  public:
    explicit Side(std::function<void(int)> received) : received_(std::move(received)) {}

    void onCreate(const FIX::SessionID &) override {}
    void onLogon(const FIX::SessionID &id) override
    {
        std::lock_guard<std::mutex> g(mu);
        session = id;
        loggedOn = true;
        cv.notify_all();
    }
    void onLogout(const FIX::SessionID &) override {}
    void toAdmin(FIX::Message &, const FIX::SessionID &) override {}
    void toApp(FIX::Message &, const FIX::SessionID &) throw(FIX::DoNotSend) override {}
    void fromAdmin(const FIX::Message &,
                   const FIX::SessionID &) throw(FIX::FieldNotFound, FIX::IncorrectDataFormat,
                                                 FIX::IncorrectTagValue, FIX::RejectLogon) override
    {
    }
    void fromApp(const FIX::Message &m,
                 const FIX::SessionID &) throw(FIX::FieldNotFound, FIX::IncorrectDataFormat,
                                               FIX::IncorrectTagValue,
                                               FIX::UnsupportedMessageType) override
    {
        // The acceptor's Side holds an empty function, so messages reaching the acceptor are
        // dropped here. atoi of "00000123" hands on 123, so the callback sees n modulo 100000000.
        if (received_ && m.isSetField(80003))
            received_(std::atoi(m.getField(80003).c_str()));
    }

    bool waitLogon()
    {
        std::unique_lock<std::mutex> l(mu);
        // The predicate also covers a logon that happened before the wait began. The result is
        // false after ten seconds without a logon.
        return cv.wait_for(l, std::chrono::seconds(10), [&] { return loggedOn; });
    }

    std::mutex mu;
    std::condition_variable cv;
    bool loggedOn = false;
    FIX::SessionID session;

  private:
    std::function<void(int)> received_;
};

} // namespace

struct QuickFixPair::Impl {
    // The acceptor's Side gets nullptr, so it never calls back. The initiator's Side gets the
    // caller's callback.
    Impl(const std::string &dir, std::function<void(int)> onReceived)
        : dir(dir), acceptorSide(nullptr), initiatorSide(std::move(onReceived))
    {
    }
    std::string dir;
    // Members are destroyed in reverse order. The initiator and acceptor therefore go before the
    // factories, settings and Sides they were built on.
    Side acceptorSide, initiatorSide;
    std::unique_ptr<FIX::SessionSettings> accSettings, iniSettings;
    std::unique_ptr<FIX::FileStoreFactory> accStore, iniStore;
    std::unique_ptr<FIX::FileLogFactory> accLog, iniLog;
    std::unique_ptr<FIX::ThreadedSocketAcceptor> acceptor;
    std::unique_ptr<FIX::SocketInitiator> initiator;
};

QuickFixPair::QuickFixPair(const std::string &dir, std::function<void(int)> onReceived)
    : impl_(new Impl(dir, std::move(onReceived)))
{
}

// The initiator is stopped before the acceptor it is connected to. Both checks cover a start that
// failed or was never called.
QuickFixPair::~QuickFixPair()
{
    if (impl_->initiator)
        impl_->initiator->stop();
    if (impl_->acceptor)
        impl_->acceptor->stop();
}

bool QuickFixPair::start(std::string &error)
{
    Impl &d = *impl_;
    int port = 0;
    try {
        // A port another process took meanwhile is tried again on another.
        const auto startAcceptor = [&d](int free) {
            // A failed attempt's acceptor goes before what it was made of.
            d.acceptor.reset();
            std::stringstream acc;
            // SenderCompID and TargetCompID here must mirror the initiator's "QFCLIENT" and "QFGW"
            // below, or the acceptor knows no session for its logon.
            acc << "[DEFAULT]\nConnectionType=acceptor\nSocketAcceptPort=" << free
                << "\nSocketReuseAddress=Y\nSocketNodelay=Y\nStartTime=00:00:00\nEndTime=00:00:00\n"
                << "UseLocalTime=Y\n"
                << "UseDataDictionary=N\nCheckLatency=N\nResetOnLogon=Y\nTimestampPrecision=0\n"
                << "FileStorePath=" << d.dir << "/qfacceptor\nFileLogPath=" << d.dir
                << "/qfacclog\n"
                << "[SESSION]\nBeginString=FIX.4.3\nSenderCompID=QFGW\nTargetCompID=QFCLIENT\n";
            d.accSettings.reset(new FIX::SessionSettings(acc));
            d.accStore.reset(new FIX::FileStoreFactory(*d.accSettings));
            d.accLog.reset(new FIX::FileLogFactory(*d.accSettings));
            d.acceptor.reset(new FIX::ThreadedSocketAcceptor(d.acceptorSide, *d.accStore,
                                                             *d.accSettings, *d.accLog));
            d.acceptor->start();
        };
        // startOnAFreePort calls the lambda with a candidate port and reports the chosen port
        // through port. On failure its reason stays in error and gets this prefix.
        if (!startOnAFreePort(startAcceptor, port, error)) {
            error = "QuickFIX did not start: " + error;
            return false;
        }

        // The initiator is built only once the acceptor listens, so it connects to the port just
        // chosen.
        std::stringstream ini(korzbench::quickfixInitiatorIni(port, d.dir + "/qfinitiator",
                                                              d.dir + "/qfinilog", "QFCLIENT",
                                                              "QFGW", "ResetOnLogon=Y\n"));
        d.iniSettings.reset(new FIX::SessionSettings(ini));
        d.iniStore.reset(new FIX::FileStoreFactory(*d.iniSettings));
        d.iniLog.reset(new FIX::FileLogFactory(*d.iniSettings));
        d.initiator.reset(
            new FIX::SocketInitiator(d.initiatorSide, *d.iniStore, *d.iniSettings, *d.iniLog));
        d.initiator->start();
    } catch (const std::exception &e) {
        error = std::string("QuickFIX did not start: ") + e.what();
        return false;
    }
    // Each wait allows up to ten seconds. If the initiator never logs on, the acceptor's wait is
    // skipped.
    if (!d.initiatorSide.waitLogon() || !d.acceptorSide.waitLogon()) {
        error = "the QuickFIX initiator and acceptor did not log on";
        return false;
    }
    return true;
}

bool QuickFixPair::acceptorSend(int n)
{
    // Both directions send the same message type and fields. Only the session ID chooses which
    // side sends it.
    FIX::Message m = numbered("UC98", n);
    return FIX::Session::sendToTarget(m, impl_->acceptorSide.session);
}

bool QuickFixPair::initiatorSend(int n)
{
    FIX::Message m = numbered("UC98", n);
    return FIX::Session::sendToTarget(m, impl_->initiatorSide.session);
}

} // namespace korzbench
