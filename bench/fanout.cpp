// korzgw's fan-out to a trading room beside a QuickFIX/C++ acceptor, in one
// run. For N = 1, 10, 100 and 300 terminals: N library clients (each with its
// polling thread, waiting on the library's readiness descriptor as the client
// does) log on to korzgw and log in; korzgw then changes a dealer firm's FRA
// quotes (its control command "fra-flood", one change a command) at
// KORZ_BENCH_RATE changes a second (default 100), KORZ_BENCH_CHANGES of them
// (default 300), and every change is broadcast to every logged-in terminal.
// Beside it a QuickFIX/C++ acceptor (on a file store, as korzgw keeps its
// sessions' messages for resends, and without a message log, which korzgw
// writes) sends the same message, prebuilt once from korzgw's own broadcast,
// to the same N library clients at the same rate, session after session.
//
// Printed per N and engine: deliveries a second (all records received by all
// clients, from the first change to the last arrival) and the p99 of the
// delivery latency (from the moment a change was due to its arrival at each
// client's polling thread); then the ratios and the goals at N = 100
// and 300: deliveries/s at least 0.5 x QuickFIX's, p99 at most 3 x
// QuickFIX's. A case that fails is named in the summary with its reason and
// the others' figures stand; the bench then ends with status 1.
//
// The other way, the room floods korzgw's message port: for N = 1 and 10
// terminals, each logs on over a plain socket (RawTerminal.h: FIX without
// the library, which flushes its store for every record) and its dealer logs
// in, then each sends KORZ_BENCH_REQUESTS (default 20000) all-quotes queries
// of the FRA desk (0511) as fast as its socket takes them and reads every
// answer (0512) as it comes. Printed: requests answered a second, from the
// first sent to the last answer, with the goal of at least
// KORZ_BENCH_INBOUND_GOAL (default 10000) a second, and the check that every
// request was answered.
//
// The servers' stores and logs go to the temporary folder (TMPDIR, default
// /tmp); the clients' folders to KORZ_BENCH_CLIENT_DIR (default /dev/shm
// where it exists): the library flushes its store for every record it takes,
// and 300 clients flushing on one disk would measure the disk, equally for
// both engines.
//
//   build/bin/bench_fanout [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include "BenchSettings.h"
#include "FreePort.h"
#include "GatewayProcess.h"
#include "NoonTimeZone.h"
#include "RawTerminal.h"
#include "Verdict.h"
#include "dllkorzclir.h"
#include "stores/RecordConverter.h"
#include "stores/RecordLayouts.h"

#include <quickfix/Application.h>
#include <quickfix/FileLog.h>
#include <quickfix/FileStore.h>
#include <quickfix/Message.h>
#include <quickfix/Session.h>
#include <quickfix/SessionSettings.h>
#include <quickfix/ThreadedSocketAcceptor.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;

using korzbench::envInt;

const int kRate = korzbench::envSetting("KORZ_BENCH_RATE", 100);
const int kChanges = envInt("KORZ_BENCH_CHANGES", 300, 30);
const int kRequests = envInt("KORZ_BENCH_REQUESTS", 20000);
const int kInboundGoal = korzbench::envSetting("KORZ_BENCH_INBOUND_GOAL", 10000);
const int kMaxTerminals = 300;
const char *const kBookCode = "0513";
const char *const kQuoteFirm = "0003"; // the firm whose quotes change
const char *const kRoomFirm = "0002";  // the firm of the room's dealers

double usBetween(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::micro>(b - a).count();
}

// 300 clients and their servers need more descriptors than a shell's default.
void raiseFileLimit()
{
    struct rlimit files;
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
}

std::string makeTempDir(const std::string &under, const char *name)
{
    std::string where = under + "/" + name + "-XXXXXX";
    std::vector<char> tmpl(where.begin(), where.end());
    tmpl.push_back('\0');
    return mkdtemp(tmpl.data()) ? std::string(tmpl.data()) : std::string();
}

std::string tempRoot()
{
    const char *t = getenv("TMPDIR");
    return t && *t ? t : "/tmp";
}

std::string clientRoot()
{
    const char *c = getenv("KORZ_BENCH_CLIENT_DIR");
    if (c && *c)
        return c;
    struct stat st;
    return stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) ? "/dev/shm" : tempRoot();
}

bool shell(const std::string &cmd)
{
    return system(cmd.c_str()) == 0;
}

std::string terminalID(int i)
{
    char buf[16];
    snprintf(buf, sizeof buf, "KF%05d1", i);
    return buf;
}

std::string userID(int i)
{
    char buf[16];
    snprintf(buf, sizeof buf, "fan%04d", i);
    return buf;
}

std::string password(int i)
{
    char buf[16];
    snprintf(buf, sizeof buf, "fp%06d", i);
    return buf;
}

std::string padded(const std::string &s, size_t width)
{
    return s.size() >= width ? s : s + std::string(width - s.size(), ' ');
}

// The client's login line: SystemID, then the 0201 record.
std::string loginLine(int i)
{
    return std::string("02") + "0201" + "VQR     " + "101500" + "0000" + padded(userID(i), 8) +
           padded(password(i), 8) + kRoomFirm + "02100";
}

// One library client and its polling thread: takes every record as it
// comes, notes when each book change arrived.
class Client
{
  public:
    Client(int changes) : arrivals_(size_t(changes)) {}
    ~Client() { close(); }

    bool open(int i, const std::string &dir, int port, std::string &error)
    {
        if (!shell("mkdir -p '" + dir + "'")) {
            error = "cannot make " + dir;
            return false;
        }
        const std::string profile = std::string(KORZ_SOURCE_DIR) + "/data/ziravor.ini";
        int err = -99;
        h_ = msgCliFixConn(terminalID(i).c_str(), "korzMsgSvr", dir.c_str(), "127.0.0.1", port, 30,
                           profile.c_str(), &err);
        if (!h_) {
            error = terminalID(i) + " did not connect, error " + std::to_string(err);
            return false;
        }
        poller_ = std::thread([this] { poll(); });
        return true;
    }

    bool send(const std::string &msgName, const std::string &line)
    {
        std::lock_guard<std::mutex> g(sendMutex_);
        return h_ && msgCliSend(h_, msgName.c_str(), int(line.size()), line.data()) == 0;
    }

    void close()
    {
        stop_ = true;
        if (poller_.joinable())
            poller_.join();
        if (h_)
            msgCliFixDisconn(h_);
        h_ = nullptr;
    }

    bool loggedIn() const { return loggedIn_; }
    bool failed() const { return failed_; }
    int arrived() const { return arrived_; }
    Clock::time_point arrival(int k) const { return arrivals_[size_t(k)]; }
    std::string firstBook()
    {
        std::lock_guard<std::mutex> g(bookMutex_);
        return firstBook_;
    }

  private:
    void poll()
    {
        std::vector<char> buf(4096);
        const int fd = msgCliRecvFd(h_);
        while (!stop_) {
            const int n = msgCliRecv(h_, int(buf.size()), buf.data());
            if (n > 0) {
                take(std::string(buf.data(), size_t(n)));
                continue;
            }
            if (n < 0) {
                failed_ = true;
                return;
            }
            // Nothing waiting: sleep until the library has a record, at most
            // the client's pause.
            pollfd p{fd, POLLIN, 0};
            ::poll(&p, 1, 50);
        }
    }

    void take(const std::string &line)
    {
        const Clock::time_point now = Clock::now();
        if (line.size() < 24)
            return;
        if (line.compare(2, 4, "0202") == 0) {
            if (line.compare(20, 4, "0000") == 0)
                loggedIn_ = true;
            return;
        }
        if (line.compare(2, 4, kBookCode) != 0)
            return;
        const int k = arrived_;
        if (k < int(arrivals_.size()))
            arrivals_[size_t(k)] = now;
        if (k == 0) {
            std::lock_guard<std::mutex> g(bookMutex_);
            firstBook_ = line;
        }
        arrived_ = k + 1;
    }

    msgCliHdl *h_ = nullptr;
    std::thread poller_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> loggedIn_{false};
    std::atomic<bool> failed_{false};
    std::atomic<int> arrived_{0};
    std::vector<Clock::time_point> arrivals_;
    std::mutex sendMutex_, bookMutex_;
    std::string firstBook_;
};

struct Result {
    double perSecond = 0, p99Us = 0, medianUs = 0;
    long delivered = 0, due = 0;
};

// What the clients of one run received: deliveries a second, latencies, and
// how many of the deliveries due came.
Result measure(const std::vector<std::unique_ptr<Client>> &clients,
               const std::vector<Clock::time_point> &asked, int changes)
{
    Result r;
    std::vector<double> latencies;
    Clock::time_point last = asked.front();
    for (const auto &c : clients)
        for (int k = 0; k < std::min(changes, c->arrived()); ++k) {
            latencies.push_back(usBetween(asked[size_t(k)], c->arrival(k)));
            last = std::max(last, c->arrival(k));
        }
    r.delivered = long(latencies.size());
    r.due = long(clients.size()) * changes;
    if (latencies.empty())
        return r;
    std::sort(latencies.begin(), latencies.end());
    r.perSecond = double(latencies.size()) / (usBetween(asked.front(), last) / 1e6);
    r.p99Us = latencies[std::min(latencies.size() - 1, latencies.size() * 99 / 100)];
    r.medianUs = latencies[latencies.size() / 2];
    return r;
}

// Waits until every client has every change (or one failed).
bool allArrived(const std::vector<std::unique_ptr<Client>> &clients, int changes, int seconds)
{
    const Clock::time_point until = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < until) {
        bool done = true;
        for (const auto &c : clients) {
            if (c->failed())
                return false;
            done = done && c->arrived() >= changes;
        }
        if (done)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// Paces the changes: change k is due at start + k / rate and begun then, or
// as soon as the one before it is done when that is later. A change's
// latency counts from when it was due, so an engine that falls behind the
// rate shows it in its latencies.
template <typename Change>
bool paced(std::vector<Clock::time_point> &due, int changes, Change change)
{
    const Clock::time_point start = Clock::now();
    for (int k = 0; k < changes; ++k) {
        due[size_t(k)] = start + std::chrono::microseconds(1000000LL * k / kRate);
        std::this_thread::sleep_until(due[size_t(k)]);
        if (!change(k))
            return false;
    }
    return true;
}

// The sample data with kMaxTerminals more terminals and dealers of one firm.
bool roomData(const std::string &dir, std::string &error)
{
    if (!shell("cp -r '" + std::string(KORZ_SOURCE_DIR) + "/data' '" + dir +
               "/data' && mkdir -p '" + dir + "/data/gateway/files'")) {
        error = "cannot copy the sample data";
        return false;
    }
    std::ofstream terminals(dir + "/data/gateway/terminals.csv", std::ios::app);
    std::ofstream users(dir + "/data/gateway/users.csv", std::ios::app);
    for (int i = 0; i < kMaxTerminals; ++i) {
        std::string t = terminalID(i);
        terminals << t << "," << t.substr(0, 7) << "3\r\n";
        char number[8];
        snprintf(number, sizeof number, "%05d", 50000 + i);
        users << userID(i) << "," << password(i) << "," << kRoomFirm << ",N,N,15,bench," << number
              << ",a dealer of the bench's room\r\n";
    }
    if (!terminals || !users) {
        error = "cannot write the room's terminals and users";
        return false;
    }
    return true;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated"

class Quiet : public FIX::Application
{
  public:
    void onCreate(const FIX::SessionID &) override {}
    void onLogon(const FIX::SessionID &) override {}
    void onLogout(const FIX::SessionID &) override {}
    void toAdmin(FIX::Message &, const FIX::SessionID &) override {}
    void toApp(FIX::Message &, const FIX::SessionID &) throw(FIX::DoNotSend) override {}
    void fromAdmin(const FIX::Message &,
                   const FIX::SessionID &) throw(FIX::FieldNotFound, FIX::IncorrectDataFormat,
                                                 FIX::IncorrectTagValue, FIX::RejectLogon) override
    {
    }
    void fromApp(const FIX::Message &,
                 const FIX::SessionID &) throw(FIX::FieldNotFound, FIX::IncorrectDataFormat,
                                               FIX::IncorrectTagValue,
                                               FIX::UnsupportedMessageType) override
    {
    }
};

#pragma GCC diagnostic pop

// A message whose body keeps the order of its fields (the library reads
// repeating groups by it).
class OrderedMessage : public FIX::Message
{
  public:
    void append(int tag, const std::string &value) { appendField(FIX::StringField(tag, value)); }
};

// What korzgw answered of a room's flood of requests.
struct Inbound {
    double perSecond = 0;
    long answered = 0, due = 0;
};

struct Figures {
    std::map<int, Result> korzgw, quickfix;
    std::map<int, Inbound> inbound;
    // Why a case has no figures, by N: the summary says so and goes on.
    std::map<int, std::string> korzgwFailed, quickfixFailed, inboundFailed;
} g_fig;

// A case that cannot go on: its reason for the summary, and the benchmark's
// error.
void fail(benchmark::State &state, std::map<int, std::string> &failed, int n,
          const std::string &why)
{
    failed[n] = why;
    state.SkipWithError(why.c_str());
}

std::string g_book;   // a broadcast record as a client received it
std::string g_root;   // the servers' folder
std::string g_data;   // korzgw's data with the room
std::string g_client; // the clients' folder

bool prepare(std::string &error)
{
    static bool done = false, ok = false;
    static std::string why;
    if (!done) {
        done = true;
        raiseFileLimit();
        g_root = makeTempDir(tempRoot(), "korz-bench-fanout");
        g_client = makeTempDir(clientRoot(), "korz-bench-fanout-clients");
        if (g_root.empty() || g_client.empty())
            why = "no temporary folder";
        else
            ok = roomData(g_root, why);
        g_data = g_root + "/data";
    }
    error = why;
    return ok;
}

// A record line as korzgw's own conversion makes it a FIX message: its
// type and body fields.
bool asFix(const std::string &line, std::string &msgType, std::vector<korzgw::FixField> &fields,
           std::string &error)
{
    static std::unique_ptr<korzgw::RecordConverter> converter;
    if (!converter) {
        korzgw::RecordLayouts layouts;
        const std::string data = std::string(KORZ_SOURCE_DIR) + "/data";
        if (!layouts.loadFile(data + "/ziravor.ini", error) ||
            !layouts.loadSecretTags(data + "/layouts/tags.csv", error) ||
            !layouts.loadFields(data + "/layouts", error))
            return false;
        converter.reset(new korzgw::RecordConverter(layouts));
    }
    fields.clear();
    return converter->toFix(line, msgType, fields, error);
}

// The body of a FIX message of those fields, as RawTerminal sends it.
std::string bodyOf(const std::vector<korzgw::FixField> &fields)
{
    std::string body;
    for (const korzgw::FixField &f : fields)
        body += std::to_string(f.tag) + "=" + f.value + "\x01";
    return body;
}

bool connectAll(std::vector<std::unique_ptr<Client>> &clients, int n, const std::string &dir,
                int port, std::string &error)
{
    for (int i = 0; i < n; ++i) {
        clients.emplace_back(new Client(kChanges));
        if (!clients.back()->open(i, dir + "/" + terminalID(i), port, error))
            return false;
    }
    return true;
}

// The QuickFIX/C++ acceptor in a process of its own, as korzgw runs in its
// own: QuickFIX watches its sockets with select(), which takes no descriptor
// above 1023, and a room's clients in this process need more than that. Its
// stores' files are opened above the numbers its sockets will get.
class AcceptorProcess
{
  public:
    ~AcceptorProcess() { stop(); }

    // False with the child's reason when it did not start; unbound is then
    // true when its port was taken meanwhile (another may be tried).
    bool start(const std::string &dir, int port, int n, OrderedMessage &message, std::string &error,
               bool &unbound)
    {
        unbound = false;
        int up[2], down[2];
        if (pipe(up) != 0 || pipe(down) != 0) {
            error = "no pipe to the acceptor";
            return false;
        }
        pid_ = fork();
        if (pid_ < 0) {
            error = "the acceptor's process did not start";
            return false;
        }
        if (pid_ == 0) {
            ::close(up[0]);
            ::close(down[1]);
            _exit(serve(dir, port, n, message, down[0], up[1]));
        }
        ::close(up[1]);
        ::close(down[0]);
        from_ = up[0];
        to_ = down[1];
        char ready = 0;
        if (::read(from_, &ready, 1) == 1 && ready == 'R')
            return true;
        // 'B' and its reason: the acceptor could not bind its port.
        unbound = ready == 'B';
        char text[512];
        const ssize_t got = unbound ? ::read(from_, text, sizeof text - 1) : 0;
        error = got > 0 ? std::string(text, size_t(got)) : "the acceptor ended before it was ready";
        // It has ended or is ending: nothing is written to it any more.
        int status = 0;
        waitpid(pid_, &status, 0);
        ::close(from_);
        ::close(to_);
        pid_ = -1;
        return false;
    }

    // Sends the changes, paced; the moment each was begun.
    bool sendAll(std::vector<Clock::time_point> &asked)
    {
        std::vector<int64_t> ns(static_cast<size_t>(kChanges));
        const char go = 'G';
        if (::write(to_, &go, 1) != 1)
            return false;
        char *p = reinterpret_cast<char *>(ns.data());
        size_t left = ns.size() * sizeof(int64_t);
        while (left > 0) {
            const ssize_t got = ::read(from_, p, left);
            if (got <= 0)
                return false;
            p += got;
            left -= size_t(got);
        }
        for (int64_t t : ns)
            asked.push_back(Clock::time_point(std::chrono::nanoseconds(t)));
        return ns.back() != 0;
    }

    void stop()
    {
        if (pid_ <= 0)
            return;
        const char quit = 'Q';
        if (::write(to_, &quit, 1) != 1)
            kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        ::close(from_);
        ::close(to_);
        pid_ = -1;
    }

  private:
    static int serve(const std::string &dir, int port, int n, OrderedMessage &message, int in,
                     int out)
    {
        std::vector<int> placeholders;
        for (int i = 0; i < n + 16; ++i)
            placeholders.push_back(::open("/dev/null", O_RDONLY));
        std::stringstream acc;
        acc << "[DEFAULT]\nConnectionType=acceptor\nSocketAcceptPort=" << port
            << "\nSocketReuseAddress=Y\nSocketNodelay=Y\nStartTime=00:00:00\nEndTime=00:00:00\n"
            << "UseLocalTime=Y\n"
            << "UseDataDictionary=N\nCheckLatency=N\nTimestampPrecision=0\nFileStorePath=" << dir
            << "/store\n";
        std::vector<FIX::SessionID> ids;
        for (int i = 0; i < n; ++i) {
            acc << "[SESSION]\nBeginString=FIX.4.3\nSenderCompID=korzMsgSvr\nTargetCompID="
                << terminalID(i) << "\n";
            ids.push_back(FIX::SessionID("FIX.4.3", "korzMsgSvr", terminalID(i)));
        }
        Quiet app;
        FIX::SessionSettings settings(acc);
        FIX::FileStoreFactory store(settings);
        FIX::ThreadedSocketAcceptor acceptor(app, store, settings);
        try {
            acceptor.start();
        } catch (const std::exception &e) {
            // The port was free when it was picked; another process took it.
            const std::string why = std::string("B") + e.what();
            return ::write(out, why.data(), why.size()) > 0 ? 2 : 1;
        }
        for (int fd : placeholders)
            ::close(fd);
        char c = 'R';
        if (::write(out, &c, 1) != 1 || ::read(in, &c, 1) != 1 || c != 'G')
            return 1;
        std::vector<Clock::time_point> asked(static_cast<size_t>(kChanges));
        const bool sent = paced(asked, kChanges, [&](int) {
            for (const FIX::SessionID &id : ids)
                if (!FIX::Session::sendToTarget(message, id))
                    return false;
            return true;
        });
        std::vector<int64_t> ns;
        for (const Clock::time_point &t : asked)
            ns.push_back(
                sent ? std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch())
                           .count()
                     : 0);
        if (::write(out, ns.data(), ns.size() * sizeof(int64_t)) < 0)
            return 1;
        // Until the clients are gone.
        if (::read(in, &c, 1) < 0)
            return 1;
        acceptor.stop();
        return 0;
    }

    pid_t pid_ = -1;
    int from_ = -1, to_ = -1;
};

void KorzgwFanout(benchmark::State &state)
{
    const int n = int(state.range(0));
    std::string error;
    if (!prepare(error)) {
        fail(state, g_fig.korzgwFailed, n, error);
        return;
    }
    for (auto _ : state) {
        const std::string run = g_root + "/korzgw-" + std::to_string(n);
        korztest::GatewayProcess gw;
        if (!gw.start({"--data", g_data, "--store", run + "/store", "--log", run + ".log"})) {
            fail(state, g_fig.korzgwFailed, n, "korzgw did not start: " + gw.error());
            return;
        }
        std::vector<std::unique_ptr<Client>> clients;
        if (!connectAll(clients, n, g_client + "/korzgw-" + std::to_string(n), gw.port(), error)) {
            fail(state, g_fig.korzgwFailed, n, error);
            return;
        }
        for (int i = 0; i < n; ++i)
            if (!clients[size_t(i)]->send("L01", loginLine(i))) {
                fail(state, g_fig.korzgwFailed, n, "a login was not sent");
                return;
            }
        const Clock::time_point until = Clock::now() + std::chrono::seconds(60);
        auto allIn = [&] {
            for (const auto &c : clients)
                if (!c->loggedIn())
                    return false;
            return true;
        };
        while (!allIn() && Clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!allIn()) {
            fail(state, g_fig.korzgwFailed, n, "not every dealer of the room logged in");
            return;
        }
        // What the logins still bring settles first.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        std::vector<Clock::time_point> asked(static_cast<size_t>(kChanges));
        const std::string flood = std::string("fra-flood 1 ") + kQuoteFirm + " 01";
        std::string answer;
        if (!paced(asked, kChanges, [&](int) {
                answer = gw.command(flood);
                return answer.compare(0, 2, "OK") == 0;
            })) {
            fail(state, g_fig.korzgwFailed, n, "fra-flood: " + answer);
            return;
        }
        // What did not come shows in the summary's check.
        allArrived(clients, kChanges, 120);
        const Result r = measure(clients, asked, kChanges);
        g_fig.korzgw[n] = r;
        if (g_book.empty())
            g_book = clients.front()->firstBook();
        state.counters["deliveries_per_s"] = r.perSecond;
        state.counters["p99_us"] = r.p99Us;
        for (auto &c : clients)
            c->close();
        gw.stop();
    }
}

void QuickFixFanout(benchmark::State &state)
{
    const int n = int(state.range(0));
    std::string error;
    if (!prepare(error)) {
        fail(state, g_fig.quickfixFailed, n, error);
        return;
    }
    if (g_book.empty()) {
        fail(state, g_fig.quickfixFailed, n,
             "no broadcast of korzgw to send (its run comes first)");
        return;
    }
    // The same message, converted once with korzgw's own conversion.
    std::string msgType;
    std::vector<korzgw::FixField> fields;
    if (!asFix(g_book, msgType, fields, error)) {
        fail(state, g_fig.quickfixFailed, n, "cannot convert the broadcast: " + error);
        return;
    }
    OrderedMessage message;
    message.getHeader().setField(FIX::MsgType(msgType));
    for (const korzgw::FixField &f : fields)
        message.append(f.tag, f.value);

    for (auto _ : state) {
        const std::string run = g_root + "/quickfix-" + std::to_string(n);
        // A free port may be taken by another process before the acceptor
        // binds it: it says so, and another port is tried.
        int acceptPort = 0;
        AcceptorProcess acceptor;
        const auto start = [&](int port) {
            bool unbound = false;
            std::string why;
            if (acceptor.start(run, port, n, message, why, unbound))
                return;
            if (unbound)
                fprintf(stderr, "the QuickFIX acceptor could not bind port %d (%s)\n", port,
                        why.c_str());
            throw std::runtime_error(why);
        };
        if (!startOnAFreePort(start, acceptPort, error)) {
            fail(state, g_fig.quickfixFailed, n, "the QuickFIX acceptor did not start: " + error);
            return;
        }
        std::vector<std::unique_ptr<Client>> clients;
        if (!connectAll(clients, n, g_client + "/quickfix-" + std::to_string(n), acceptPort,
                        error)) {
            fail(state, g_fig.quickfixFailed, n, error);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        std::vector<Clock::time_point> asked;
        if (!acceptor.sendAll(asked)) {
            fail(state, g_fig.quickfixFailed, n, "QuickFIX did not send");
            return;
        }
        allArrived(clients, kChanges, 120);
        const Result r = measure(clients, asked, kChanges);
        g_fig.quickfix[n] = r;
        state.counters["deliveries_per_s"] = r.perSecond;
        state.counters["p99_us"] = r.p99Us;
        for (auto &c : clients)
            c->close();
    }
}

// The terminals' turns until done() or the time is up; false when korzgw
// closed one of them.
template <typename Done>
bool drive(std::vector<std::unique_ptr<korzbench::RawTerminal>> &terminals, int seconds, Done done)
{
    const Clock::time_point until = Clock::now() + std::chrono::seconds(seconds);
    std::vector<pollfd> fds(terminals.size());
    while (!done() && Clock::now() < until) {
        for (size_t i = 0; i < terminals.size(); ++i)
            fds[i] = {terminals[i]->fd(), terminals[i]->events(), 0};
        if (::poll(fds.data(), fds.size(), 100) <= 0)
            continue;
        for (size_t i = 0; i < terminals.size(); ++i)
            if (fds[i].revents && !terminals[i]->turn())
                return false;
    }
    return done();
}

void KorzgwInboundFlood(benchmark::State &state)
{
    const int n = int(state.range(0));
    std::string error;
    if (!prepare(error)) {
        fail(state, g_fig.inboundFailed, n, error);
        return;
    }
    // The FRA desk's all-quotes query, as its quote window sends it.
    std::string queryType;
    std::vector<korzgw::FixField> fields;
    const std::string queryLine =
        std::string("02") + "0511" + "00000001" + "101500" + "0000" + "000000";
    if (!asFix(queryLine, queryType, fields, error)) {
        fail(state, g_fig.inboundFailed, n, "cannot convert the query: " + error);
        return;
    }
    const std::string query = bodyOf(fields);
    for (auto _ : state) {
        const std::string run = g_root + "/inbound-" + std::to_string(n);
        korztest::GatewayProcess gw;
        if (!gw.start({"--data", g_data, "--store", run + "/store", "--log", run + ".log"})) {
            fail(state, g_fig.inboundFailed, n, "korzgw did not start: " + gw.error());
            return;
        }
        // One logon after the other: an address may have only a few
        // connections that have not logged on.
        std::vector<std::unique_ptr<korzbench::RawTerminal>> terminals;
        std::string loginType;
        for (int i = 0; i < n; ++i) {
            terminals.emplace_back(new korzbench::RawTerminal(terminalID(i)));
            korzbench::RawTerminal &t = *terminals.back();
            if (!t.connect(gw.port()) || !asFix(loginLine(i), loginType, fields, error)) {
                fail(state, g_fig.inboundFailed, n,
                     "terminal " + terminalID(i) + " not ready " + error);
                return;
            }
            t.logon();
            if (!drive(terminals, 60, [&t] { return t.received("A") > 0; })) {
                fail(state, g_fig.inboundFailed, n, "terminal " + terminalID(i) + " not logged on");
                return;
            }
            t.send(loginType, bodyOf(fields));
        }
        // Logged in: the login's answer 0000, then the one with the user's rights.
        const std::string loginReply = "UL02";
        if (!drive(terminals, 60, [&] {
                for (const auto &t : terminals)
                    if (t->received(loginReply) < 2)
                        return false;
                return true;
            })) {
            fail(state, g_fig.inboundFailed, n, "not every dealer of the room logged in");
            return;
        }
        const std::string answerType = "UC12";
        for (auto &t : terminals)
            for (int k = 0; k < kRequests; ++k)
                t->send(queryType, query);
        const Clock::time_point start = Clock::now();
        Clock::time_point last = start;
        long answered = 0;
        drive(terminals, 120, [&] {
            long now = 0;
            for (const auto &t : terminals)
                now += t->received(answerType);
            if (now > answered)
                last = Clock::now();
            answered = now;
            return answered >= long(n) * kRequests;
        });
        Inbound r;
        r.answered = answered;
        r.due = long(n) * kRequests;
        r.perSecond = answered / std::max(1e-9, usBetween(start, last) / 1e6);
        g_fig.inbound[n] = r;
        state.counters["requests_per_s"] = r.perSecond;
        gw.stop();
    }
}

void cleanUp()
{
    if (getenv("KORZ_BENCH_KEEP")) {
        fprintf(stderr, "kept %s and %s\n", g_root.c_str(), g_client.c_str());
        return;
    }
    for (const std::string &d : {g_root, g_client})
        if (!d.empty() && !shell("rm -rf '" + d + "'"))
            fprintf(stderr, "%s left behind\n", d.c_str());
}

} // namespace

// The engines in turn for each N, so that both meet the same moments of the
// machine; a smoke run's rooms are the two smallest.
const bool g_rooms = [] {
    for (int n : {1, 10, 100, 300}) {
        if (korzbench::smokeRun() && n > 10)
            continue;
        benchmark::RegisterBenchmark("KorzgwFanout", KorzgwFanout)
            ->Arg(n)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("QuickFixFanout", QuickFixFanout)
            ->Arg(n)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
    for (int n : {1, 10})
        benchmark::RegisterBenchmark("KorzgwInboundFlood", KorzgwInboundFlood)
            ->Arg(n)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    return true;
}();

int main(int argc, char **argv)
{
    // The library opens no session near local midnight, and korzgw's and
    // QuickFIX's session days (UseLocalTime) end there: all run in the noon
    // zone, the acceptor's process too.
    korztest::NoonTimeZone noon;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return korzbench::verdictStatus();
    // A case that failed names its reason below: the summary is printed
    // whatever was measured.
    korzbench::runBenchmarks();
    const Figures &f = g_fig;
    printf("\nfan-out of %d changes at %d/s; servers' stores (korzgw's log too) in %s, the "
           "clients' folders in %s;\nQuickFIX's acceptor on a file store without a message log\n",
           kChanges, kRate, tempRoot().c_str(), clientRoot().c_str());
    std::set<int> rooms;
    for (const auto *m : {&f.korzgw, &f.quickfix})
        for (const auto &r : *m)
            rooms.insert(r.first);
    for (const auto *m : {&f.korzgwFailed, &f.quickfixFailed})
        for (const auto &r : *m)
            rooms.insert(r.first);
    // A failed case names its reason; the others' figures stand.
    auto engine = [](const char *name, const std::map<int, Result> &figures,
                     const std::map<int, std::string> &failed, int n) {
        const auto r = figures.find(n);
        if (r != figures.end()) {
            const Result &x = r->second;
            printf("%s %.0f deliveries/s, p99 %.0f us (median %.0f us), %ld of %ld delivered "
                   "(check: %s)",
                   name, x.perSecond, x.p99Us, x.medianUs, x.delivered, x.due,
                   korzbench::check(x.due > 0 && x.delivered == x.due));
            return;
        }
        const auto why = failed.find(n);
        printf("%s failed (%s)", name,
               why != failed.end() ? why->second.c_str() : "not run: --benchmark_filter");
    };
    for (const int n : rooms) {
        printf("N=%3d: ", n);
        engine("korzgw", f.korzgw, f.korzgwFailed, n);
        printf("; ");
        engine("QuickFIX", f.quickfix, f.quickfixFailed, n);
        const auto k = f.korzgw.find(n);
        const auto q = f.quickfix.find(n);
        const bool both = k != f.korzgw.end() && q != f.quickfix.end();
        const double rate = both ? k->second.perSecond / q->second.perSecond : 0;
        const double p99 = both ? k->second.p99Us / q->second.p99Us : 0;
        if (both)
            printf("; ratios %.2fx, %.2fx", rate, p99);
        printf("\n");
        if (n != 100 && n != 300)
            continue;
        if (both)
            printf("  N=%d goal deliveries/s >= 0.5x QuickFIX's: %s; goal p99 <= 3x QuickFIX's: "
                   "%s\n",
                   n, korzbench::goal(rate >= 0.5), korzbench::goal(p99 <= 3));
        else
            printf("  N=%d goals deliveries/s >= 0.5x and p99 <= 3x QuickFIX's: not measured, "
                   "%s\n",
                   n, korzbench::goal(false));
    }
    printf("\ninbound flood of %d FRA all-quotes queries a terminal, each as fast as its socket "
           "takes it:\n",
           kRequests);
    std::set<int> floods;
    for (const auto &r : f.inbound)
        floods.insert(r.first);
    for (const auto &r : f.inboundFailed)
        floods.insert(r.first);
    for (const int n : floods) {
        const auto r = f.inbound.find(n);
        if (r == f.inbound.end()) {
            const auto why = f.inboundFailed.find(n);
            printf("N=%3d: failed (%s)\n", n,
                   why != f.inboundFailed.end() ? why->second.c_str() : "");
            continue;
        }
        const Inbound &x = r->second;
        printf("N=%3d: %.0f requests/s answered (goal %d: %.2fx, %s), %ld of %ld answered "
               "(check: %s)\n",
               n, x.perSecond, kInboundGoal, x.perSecond / kInboundGoal,
               korzbench::goal(x.perSecond >= kInboundGoal), x.answered, x.due,
               korzbench::check(x.due > 0 && x.answered == x.due));
    }
    cleanUp();
    return korzbench::verdictStatus();
}
