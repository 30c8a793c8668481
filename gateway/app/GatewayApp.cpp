#include "app/GatewayApp.h"

#include "control/ControlChannel.h"
#include "control/ControlCommands.h"
#include "exchange/ExchangeAssembly.h"
#include "exchange/UserAdmin.h"
#include "stores/GatewayIo.h"
#include "stores/GatewayLog.h"
#include "stores/StoreLock.h"
#include "transport/FileAccess.h"
#include "transport/FileServer.h"
#include "transport/FixMessageServer.h"
#include "transport/GatewayLimits.h"
#include "transport/Listener.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korzgw
{

namespace
{

int stopPipe[2] = {-1, -1};
// Seen by the loop at its next pass (at most 200 ms on) when the pipe's
// write that wakes it at once fails.
volatile sig_atomic_t stopSignalled = 0;

void onStopSignal(int)
{
    stopSignalled = 1;
    const int saved = errno;
    char c = 's';
    ssize_t n = ::write(stopPipe[1], &c, 1);
    (void)n;
    errno = saved;
}

// The start ends: the reason on standard error and in the log; exit code 1.
int startFails(GatewayLog &log, const std::string &why)
{
    std::cerr << "korzgw: " << why << std::endl;
    log.write("cannot start: " + why);
    return 1;
}

// As many descriptors as the system lets korzgw have: the soft limit is
// often a small part of the hard one, and every peer takes one.
void raiseDescriptorLimit()
{
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_cur >= files.rlim_max)
        return;
    files.rlim_cur = files.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &files);
}

// The soft limit of descriptors, for the log.
std::string descriptorLimit()
{
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) != 0)
        return "?";
    return files.rlim_cur == RLIM_INFINITY ? "unlimited" : std::to_string(files.rlim_cur);
}

} // namespace

int GatewayApp::run(const GatewayOptions &options)
{
    // A write past `ulimit -f` fails (EFBIG) and stops korzgw as a full disk
    // does, with its log line, instead of killing it without one.
    ::signal(SIGXFSZ, SIG_IGN);
    // What korzgw makes is its own alone, QuickFIX's session files too: the
    // kept users hold passwords, the session files what was sent to them.
    ::umask(077);
    raiseDescriptorLimit();
    GatewayLog log;
    std::string error;
    if (!log.open(options.logFile, error)) {
        std::cerr << "korzgw: " << error << std::endl;
        return 1;
    }
    // Whatever a library throws while korzgw starts ends the start as any
    // other reason does; once it runs, as before.
    bool started = false;
    try {
        return serve(options, log, started);
    } catch (const std::exception &e) {
        if (started)
            throw;
        return startFails(log, std::string("an error from a library: ") + e.what());
    }
}

int GatewayApp::serve(const GatewayOptions &options, GatewayLog &log, bool &started)
{
    std::string error;
    const auto cannotStart = [&log](const std::string &why) { return startFails(log, why); };
    const auto logLine = [&log](const std::string &line) { log.write(line); };
    // Before anything is written: a test may aim at any write of the run.
    if (!options.faultControl.empty() && !enableFaultControl(options.faultControl, error))
        return cannotStart(error);

    // The ports first: a start that cannot listen changes nothing in the
    // store (another korzgw on them, whatever its store). The control port
    // takes no password and can stop korzgw and deal for any firm: it is
    // for this machine alone, whatever address the others listen on.
    Listener messagePort, filePort, controlPort;
    if (!messagePort.listen(options.host, options.port, error) ||
        !filePort.listen(options.host, options.filePort, error) ||
        (options.controlPort >= 0 &&
         !controlPort.listen(ControlChannel::kAddress, options.controlPort, error)))
        return cannotStart(error);

    // Before anything in the store is read or written.
    StoreLock storeLock;
    if (!options.storeDir.empty() && !storeLock.take(options.storeDir, error))
        return cannotStart(error);

    ExchangeOptions exchangeOptions;
    exchangeOptions.dataDir = options.dataDir;
    exchangeOptions.profile = options.profile;
    exchangeOptions.storeDir = options.storeDir;
    exchangeOptions.log = logLine;
    exchangeOptions.scripted = options.scripted;
    exchangeOptions.setAsideUnreadDay = options.setAsideUnreadDay;
    ExchangeAssembly exchange(exchangeOptions);
    if (!exchange.build(error))
        return cannotStart(error);
    // The start is accepted: the store is korzgw's now.
    storeLock.nameHolder();
    ExchangeLogic &logic = exchange.logic();

    FixMessageServer server(logic, exchange.converter(), log);
    ControlCommands commands(
        logic, [&server](const std::vector<Envelope> &out) { return server.deliver(out); });
    const GatewayLimits limits;
    ControlChannel control(commands, logLine, STDIN_FILENO, limits);
    FileServer files(
        exchange.catalog(),
        [&logic, &server](const std::string &fileSender, const std::string &peer) {
            return fileAccess(
                logic,
                [&server](const std::string &terminal, std::string &from) {
                    return server.loggedOnFrom(terminal, from);
                },
                fileSender, peer);
        },
        logLine, limits, monotonicMs,
        [&server](const std::string &peer) {
            FileServer::PeerSessions sessions;
            sessions.loggedOn = server.sessionsFrom(peer);
            sessions.lastLogin = server.lastLoginFrom(peer);
            return sessions;
        });
    commands.setFileServer(files);
    commands.setMessageServer(server);
    commands.setUserAdmin(exchange.users());
    for (ControlVerbs *verbs : exchange.verbs())
        commands.addVerbs(*verbs);
    // Every port korzgw serves, as "buffered" names them.
    commands.addPort("message", [&server] { return server.buffered(); });
    commands.addPort("file", [&files] { return files.buffered(); });
    commands.addPort("control", [&control] { return control.buffered(); });

    MessageServerSettings settings;
    settings.host = options.host;
    settings.port = options.port;
    settings.storeDir = options.storeDir;
    settings.bound = &messagePort;
    settings.limits = limits;
    settings.holdMessages = true;
    files.holdAnswers();
    if (!server.start(settings, error))
        return cannotStart(error);
    files.start(filePort);
    if (options.controlPort >= 0)
        control.listen(controlPort);

    if (::pipe2(stopPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        std::cerr << "korzgw: pipe: " << std::strerror(errno) << std::endl;
        return 1;
    }
    struct sigaction sa {
    };
    sa.sa_handler = onStopSignal;
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGINT, &sa, nullptr);
    ::sigaction(SIGTERM, &sa, nullptr);
    ::signal(SIGPIPE, SIG_IGN);

    std::string ready = "korzgw ready port=" + std::to_string(server.port()) +
                        " file-port=" + std::to_string(files.port());
    if (options.controlPort >= 0)
        ready += " control-port=" + std::to_string(control.port());
    log.write(ready + " terminals=" + std::to_string(logic.data().terminals().size()) +
              " profile=" + options.profilePath() + " descriptors=" + descriptorLimit());
    std::cout << ready << std::endl;
    started = true;

    DayStore &day = logic.dayStore();
    // The end of a pass: its changes on disk (one write, one sync) before
    // anything it made leaves korzgw, so that nothing told is lost to a kill.
    // A pass that cannot be kept is not told: korzgw stops at once, as a kill
    // would stop it, and a restart goes on from what is on disk.
    const auto endPass = [&] {
        std::string failure;
        if (!day.flush())
            failure = "the day store could not be written (" + day.why() + ")";
        else if (!tornStore(options.storeDir).empty())
            failure = "what its store holds is not known (" + tornStore(options.storeDir) + ")";
        else
            server.sendHeld(failure);
        if (!failure.empty()) {
            const std::string line = "korzgw stops: " + failure +
                                     "; nothing of the pass left korzgw; a restart goes on from "
                                     "what is on disk";
            log.write(line);
            // The log may lie on the disk that failed.
            if (!options.logFile.empty())
                std::cerr << line << std::endl;
            // Nothing more may leave or be written: no Logout, no answer,
            // no stream flushed at exit.
            ::_exit(3);
        }
        files.sendHeld();
        control.sendHeld();
    };
    bool stopping = false;
    int64_t nextSecond = monotonicMs() + 1000;
    while (!stopping && !stopSignalled && !commands.stopRequested()) {
        std::vector<pollfd> fds;
        fds.push_back({stopPipe[0], POLLIN, 0});
        server.collectPollFds(fds);
        files.collectPollFds(fds);
        control.collect(fds);
        // Sending what waited made more (a session that closed): another pass at once.
        const bool more = day.pending() || server.holdsMessages() || files.holdsAnswers() ||
                          control.holdsAnswers() || control.ready();
        int n = ::poll(fds.data(), fds.size(), more ? 0 : 200);
        if (n < 0 && errno != EINTR)
            break;
        if (n > 0) {
            if (fds[0].revents)
                stopping = true;
            server.handleReady(fds);
            files.handleReady(fds);
            control.handle(fds);
        }
        server.tick();
        files.tick();
        control.tick();
        // The inquiries' scripted answers and quote expiries, once a second.
        if (monotonicMs() >= nextSecond) {
            nextSecond = monotonicMs() + 1000;
            std::vector<Envelope> out;
            exchange.tick(out);
            if (!out.empty())
                server.deliver(out);
        }
        endPass();
    }
    // The day as it stands; the sessions that end now take nothing from it.
    endPass();
    day.hold();
    log.write("korzgw stopping");
    files.stop();
    server.stop();
    log.write("korzgw stopped");
    ::close(stopPipe[0]);
    ::close(stopPipe[1]);
    return 0;
}

} // namespace korzgw
