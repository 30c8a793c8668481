/*
 * Serves FIX sessions for korzgw through QuickFIX, using korzgw's own non-blocking sockets and
 * poll loop. start() creates one acceptor session for each configured terminal and opens the
 * listener. accept() and serve() read bytes into each connection's FIX parser. dispatch() binds a
 * connection to its session on the first message and then passes every message to that session.
 * fromApp() converts each application message into a record for the exchange logic, and deliver()
 * converts the logic's answer records back into FIX messages sent on each terminal's session.
 * Connections are only marked as closing along the way; sweep() closes them after each pass and
 * tells the logic that the terminal's session has ended.
 */
#include "FixMessageServer.h"

#include "GatewayIo.h"

#include <quickfix/Application.h>
#include <quickfix/FileStore.h>
#include <quickfix/Log.h>
#include <quickfix/Message.h>
#include <quickfix/Parser.h>
#include <quickfix/Responder.h>
#include <quickfix/Session.h>
#include <quickfix/SessionFactory.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace korzgw
{

namespace
{

const char kBeginString[] = "FIX.4.3";
// The most bytes a connection may send without completing a FIX message before it is closed.
const size_t kMaxPending = 65536;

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

// Splits the raw text at SOH and keeps every field that is not a header or trailer tag, in wire
// order. For "35=D<SOH>55=ABC<SOH>" only {55, "ABC"} is kept. A piece with no '=' before the next
// SOH is skipped.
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

std::string seqNumOf(const std::string &raw)
{
    // The SOH before "34=" keeps the search from matching a tag such as 134. The literal is split
    // in two because a hex escape takes every hex digit after it, so "\x0134" would be read as a
    // single character.
    size_t p = raw.find("\x01"
                        "34=");
    if (p == std::string::npos)
        return std::string();
    size_t e = raw.find('\x01', p + 4);
    return raw.substr(p + 4, e == std::string::npos ? std::string::npos : e - p - 4);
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
    MaskedLog(GatewayLog &log, const std::string &prefix) : log_(log), prefix_(prefix) {}
    void clear() override {}
    void backup() override {}
    void onIncoming(const std::string &msg) override { message("fix in  ", msg); }
    void onOutgoing(const std::string &msg) override { message("fix out ", msg); }
    void onEvent(const std::string &text) override { log_.write(prefix_ + "event " + text); }

  private:
    void message(const char *dir, const std::string &msg)
    {
        // Heartbeats (type 0) are not logged. The trailing SOH makes the match exact, so types
        // that only begin with 0 are still logged.
        if (msg.find("\x01"
                     "35=0\x01") != std::string::npos)
            return;
        log_.write(prefix_ + dir + RecordConverter::maskFix(msg));
    }
    GatewayLog &log_;
    std::string prefix_;
};

class MaskedLogFactory : public FIX::LogFactory
{
  public:
    explicit MaskedLogFactory(GatewayLog &log) : log_(log) {}
    FIX::Log *create() override { return new MaskedLog(log_, ""); }
    FIX::Log *create(const FIX::SessionID &id) override
    {
        // Each session's lines start with the terminal's comp ID.
        return new MaskedLog(log_, id.getTargetCompID().getValue() + " ");
    }
    void destroy(FIX::Log *log) override { delete log; }

  private:
    GatewayLog &log_;
};

} // namespace

class FixMessageServer::Impl : public FIX::Application
{
  public:
    struct Connection : public FIX::Responder {
        int fd = -1;
        FIX::Parser parser;
        FIX::Session *session = nullptr;
        bool closing = false;
        // Bytes received since the last whole message.
        size_t pending = 0;
        // Writes the whole message before returning. When the socket is full it waits up to one
        // second for room, and a timeout or any other error marks the connection as closing, so
        // this returns false.
        bool send(const std::string &data) override;
        // Only marks the connection. The socket itself is closed later by sweep().
        void disconnect() override { closing = true; }
    };

    Impl(ExchangeLogic &logic, const RecordConverter &converter, GatewayLog &log)
        : logic_(logic), converter_(converter), log_(log), logFactory_(log)
    {
    }
    ~Impl() override { stop(); }

    bool start(const MessageServerSettings &settings, std::string &error);
    void stop();
    void accept();
    void serve(Connection &c);
    void dispatch(Connection &c, const std::string &msg);
    void sweep();
    bool deliver(const std::vector<Envelope> &envelopes);
    FIX::SessionID sessionOf(const std::string &terminal) const
    {
        return FIX::SessionID(kBeginString, settings_.compID, terminal);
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
        logic_.sessionClosed(terminal);
    }
    void toAdmin(FIX::Message &, const FIX::SessionID &) override {}
    void toApp(FIX::Message &, const FIX::SessionID &) throw(FIX::DoNotSend) override {}
    void fromAdmin(const FIX::Message &message,
                   const FIX::SessionID &id) throw(FIX::FieldNotFound, FIX::IncorrectDataFormat,
                                                   FIX::IncorrectTagValue,
                                                   FIX::RejectLogon) override;
    void fromApp(const FIX::Message &message,
                 const FIX::SessionID &id) throw(FIX::FieldNotFound, FIX::IncorrectDataFormat,
                                                 FIX::IncorrectTagValue,
                                                 FIX::UnsupportedMessageType) override;

    ExchangeLogic &logic_;
    const RecordConverter &converter_;
    GatewayLog &log_;
    MaskedLogFactory logFactory_;
    MessageServerSettings settings_;
    std::unique_ptr<FIX::FileStoreFactory> storeFactory_;
    std::unique_ptr<FIX::SessionFactory> sessionFactory_;
    std::vector<FIX::Session *> sessions_;
    std::map<int, std::unique_ptr<Connection>> connections_;
    int listenFd_ = -1;
    int port_ = 0;
    // The raw text of the message being handed to QuickFIX: its body fields
    // in wire order (QuickFIX's parsed message sorts them by tag).
    std::string currentRaw_;
};

bool FixMessageServer::Impl::Connection::send(const std::string &data)
{
    size_t done = 0;
    while (done < data.size() && !closing) {
        ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            pollfd p{fd, POLLOUT, 0};
            if (::poll(&p, 1, 1000) <= 0)
                closing = true;
        } else {
            closing = true;
        }
    }
    return !closing;
}

bool FixMessageServer::Impl::start(const MessageServerSettings &settings, std::string &error)
{
    settings_ = settings;
    try {
        // Every terminal gets its own acceptor session, and each session's TargetCompID is the
        // terminal's msgSenderID. All of them share one store directory and this Impl as the
        // application. Any exception from QuickFIX turns into the returned error, and the listener
        // is then not opened.
        storeFactory_.reset(new FIX::FileStoreFactory(settings.storeDir));
        sessionFactory_.reset(new FIX::SessionFactory(*this, *storeFactory_, &logFactory_));
        for (const GatewayTerminal &t : logic_.data().terminals()) {
            FIX::Dictionary d;
            d.setString("ConnectionType", "acceptor");
            d.setString("BeginString", kBeginString);
            d.setString("SenderCompID", settings.compID);
            d.setString("TargetCompID", t.msgSenderID);
            // The session day runs from local midnight to local midnight, like
            // the client's day files.
            d.setString("UseLocalTime", "Y");
            d.setString("StartTime", "00:00:00");
            d.setString("EndTime", "00:00:00");
            d.setString("UseDataDictionary", "N");
            d.setString("TimestampPrecision", "0");
            // The client's clock may be set apart from ours (tests inject it).
            d.setString("CheckLatency", "N");
            // The client keeps its own numbers for the day; ours start again
            // with every logon and we take its numbers as they come.
            d.setString("ResetOnLogon", "Y");
            d.setString("FileStorePath", settings.storeDir);
            sessions_.push_back(sessionFactory_->create(sessionOf(t.msgSenderID), d));
        }
    } catch (const std::exception &e) {
        error = std::string("cannot create the FIX sessions: ") + e.what();
        return false;
    }

    listenFd_ = listenTcp(settings.host, settings.port, port_, error);
    return listenFd_ >= 0;
}

void FixMessageServer::Impl::stop()
{
    // Sessions that are logged on get a logout, and next() gives the session a chance to send it
    // before sweep() closes the socket. Exceptions are dropped so that stop() always goes on to
    // close everything.
    for (auto &c : connections_) {
        if (c.second->session) {
            try {
                if (c.second->session->isLoggedOn())
                    c.second->session->logout("korzgw stops");
                c.second->session->next();
            } catch (const std::exception &) {
            }
            c.second->closing = true;
        }
    }
    for (auto &c : connections_)
        c.second->closing = true;
    // The sockets are closed and unregistered before the sessions are destroyed, because sweep()
    // still uses each connection's session.
    sweep();
    if (listenFd_ >= 0)
        ::close(listenFd_);
    listenFd_ = -1;
    if (sessionFactory_) {
        for (FIX::Session *s : sessions_)
            sessionFactory_->destroy(s);
    }
    sessions_.clear();
    sessionFactory_.reset();
    storeFactory_.reset();
}

void FixMessageServer::Impl::accept()
{
    // Accepts until accept4() fails, which on this non-blocking listener includes having no more
    // connections pending.
    for (;;) {
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            return;
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        std::unique_ptr<Connection> c(new Connection);
        c->fd = fd;
        connections_[fd] = std::move(c);
    }
}

void FixMessageServer::Impl::serve(Connection &c)
{
    char buf[65536];
    ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
    // A return of 0 means the peer has closed. Errors other than would-block or interrupted also
    // close the connection, while those two just wait for the next poll.
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
        c.closing = true;
        return;
    }
    if (n < 0)
        return;
    c.parser.addToStream(buf, static_cast<size_t>(n));
    c.pending += static_cast<size_t>(n);
    try {
        std::string msg;
        while (!c.closing && c.parser.readFixMessage(msg)) {
            // pending is reset whenever a whole message is read, so it counts only bytes received
            // since then. For example, two reads of 40000 bytes with no complete message reach
            // 80000, which is more than kMaxPending, and the connection is closed.
            c.pending = 0;
            dispatch(c, msg);
        }
    } catch (const std::exception &e) {
        log_.write(std::string("unreadable FIX data, connection closed: ") + e.what());
        c.closing = true;
    }
    // A peer that sends no message frame is not buffered for ever.
    if (c.pending > kMaxPending) {
        log_.write("no FIX message in " + std::to_string(c.pending) + " bytes, connection closed");
        c.closing = true;
    }
}

void FixMessageServer::Impl::dispatch(Connection &c, const std::string &msg)
{
    if (!c.session) {
        // The first message decides the session: it is looked up from the message's comp IDs as
        // seen from the acceptor's side. A message that matches no configured terminal closes the
        // connection.
        FIX::Session *s = FIX::Session::lookupSession(msg, true);
        if (!s) {
            log_.write("connection from an unknown terminal closed: " +
                       RecordConverter::maskFix(msg));
            c.closing = true;
            return;
        }
        // A session already bound to another connection refuses this one, so each terminal has at
        // most one connection.
        if (FIX::Session::isSessionRegistered(s->getSessionID())) {
            log_.write(s->getSessionID().getTargetCompID().getValue() +
                       " is already connected; second connection closed");
            c.closing = true;
            return;
        }
        c.session = FIX::Session::registerSession(s->getSessionID());
        c.session->setResponder(&c);
    }
    // The raw text is available only while next() runs and is cleared right after, so fromApp()
    // cannot pick up text from an earlier message.
    currentRaw_ = msg;
    c.session->next(msg, FIX::UtcTimeStamp());
    currentRaw_.clear();
}

void FixMessageServer::Impl::sweep()
{
    for (auto it = connections_.begin(); it != connections_.end();) {
        Connection &c = *it->second;
        if (!c.closing) {
            ++it;
            continue;
        }
        if (c.session) {
            const FIX::SessionID id = c.session->getSessionID();
            try {
                // disconnect() is wrapped in a try block so that a QuickFIX exception cannot stop
                // the sweep. The session is unregistered so the terminal can connect again, and
                // the logic learns that the terminal's session is closed.
                c.session->disconnect();
            } catch (const std::exception &) {
            }
            FIX::Session::unregisterSession(id);
            logic_.sessionClosed(id.getTargetCompID().getValue());
        }
        ::close(c.fd);
        it = connections_.erase(it);
    }
}

void FixMessageServer::Impl::fromAdmin(const FIX::Message &message, const FIX::SessionID &id) throw(
    FIX::FieldNotFound, FIX::IncorrectDataFormat, FIX::IncorrectTagValue, FIX::RejectLogon)
{
    FIX::MsgType type;
    message.getHeader().getField(type);
    if (type.getValue() != "A")
        return;
    // The client never answers a resend request with anything but a gap
    // fill from files it does not keep, so its numbering is taken as it is.
    FIX::MsgSeqNum seq;
    message.getHeader().getField(seq);
    FIX::Session *s = FIX::Session::lookupSession(id);
    // The expected number only moves forward. For example, if 1 is expected and the logon carries
    // 57, the next expected number becomes 57 and no resend request is sent for the gap.
    if (s && seq.getValue() > s->getExpectedTargetNum())
        s->setNextTargetMsgSeqNum(seq.getValue());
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
    // The raw text is used only when its tag 34 matches the message being handled. Otherwise the
    // parsed message is written out again, with its fields in tag order.
    if (raw.empty() || seqNumOf(raw) != std::to_string(seq.getValue()))
        raw = message.toString();

    std::string line, error;
    if (!converter_.toRecord(type.getValue(), bodyFields(raw), line, error)) {
        log_.write(terminal + " recv: cannot convert " + RecordConverter::maskFix(raw) + ": " +
                   error);
        return;
    }
    log_.write(terminal + " recv " + converter_.maskRecord(line));
    // The logic grows with every desk: a fault there costs this record, not
    // the session.
    std::vector<Envelope> out;
    try {
        // The first two characters of the converted line are removed before the record goes to the
        // logic, and deliver() adds "02" in front again. A line shorter than two characters is
        // passed on as empty.
        out = logic_.receive(terminal, line.size() >= 2 ? line.substr(2) : std::string());
    } catch (const std::exception &e) {
        log_.write(terminal + " record not handled: " + e.what());
    }
    // Whatever the logic answered before an exception is lost with it, so out is empty in that
    // case and nothing is sent.
    deliver(out);
}

bool FixMessageServer::Impl::deliver(const std::vector<Envelope> &envelopes)
{
    bool ok = true;
    for (const Envelope &e : envelopes) {
        const std::string line = "02" + e.record;
        std::string msgType, error;
        std::vector<FixField> fields;
        // An envelope that cannot be converted is logged and skipped, and the others are still
        // sent. The result is false if any envelope was not converted or not sent.
        if (!converter_.toFix(line, msgType, fields, error)) {
            log_.write(e.terminal + " send: cannot convert [" + converter_.maskRecord(line) +
                       "]: " + error);
            ok = false;
            continue;
        }
        OrderedMessage msg;
        msg.getHeader().setField(FIX::MsgType(msgType));
        for (const FixField &f : fields)
            msg.append(f.tag, f.value);
        bool sent = false;
        try {
            FIX::Session *s = FIX::Session::lookupSession(sessionOf(e.terminal));
            // A message is sent only to a terminal whose session is logged on.
            sent = s && s->isLoggedOn() && s->send(msg);
        } catch (const std::exception &ex) {
            log_.write(e.terminal + " send failed: " + ex.what());
        }
        log_.write(e.terminal + (sent ? " send " : " not sent (no session) ") +
                   converter_.maskRecord(line));
        ok = ok && sent;
    }
    return ok;
}

FixMessageServer::FixMessageServer(ExchangeLogic &logic, const RecordConverter &converter,
                                   GatewayLog &log)
    : impl_(new Impl(logic, converter, log))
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
    return impl_->port_;
}

void FixMessageServer::collectPollFds(std::vector<pollfd> &fds) const
{
    if (impl_->listenFd_ >= 0)
        fds.push_back({impl_->listenFd_, POLLIN, 0});
    // Only read readiness is asked for, because Connection::send() writes each message completely
    // itself.
    for (const auto &c : impl_->connections_)
        fds.push_back({c.first, POLLIN, 0});
}

void FixMessageServer::handleReady(const std::vector<pollfd> &fds)
{
    for (const pollfd &p : fds) {
        if (!p.revents)
            continue;
        if (p.fd == impl_->listenFd_) {
            impl_->accept();
            continue;
        }
        auto it = impl_->connections_.find(p.fd);
        // Connections already marked as closing are skipped. sweep() runs once after every ready
        // entry, so no connection is erased while the loop still holds one.
        if (it != impl_->connections_.end() && !it->second->closing)
            impl_->serve(*it->second);
    }
    impl_->sweep();
}

void FixMessageServer::tick()
{
    for (auto &c : impl_->connections_) {
        if (c.second->session && !c.second->closing) {
            try {
                // next() without a message lets QuickFIX run its timers, such as heartbeats and
                // logon or logout timeouts. Any connection those timers close is then swept.
                c.second->session->next();
            } catch (const std::exception &e) {
                impl_->log_.write(std::string("session timer: ") + e.what());
            }
        }
    }
    impl_->sweep();
}

bool FixMessageServer::deliver(const std::vector<Envelope> &envelopes)
{
    return impl_->deliver(envelopes);
}

} // namespace korzgw
