#include "transport/FixMessageServer.h"

#include "transport/FileFrame.h"
#include "transport/HeldStoreFactory.h"
#include "transport/Listener.h"
#include "transport/PrebuiltMessage.h"
#include "transport/SendQueue.h"
#include "transport/SendThreads.h"
#include "transport/SessionFileStores.h"

#include <memory>
#include <quickfix/Application.h>
#include <quickfix/DataDictionaryProvider.h>
#include <quickfix/Log.h>
#include <quickfix/Message.h>
#include <quickfix/Parser.h>
#include <quickfix/Responder.h>
#include <quickfix/Session.h>
#include <quickfix/SessionFactory.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <map>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <set>
#include <sys/socket.h>
#include <unistd.h>

namespace korzgw
{

namespace
{

const char kBeginString[] = "FIX.4.3";

// The refusal of a record korzgw cannot convert (its text in the
// error-message table: the data's format is wrong).
const char *const kUnreadable = "0002";

// Standard header and trailer tags: they are not part of a record.
bool isEnvelopeTag(int tag)
{
    switch (tag) {
    case 8:
    case 9:
    case 10:
    case 34:
    case 35:
    case 43:
    case 49:
    case 50:
    case 52:
    case 56:
    case 57:
    case 97:
    case 115:
    case 122:
    case 128:
        return true;
    default:
        return false;
    }
}

std::vector<FixField> bodyFields(const std::string &raw)
{
    std::vector<FixField> fields;
    size_t pos = 0;
    while (pos < raw.size()) {
        size_t soh = raw.find('\x01', pos);
        if (soh == std::string::npos)
            soh = raw.size();
        size_t eq = raw.find('=', pos);
        if (eq != std::string::npos && eq < soh) {
            int tag = std::atoi(raw.substr(pos, eq - pos).c_str());
            if (!isEnvelopeTag(tag))
                fields.push_back({tag, raw.substr(eq + 1, soh - eq - 1)});
        }
        pos = soh + 1;
    }
    return fields;
}

// The value of a header or body field of a raw message; empty when absent.
std::string fieldOf(const std::string &raw, int tag)
{
    const std::string key = "\x01" + std::to_string(tag) + "=";
    size_t p = raw.find(key);
    if (p == std::string::npos)
        return std::string();
    p += key.size();
    size_t e = raw.find('\x01', p);
    return raw.substr(p, e == std::string::npos ? std::string::npos : e - p);
}

// The records that carry their counterparty firms repeat ContraBroker(375)
// after NoContraBrokers(382): QuickFIX takes a repeated tag for a fault unless
// a dictionary names the group. Nothing else is checked by it.
std::shared_ptr<FIX::DataDictionary> counterpartyGroups()
{
    std::shared_ptr<FIX::DataDictionary> dd(new FIX::DataDictionary);
    dd->checkFieldsOutOfOrder(false);
    dd->checkFieldsHaveValues(false);
    dd->checkUserDefinedFields(false);
    FIX::DataDictionary item;
    item.addField(375);
    for (const char *name :
         {"UFQ01", "UFI01", "UIQ01", "UII01", "UWQ01", "UWI01", "UOQ01", "UOI01"})
        dd->addGroup(name, 382, 375, item);
    return dd;
}

// A message whose body keeps the order in which fields are added: the client
// reads repeating groups by the order of their fields.
class OrderedMessage : public FIX::Message
{
  public:
    void append(int tag, const std::string &value) { appendField(FIX::StringField(tag, value)); }
};

// QuickFIX's session log, with passwords starred out; heartbeats are left out.
class MaskedLog : public FIX::Log
{
  public:
    MaskedLog(GatewayLog &log, const RecordConverter &converter, const std::string &prefix)
        : log_(log), converter_(converter), prefix_(prefix)
    {
    }
    void clear() override {}
    void backup() override {}
    void onIncoming(const std::string &msg) override { message("fix in  ", msg); }
    void onOutgoing(const std::string &msg) override { message("fix out ", msg); }
    void onEvent(const std::string &text) override { log_.write(prefix_ + "event " + text); }

  private:
    void message(const char *dir, const std::string &msg)
    {
        if (msg.find("\x01"
                     "35=0\x01") != std::string::npos)
            return;
        log_.write(prefix_ + dir + converter_.maskFix(msg));
    }
    GatewayLog &log_;
    const RecordConverter &converter_;
    std::string prefix_;
};

class MaskedLogFactory : public FIX::LogFactory
{
  public:
    MaskedLogFactory(GatewayLog &log, const RecordConverter &converter)
        : log_(log), converter_(converter)
    {
    }
    FIX::Log *create() override { return new MaskedLog(log_, converter_, ""); }
    FIX::Log *create(const FIX::SessionID &id) override
    {
        return new MaskedLog(log_, converter_, id.getTargetCompID().getValue() + " ");
    }
    void destroy(FIX::Log *log) override { delete log; }

  private:
    GatewayLog &log_;
    const RecordConverter &converter_;
};

} // namespace

class FixMessageServer::Impl : public FIX::Application
{
  public:
    struct Connection : public FIX::Responder {
        Connection(Impl &server, int fd, const std::string &peer)
            : server(server), fd(fd), peer(peer), acceptedAt(server.clock_())
        {
        }
        Impl &server;
        int fd;
        std::string peer;
        FIX::Parser parser;
        FIX::Session *session = nullptr;
        std::shared_ptr<SendQueue> out = std::make_shared<SendQueue>(fd);
        int64_t acceptedAt;
        // The stall clock: bytes written when last seen, and when.
        uint64_t written = 0;
        int64_t progressAt = acceptedAt;
        // Close at once; or once the answers are out and the peer had a
        // moment to read them.
        bool closing = false;
        bool finishing = false;
        bool shutDown = false;
        int64_t lingerUntil = 0;
        // Bytes received and not taken as whole messages (what the parser
        // skipped before a message among them).
        size_t pending = 0;
        // Messages that wait for sendHeld(), and their bytes.
        std::vector<std::string> held;
        size_t heldBytes = 0;
        bool send(const std::string &data) override;
        void disconnect() override { finish(); }
        void finish();
        bool loggedOn() const { return session && !finishing && session->isLoggedOn(); }
        std::string name() const
        {
            return session ? session->getSessionID().getTargetCompID().getValue()
                           : "connection from " + peer;
        }
    };

    Impl(ExchangeLogic &logic, const RecordConverter &converter, GatewayLog &log,
         MonotonicClock clock)
        : logic_(logic), converter_(converter), log_(log), clock_(std::move(clock)),
          logFactory_(log, converter)
    {
    }
    ~Impl() override { stop(); }

    bool start(const MessageServerSettings &settings, std::string &error);
    void stop();
    void accept(int fd, const std::string &peer);
    void serve(Connection &c);
    void dispatch(Connection &c, const std::string &msg);
    // Answers a logon for a session korzgw does not hold: a Reject with the
    // reason the client library turns into its connect code, then a Logout.
    bool refuseStranger(Connection &c, const std::string &msg);
    void detach(Connection &c);
    void linger(Connection &c, int64_t now);
    void sweep();
    void tick();
    bool deliver(const std::vector<Envelope> &envelopes);
    bool sendHeld(std::string &failure);
    // A logged-on terminal's next application message, stored for resends
    // and queued; false (and logged) when it could not be.
    bool sendApp(FIX::Session &session, const std::string &terminal, const std::string &message);
    FIX::SessionID sessionOf(const std::string &terminal) const
    {
        return FIX::SessionID(kBeginString, settings_.compID, terminal);
    }
    bool knownTerminal(const std::string &terminal) const
    {
        for (const GatewayTerminal &t : logic_.data().terminals())
            if (t.msgSenderID == terminal)
                return true;
        return false;
    }

    // FIX::Application
    void onCreate(const FIX::SessionID &) override {}
    void onLogon(const FIX::SessionID &id) override
    {
        log_.write(id.getTargetCompID().getValue() + " logged on");
    }
    void onLogout(const FIX::SessionID &id) override
    {
        const std::string terminal = id.getTargetCompID().getValue();
        log_.write(terminal + " logged out");
        deliver(logic_.sessionClosed(terminal));
    }
    void toAdmin(FIX::Message &, const FIX::SessionID &) override {}
    void toApp(FIX::Message &, const FIX::SessionID &) throw(FIX::DoNotSend) override {}
    void fromAdmin(const FIX::Message &,
                   const FIX::SessionID &) throw(FIX::FieldNotFound, FIX::IncorrectDataFormat,
                                                 FIX::IncorrectTagValue, FIX::RejectLogon) override
    {
    }
    void fromApp(const FIX::Message &message,
                 const FIX::SessionID &id) throw(FIX::FieldNotFound, FIX::IncorrectDataFormat,
                                                 FIX::IncorrectTagValue,
                                                 FIX::UnsupportedMessageType) override;

    ExchangeLogic &logic_;
    const RecordConverter &converter_;
    GatewayLog &log_;
    MonotonicClock clock_;
    MaskedLogFactory logFactory_;
    MessageServerSettings settings_;
    std::unique_ptr<Listener> listener_;
    std::unique_ptr<FIX::MessageStoreFactory> storeFactory_;
    // The same factory when messages are held.
    HeldStoreFactory *heldStores_ = nullptr;
    std::unique_ptr<FIX::SessionFactory> sessionFactory_;
    std::vector<FIX::Session *> sessions_;
    std::map<std::string, FIX::Session *> sessionByTerminal_;
    std::map<int, std::unique_ptr<Connection>> connections_;
    // The connection each logged-on terminal's session answers on.
    std::map<std::string, Connection *> connectionOf_;
    std::unique_ptr<SendThreads> senders_;
    size_t conversions_ = 0;
    std::set<std::string> dropNext_;
    // The connections a sendHeld() pass gave messages to an idle queue, and
    // how many of them the pass writes itself.
    std::vector<Connection *> wokenConnections_;
    static const size_t kInlineWrites = 4;
    // The raw text of the message being handed to QuickFIX: its body fields
    // in wire order (QuickFIX's parsed message sorts them by tag); and the
    // address it came from.
    std::string currentRaw_;
    std::string currentPeer_;
    // When a login record last came from an address.
    std::map<std::string, int64_t> lastLogin_;

    // Whether the line is a record of the message type (its function code
    // names that type).
    static bool ownRecord(const FIX::MsgType &type, const std::string &line)
    {
        return line.size() >= 6 &&
               "U" + RecordConverter::msgName(line.substr(2, 4)) == type.getValue();
    }
    // A session-level Reject of an application message korzgw cannot take.
    void reject(const FIX::SessionID &id, int refSeq, const std::string &refType,
                const std::string &text);
};

bool FixMessageServer::Impl::Connection::send(const std::string &data)
{
    if (closing || shutDown)
        return false;
    if (server.settings_.holdMessages) {
        held.push_back(data);
        heldBytes += data.size();
        if (out->waiting() + heldBytes <= server.settings_.limits.maxUnsent)
            return true;
        server.log_.write(name() + ": more than " +
                          std::to_string(server.settings_.limits.maxUnsent) +
                          " bytes unread; connection closed");
        closing = true;
        return false;
    }
    bool wake = false;
    const size_t waiting = out->push(data, wake);
    if (out->failed()) {
        closing = true;
        return false;
    }
    if (wake)
        server.senders_->post(out);
    if (waiting > server.settings_.limits.maxUnsent) {
        server.log_.write(name() + ": more than " +
                          std::to_string(server.settings_.limits.maxUnsent) +
                          " bytes unread; connection closed");
        closing = true;
        return false;
    }
    return true;
}

void FixMessageServer::Impl::Connection::finish()
{
    if (!finishing)
        lingerUntil = server.clock_() + server.settings_.limits.lingerMs;
    finishing = true;
}

bool FixMessageServer::Impl::start(const MessageServerSettings &settings, std::string &error)
{
    settings_ = settings;
    try {
        if (settings.holdMessages) {
            heldStores_ = new HeldStoreFactory(settings.storeDir);
            storeFactory_.reset(heldStores_);
        } else {
            storeFactory_.reset(new SessionFileStores(settings.storeDir));
        }
        sessionFactory_.reset(new FIX::SessionFactory(*this, *storeFactory_, &logFactory_));
        for (const GatewayTerminal &t : logic_.data().terminals()) {
            FIX::Dictionary d;
            d.setString("ConnectionType", "acceptor");
            d.setString("BeginString", kBeginString);
            d.setString("SenderCompID", settings.compID);
            d.setString("TargetCompID", t.msgSenderID);
            // The session day runs from local midnight to local midnight, like
            // the client's day files; numbers and sent messages stay in the
            // store for the day, whatever logons and restarts come between.
            d.setString("UseLocalTime", "Y");
            d.setString("StartTime", "00:00:00");
            d.setString("EndTime", "00:00:00");
            d.setString("UseDataDictionary", "N");
            d.setString("TimestampPrecision", "0");
            // The client's clock may be set apart from ours (tests inject it).
            d.setString("CheckLatency", "N");
            d.setString("FileStorePath", settings.storeDir);
            sessions_.push_back(sessionFactory_->create(sessionOf(t.msgSenderID), d));
            sessionByTerminal_[t.msgSenderID] = sessions_.back();
            FIX::DataDictionaryProvider groups;
            groups.addTransportDataDictionary(FIX::BeginString(kBeginString), counterpartyGroups());
            sessions_.back()->setDataDictionaryProvider(groups);
        }
    } catch (const SessionFilesRefused &e) {
        error = e.detail;
        return false;
    } catch (const std::exception &e) {
        error = std::string("cannot create the FIX sessions: ") + e.what();
        return false;
    }
    senders_.reset(new SendThreads(settings.senderThreads));
    listener_.reset(new Listener(settings.limits.acceptRestMs,
                                 [this](const std::string &line) { log_.write(line); }));
    if (!settings.bound)
        return listener_->listen(settings.host, settings.port, error);
    listener_->adopt(*settings.bound);
    return true;
}

void FixMessageServer::Impl::stop()
{
    for (auto &c : connections_) {
        if (c.second->session) {
            try {
                if (c.second->session->isLoggedOn())
                    c.second->session->logout("korzgw stops");
                c.second->session->next();
            } catch (const std::exception &) {
            }
        }
        c.second->closing = true;
    }
    // The day is held by now: the Logouts take nothing from it.
    std::string failure;
    if (!sendHeld(failure))
        log_.write("no Logout sent: " + failure);
    sweep();
    senders_.reset();
    if (listener_)
        listener_->close();
    if (sessionFactory_) {
        for (FIX::Session *s : sessions_)
            sessionFactory_->destroy(s);
    }
    sessions_.clear();
    sessionByTerminal_.clear();
    sessionFactory_.reset();
    heldStores_ = nullptr;
    storeFactory_.reset();
}

void FixMessageServer::Impl::accept(int fd, const std::string &peer)
{
    int waiting = 0, terminals = 0;
    for (const auto &c : connections_) {
        if (c.second->peer != peer || c.second->closing || c.second->finishing)
            continue;
        ++(c.second->loggedOn() ? terminals : waiting);
    }
    if (!GatewayLimits::admitsWaiting(waiting, terminals)) {
        log_.write(GatewayLimits::waitingRefused(peer, waiting));
        ::close(fd);
        return;
    }
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    connections_[fd].reset(new Connection(*this, fd, peer));
}

void FixMessageServer::Impl::serve(Connection &c)
{
    // Never more than two frames' worth of a peer's bytes without a whole
    // message among them: no message of the client comes near one. The bound
    // is on what stays between passes, not on a read: a pass reads what
    // waits, a few reads at most, each taken as messages before the next.
    const size_t bound = 2 * settings_.limits.maxFrame;
    char buf[GatewayLimits::kMessageRead];
    for (int reads = 0; reads < GatewayLimits::kMessageReadsAPass; ++reads) {
        const ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
            c.closing = true;
            return;
        }
        if (n < 0 || c.finishing)
            return;
        c.parser.addToStream(buf, static_cast<size_t>(n));
        c.pending += static_cast<size_t>(n);
        try {
            std::string msg;
            while (!c.closing && !c.finishing && c.parser.readFixMessage(msg)) {
                // What the parser skipped before a message stays counted: a
                // client sends nothing between its messages.
                c.pending -= std::min(c.pending, msg.size());
                if (msg.size() > settings_.limits.maxFrame) {
                    log_.write(c.name() + ": a FIX message of " + std::to_string(msg.size()) +
                               " bytes, more than " + std::to_string(settings_.limits.maxFrame) +
                               "; connection closed");
                    c.closing = true;
                    return;
                }
                dispatch(c, msg);
            }
        } catch (const std::exception &e) {
            log_.write(c.name() + ": unreadable FIX data, connection closed: " + e.what());
            c.closing = true;
            return;
        }
        if (c.pending > bound) {
            log_.write(c.name() + ": no FIX message in " + std::to_string(c.pending) +
                       " bytes, connection closed");
            c.closing = true;
            return;
        }
        // The socket had no more.
        if (size_t(n) < sizeof buf || c.closing || c.finishing)
            return;
    }
}

bool FixMessageServer::Impl::refuseStranger(Connection &c, const std::string &msg)
{
    const std::string sender = fieldOf(msg, 49);
    const std::string target = fieldOf(msg, 56);
    int refTag = 0;
    std::string reason;
    if (target != settings_.compID) {
        refTag = 56;
        reason = "Wrong TargetCompID(56) [" + target.substr(0, 31) + "]";
    } else if (!knownTerminal(sender)) {
        refTag = 49;
        reason = "Access denied: invalid SenderCompID(49) [" + sender.substr(0, 31) + "]";
    } else {
        return false;
    }
    log_.write("logon refused (" + reason + "): " + converter_.maskFix(msg));
    const std::string now = utcSendingTime();
    // SessionRejectReason 9: CompID problem.
    c.send(packFileMessage("3", settings_.compID, sender, 1, now,
                           {{45, fieldOf(msg, 34)},
                            {371, std::to_string(refTag)},
                            {372, fieldOf(msg, 35)},
                            {373, "9"},
                            {58, reason}}));
    c.send(packFileMessage("5", settings_.compID, sender, 2, now, {{58, reason}}));
    c.finish();
    return true;
}

void FixMessageServer::Impl::dispatch(Connection &c, const std::string &msg)
{
    if (!c.session) {
        if (fieldOf(msg, 35) == "A" && refuseStranger(c, msg))
            return;
        FIX::Session *s = FIX::Session::lookupSession(msg, true);
        if (!s) {
            log_.write("connection from an unknown terminal closed: " + converter_.maskFix(msg));
            c.closing = true;
            return;
        }
        if (FIX::Session::isSessionRegistered(s->getSessionID())) {
            log_.write(s->getSessionID().getTargetCompID().getValue() +
                       " is already connected; second connection closed");
            c.closing = true;
            return;
        }
        c.session = FIX::Session::registerSession(s->getSessionID());
        c.session->setResponder(&c);
        connectionOf_[c.name()] = &c;
    }
    const std::string type = fieldOf(msg, 35);
    auto drop = dropNext_.find(c.name());
    if (drop != dropNext_.end() && !type.empty() && type[0] == 'U') {
        dropNext_.erase(drop);
        log_.write(c.name() + " message lost on the way as asked: " + converter_.maskFix(msg));
        return;
    }
    currentRaw_ = msg;
    currentPeer_ = c.peer;
    c.session->next(msg, FIX::UtcTimeStamp());
    currentRaw_.clear();
}

void FixMessageServer::Impl::detach(Connection &c)
{
    if (!c.session)
        return;
    const FIX::SessionID id = c.session->getSessionID();
    connectionOf_.erase(id.getTargetCompID().getValue());
    c.session = nullptr;
    try {
        FIX::Session *s = FIX::Session::lookupSession(id);
        if (s)
            s->disconnect();
    } catch (const std::exception &) {
    }
    FIX::Session::unregisterSession(id);
    deliver(logic_.sessionClosed(id.getTargetCompID().getValue()));
}

void FixMessageServer::Impl::linger(Connection &c, int64_t now)
{
    // The session is free for the terminal's next connection at once.
    detach(c);
    if (c.out->failed()) {
        c.closing = true;
    } else if (c.out->waiting() > 0 || !c.held.empty()) {
        // The sender thread is still writing them, or they wait for the pass.
    } else if (!c.shutDown) {
        // The answers are out; the peer reads them up to our end of the
        // stream instead of a reset.
        ::shutdown(c.fd, SHUT_WR);
        c.shutDown = true;
    }
    if (now >= c.lingerUntil)
        c.closing = true;
}

void FixMessageServer::Impl::sweep()
{
    const int64_t now = clock_();
    for (auto it = connections_.begin(); it != connections_.end();) {
        Connection &c = *it->second;
        if (c.finishing && !c.closing)
            linger(c, now);
        if (!c.closing) {
            ++it;
            continue;
        }
        detach(c);
        c.out->close();
        ::close(c.fd);
        it = connections_.erase(it);
    }
}

void FixMessageServer::Impl::tick()
{
    const int64_t now = clock_();
    const GatewayLimits &limits = settings_.limits;
    for (auto &entry : connections_) {
        Connection &c = *entry.second;
        if (c.closing || c.finishing)
            continue;
        const uint64_t written = c.out->written();
        if (written != c.written || c.out->waiting() == 0) {
            c.written = written;
            c.progressAt = now;
        }
        if (c.out->failed()) {
            c.closing = true;
            continue;
        }
        if (now - c.progressAt >= limits.stallTimeoutMs) {
            log_.write(c.name() + ": reads nothing for " +
                       std::to_string(limits.stallTimeoutMs / 1000) + " s; connection closed");
            c.closing = true;
            continue;
        }
        if (!c.loggedOn() && now - c.acceptedAt >= limits.logonTimeoutMs) {
            log_.write(c.name() + ": no logon within " +
                       std::to_string(limits.logonTimeoutMs / 1000) + " s; connection closed");
            c.closing = true;
            continue;
        }
        if (c.session) {
            try {
                c.session->next();
            } catch (const std::exception &e) {
                log_.write(std::string("session timer: ") + e.what());
            }
        }
    }
    if (senders_)
        senders_->kick();
    sweep();
}

void FixMessageServer::Impl::fromApp(const FIX::Message &message,
                                     const FIX::SessionID &id) throw(FIX::FieldNotFound,
                                                                     FIX::IncorrectDataFormat,
                                                                     FIX::IncorrectTagValue,
                                                                     FIX::UnsupportedMessageType)
{
    const std::string terminal = id.getTargetCompID().getValue();
    FIX::MsgType type;
    message.getHeader().getField(type);
    FIX::MsgSeqNum seq;
    message.getHeader().getField(seq);
    std::string raw = currentRaw_;
    if (raw.empty() || fieldOf(raw, 34) != std::to_string(seq.getValue()))
        raw = message.toString();

    std::string line, error;
    const std::vector<FixField> fields = bodyFields(raw);
    if (!converter_.toRecord(type.getValue(), fields, line, error)) {
        log_.write(terminal + " recv: cannot convert " + converter_.maskFix(raw) + ": " + error);
        // The window still hears of its request: the reply it waits for,
        // refused, when the record can be made out that far.
        std::string partial;
        std::vector<Envelope> out;
        if (converter_.fixedPart(type.getValue(), fields, partial) && ownRecord(type, partial))
            out = logic_.refusal(terminal, partial.substr(2), kUnreadable);
        if (out.empty())
            reject(id, seq.getValue(), type.getValue(), "cannot convert: " + error);
        deliver(out);
        return;
    }
    // A record is read under its own message type's layout only.
    if (!ownRecord(type, line)) {
        log_.write(terminal + " recv: refused " + converter_.maskFix(raw) + ": function code [" +
                   converter_.maskRecord(line).substr(2, 4) + "] is no record of " +
                   type.getValue());
        reject(id, seq.getValue(), type.getValue(), "function code of another message type");
        return;
    }
    if (line.compare(2, 4, "0201") == 0)
        lastLogin_[currentPeer_] = clock_();
    log_.write(terminal + " recv " + converter_.maskRecord(line));
    // The logic grows with every desk: a fault there costs this record, not
    // the session.
    std::vector<Envelope> out;
    try {
        out = logic_.receive(terminal, line.size() >= 2 ? line.substr(2) : std::string());
    } catch (const std::exception &e) {
        log_.write(terminal + " record not handled: " + e.what());
    }
    deliver(out);
}

void FixMessageServer::Impl::reject(const FIX::SessionID &id, int refSeq,
                                    const std::string &refType, const std::string &text)
{
    OrderedMessage msg;
    msg.getHeader().setField(FIX::MsgType("3"));
    msg.append(45, std::to_string(refSeq));
    msg.append(372, refType.substr(0, 16));
    // SessionRejectReason 99: other.
    msg.append(373, "99");
    msg.append(58, text.substr(0, 120));
    try {
        FIX::Session *s = FIX::Session::lookupSession(id);
        if (s)
            s->send(msg);
    } catch (const std::exception &e) {
        log_.write(id.getTargetCompID().getValue() + " reject not sent: " + e.what());
    }
}

bool FixMessageServer::Impl::sendApp(FIX::Session &session, const std::string &terminal,
                                     const std::string &message)
{
    auto c = connectionOf_.find(terminal);
    // Kept for resends before it leaves, as QuickFIX keeps its own: a
    // message of a logged-on session is stored even when its connection
    // is closing, and the terminal asks for it again.
    try {
        auto *store = const_cast<FIX::MessageStore *>(session.getStore());
        store->set(session.getExpectedSenderNum(), message);
        store->incrNextSenderMsgSeqNum();
    } catch (const std::exception &ex) {
        log_.write(terminal + " send failed: " + ex.what());
        return false;
    }
    return c != connectionOf_.end() && c->second->send(message);
}

bool FixMessageServer::Impl::deliver(const std::vector<Envelope> &envelopes)
{
    // Each record's conversion, made once for all the terminals it goes to.
    struct Converted {
        std::unique_ptr<PrebuiltMessage> message;
        std::string masked;
    };
    std::map<std::string, Converted> converted;
    std::vector<std::string> lines;
    const std::string sendingTime = utcSendingTime();
    bool ok = true;
    for (const Envelope &e : envelopes) {
        auto it = converted.find(e.record);
        if (it == converted.end()) {
            const std::string line = "02" + e.record;
            Converted c;
            c.masked = converter_.maskRecord(line);
            std::string msgType, error;
            std::vector<FixField> fields;
            ++conversions_;
            if (converter_.toFix(line, msgType, fields, error))
                c.message.reset(new PrebuiltMessage(msgType, fields));
            else
                c.masked = "[" + c.masked + "]: " + error;
            it = converted.emplace(e.record, std::move(c)).first;
        }
        const Converted &c = it->second;
        if (!c.message) {
            lines.push_back(e.terminal + " send: cannot convert " + c.masked);
            ok = false;
            continue;
        }
        bool sent = false;
        auto s = sessionByTerminal_.find(e.terminal);
        if (s != sessionByTerminal_.end() && s->second->isLoggedOn()) {
            FIX::Session &session = *s->second;
            sent = sendApp(session, e.terminal,
                           c.message->frame(kBeginString, settings_.compID, e.terminal,
                                            session.getExpectedSenderNum(), sendingTime));
        }
        lines.push_back(e.terminal + (sent ? " send " : " not sent (no session) ") + c.masked);
        ok = ok && sent;
    }
    log_.write(lines);
    if (senders_)
        senders_->kick();
    return ok;
}

bool FixMessageServer::Impl::sendHeld(std::string &failure)
{
    std::vector<Connection *> &woken = wokenConnections_;
    if (heldStores_) {
        errno = 0;
        try {
            heldStores_->commit();
        } catch (const std::exception &e) {
            // QuickFIX names the file; the system's reason is the write's.
            const int reason = errno;
            failure = std::string("the FIX session store could not be written (") + e.what() +
                      (reason ? std::string(": ") + std::strerror(reason) : std::string()) + ")";
            return false;
        }
    }
    for (auto &entry : connections_) {
        Connection &c = *entry.second;
        if (c.held.empty())
            continue;
        std::vector<std::string> held;
        held.swap(c.held);
        c.heldBytes = 0;
        // A connection closing meanwhile drops them: the session's store
        // has them for its resends.
        if (c.closing)
            continue;
        bool wake = false;
        for (std::string &m : held) {
            bool w = false;
            c.out->push(std::move(m), w);
            wake = wake || w;
        }
        if (c.out->failed())
            c.closing = true;
        else if (wake)
            woken.push_back(&c);
    }
    // A pass that answers one terminal or a few writes to their sockets
    // itself, without waiting (a full socket is left to the sender threads):
    // a record then leaves without waking another thread first. A fan-out
    // to many terminals goes to the sender threads, which write in parallel.
    const bool inline_ = woken.size() <= kInlineWrites;
    for (Connection *c : woken) {
        const SendQueue::Drain d = inline_ ? c->out->drain() : SendQueue::Drain::Blocked;
        if (d == SendQueue::Drain::Failed)
            c->closing = true;
        else if (d == SendQueue::Drain::Blocked && senders_)
            senders_->post(c->out);
    }
    woken.clear();
    if (senders_)
        senders_->kick();
    return true;
}

FixMessageServer::FixMessageServer(ExchangeLogic &logic, const RecordConverter &converter,
                                   GatewayLog &log, MonotonicClock clock)
    : impl_(new Impl(logic, converter, log, std::move(clock)))
{
}

FixMessageServer::~FixMessageServer() = default;

bool FixMessageServer::start(const MessageServerSettings &settings, std::string &error)
{
    return impl_->start(settings, error);
}

void FixMessageServer::stop()
{
    impl_->stop();
}

int FixMessageServer::port() const
{
    return impl_->listener_ ? impl_->listener_->port() : 0;
}

Listener &FixMessageServer::listener()
{
    return *impl_->listener_;
}

size_t FixMessageServer::connections() const
{
    return impl_->connections_.size();
}

void FixMessageServer::collectPollFds(std::vector<pollfd> &fds) const
{
    const int64_t now = impl_->clock_();
    if (impl_->listener_)
        impl_->listener_->collect(fds, now);
    // Their sender threads wait until a full socket takes more.
    for (const auto &c : impl_->connections_)
        fds.push_back({c.first, POLLIN, 0});
}

void FixMessageServer::handleReady(const std::vector<pollfd> &fds)
{
    const int64_t now = impl_->clock_();
    for (const pollfd &p : fds) {
        if (!p.revents)
            continue;
        if (impl_->listener_ && p.fd == impl_->listener_->fd()) {
            impl_->listener_->acceptReady(
                now, [this](int fd, const std::string &peer) { impl_->accept(fd, peer); });
            continue;
        }
        auto it = impl_->connections_.find(p.fd);
        if (it == impl_->connections_.end() || it->second->closing)
            continue;
        Impl::Connection &c = *it->second;
        if (c.out->failed())
            c.closing = true;
        if (!c.closing && (p.revents & (POLLIN | POLLHUP | POLLERR)))
            impl_->serve(c);
    }
    if (impl_->senders_)
        impl_->senders_->kick();
    impl_->sweep();
}

void FixMessageServer::tick()
{
    impl_->tick();
}

bool FixMessageServer::deliver(const std::vector<Envelope> &envelopes)
{
    return impl_->deliver(envelopes);
}

bool FixMessageServer::sendHeld(std::string &failure)
{
    return impl_->sendHeld(failure);
}

bool FixMessageServer::holdsMessages() const
{
    for (const auto &c : impl_->connections_)
        if (!c.second->held.empty())
            return true;
    return false;
}

size_t FixMessageServer::buffered() const
{
    size_t n = 0;
    for (const auto &c : impl_->connections_)
        n += c.second->pending + c.second->heldBytes + c.second->out->waiting();
    return n;
}

size_t FixMessageServer::conversions() const
{
    return impl_->conversions_;
}

bool FixMessageServer::loggedOnFrom(const std::string &terminal, std::string &peer) const
{
    for (const auto &c : impl_->connections_) {
        if (c.second->loggedOn() && c.second->name() == terminal) {
            peer = c.second->peer;
            return true;
        }
    }
    return false;
}

int FixMessageServer::sessionsFrom(const std::string &peer) const
{
    int n = 0;
    for (const auto &c : impl_->connections_)
        n += c.second->loggedOn() && c.second->peer == peer;
    return n;
}

int64_t FixMessageServer::lastLoginFrom(const std::string &peer) const
{
    const auto it = impl_->lastLogin_.find(peer);
    return it == impl_->lastLogin_.end() ? 0 : it->second;
}

int FixMessageServer::resetStore(const std::string &terminal)
{
    if (!terminal.empty() && !impl_->knownTerminal(terminal))
        return -1;
    int emptied = 0;
    for (FIX::Session *s : impl_->sessions_) {
        const std::string t = s->getSessionID().getTargetCompID().getValue();
        if (!terminal.empty() && t != terminal)
            continue;
        try {
            s->reset();
            ++emptied;
            impl_->log_.write(t + " session store emptied");
        } catch (const std::exception &e) {
            impl_->log_.write(t + " session store not emptied: " + e.what());
        }
    }
    if (impl_->senders_)
        impl_->senders_->kick();
    impl_->sweep();
    return emptied;
}

bool FixMessageServer::dropNext(const std::string &terminal)
{
    if (!impl_->knownTerminal(terminal))
        return false;
    impl_->dropNext_.insert(terminal);
    return true;
}

} // namespace korzgw
