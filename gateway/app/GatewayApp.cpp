#include "app/GatewayApp.h"

#include "exchange/AdminQueries.h"
#include "exchange/FileFlows.h"
#include "transport/FileAccess.h"
#include "transport/FileServer.h"

#include <sys/stat.h>

#include "control/ControlChannel.h"
#include "control/ControlCommands.h"
#include "exchange/ExchangeLogic.h"
#include "exchange/SuspendedLists.h"
#include "exchange/UploadNotices.h"
#include "exchange/UserAdmin.h"
#include "exchange/markets/FraControlVerbs.h"
#include "exchange/markets/FraInquiries.h"
#include "exchange/markets/FraInquiryAnswers.h"
#include "exchange/markets/FraMarket.h"
#include "stores/GatewayData.h"
#include "stores/GatewayIo.h"
#include "stores/GatewayLog.h"
#include "stores/RecordConverter.h"
#include "transport/FixMessageServer.h"
#include "transport/Listener.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <map>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korzgw
{

namespace
{

int stopPipe[2] = {-1, -1};

void onStopSignal(int)
{
    char c = 's';
    ssize_t n = ::write(stopPipe[1], &c, 1);
    (void)n;
}

} // namespace

namespace
{
// The FRA market board: the day before's figures from the sample market.
bool installMarketBoard(FraMarket &fra, FileCatalog &catalog, const std::string &sampleDir,
                        std::string &error)
{
    std::string previous;
    if (!readFileBytes(sampleDir + "/market.csv", previous, error) ||
        !fra.board().loadPrevious(previous, error))
        return false;
    fra.board().install(catalog);
    return true;
}
} // namespace

int GatewayApp::run(const GatewayOptions &options)
{
    GatewayLog log;
    std::string error;
    if (!log.open(options.logFile, error)) {
        std::cerr << "korzgw: " << error << std::endl;
        return 1;
    }
    GatewayData data;
    RecordLayouts layouts;
    // Without its password tags korzgw would log passwords: it does not start.
    if (!data.load(options.sampleDataDir(), error) ||
        !layouts.loadFile(options.profilePath(), error) ||
        !layouts.loadSecretTags(options.layoutTagsPath(), error)) {
        std::cerr << "korzgw: " << error << std::endl;
        log.write("cannot start: " + error);
        return 1;
    }
    BaseArchive base;
    MarketBook book;
    if (!base.build(options.sampleDataDir(), error) || !book.load(options.sampleDataDir(), error)) {
        std::cerr << "korzgw: " << error << std::endl;
        log.write("cannot start: " + error);
        return 1;
    }
    RecordConverter converter(layouts);
    ExchangeLogic logic(data);
    // The user table korzgw keeps across starts, with its day; before the
    // day's deals, which count against the users' quotas.
    for (size_t at = 1; at != std::string::npos; at = options.storeDir.find('/', at + 1))
        ::mkdir(options.storeDir.substr(0, at).c_str(), 0700);
    ::mkdir(options.storeDir.c_str(), 0700);
    UserAdmin users(logic, options.storeDir + "/users.csv",
                    [&log](const std::string &line) { log.write(line); });
    if (!users.start(error)) {
        std::cerr << "korzgw: " << error << std::endl;
        log.write("cannot start: " + error);
        return 1;
    }
    // The FRA books start from the sample market's quotes (the day before's
    // closes are the board's, market.csv).
    FraMarket fra(logic);
    if (!fra.load(book.quoteFile("FRA"), std::string(), error)) {
        std::cerr << "korzgw: " << error << std::endl;
        log.write("cannot start: " + error);
        return 1;
    }
    // The day's deals of each party, from the sample market's on.
    DealFile deals(logic);
    if (!deals.load(options.sampleDataDir(), error)) {
        std::cerr << "korzgw: " << error << std::endl;
        log.write("cannot start: " + error);
        return 1;
    }
    fra.useDeals(deals);
    fra.install();
    fra.setLog([&log](const std::string &line) { log.write(line); });
    FraInquiries inquiries(logic, fra);
    inquiries.install();
    inquiries.setLog([&log](const std::string &line) { log.write(line); });
    FraInquiryAnswers answers(logic, inquiries);
    answers.install();
    answers.setLog([&log](const std::string &line) { log.write(line); });
    if (!options.fraAutoFirm.empty())
        inquiries.setScripted(options.fraAutoFirm, options.fraAutoDelay, 16500, 17000);
    FixMessageServer server(logic, converter, log);
    ControlCommands commands(
        logic, [&server](const std::vector<Envelope> &out) { return server.deliver(out); });
    ControlChannel control(commands, [&log](const std::string &line) { log.write(line); });
    FileCatalog catalog(options.sampleDataDir() + "/files", options.storeDir + "/profiles");
    FileFlows flows(logic, catalog, book, base);
    flows.setQuoteFile("FRA", [&fra](const std::string &user) { return fra.quoteFile(user); });
    flows.install();
    if (!installMarketBoard(fra, catalog, options.sampleDataDir(), error)) {
        std::cerr << "korzgw: " << error << std::endl;
        log.write("cannot start: " + error);
        return 1;
    }
    users.install(catalog);
    deals.install(catalog);
    AdminQueries admin(logic, catalog, flows);
    if (!admin.load(options.sampleDataDir(), error)) {
        std::cerr << "korzgw: " << error << std::endl;
        log.write("cannot start: " + error);
        return 1;
    }
    admin.install();
    // The firms' suspended counterparty lists, kept across starts.
    UploadNotices notices(logic, catalog);
    SuspendedLists suspended(logic.data(), options.storeDir + "/suspended.csv",
                             [&log](const std::string &line) { log.write(line); });
    if (!suspended.load(options.sampleDataDir() + "/suspended.csv", error)) {
        std::cerr << "korzgw: " << error << std::endl;
        log.write("cannot start: " + error);
        return 1;
    }
    suspended.install(catalog, notices);
    notices.install();
    const GatewayLimits limits;
    FileServer files(
        catalog,
        [&logic, &server](const std::string &fileSender, const std::string &peer) {
            return fileAccess(
                logic,
                [&server](const std::string &terminal, std::string &from) {
                    return server.loggedOnFrom(terminal, from);
                },
                fileSender, peer);
        },
        [&log](const std::string &line) { log.write(line); }, limits, monotonicMs,
        [&server](const std::string &peer) {
            FileServer::PeerSessions sessions;
            sessions.loggedOn = server.sessionsFrom(peer);
            sessions.lastLogin = server.lastLoginFrom(peer);
            return sessions;
        });
    commands.setFileServer(files);
    commands.setMessageServer(server);
    FraControlVerbs fraVerbs(logic);
    fraVerbs.setFraMarket(fra);
    fraVerbs.setFraInquiries(inquiries);
    commands.addVerbs(fraVerbs);
    commands.setUserAdmin(users);
    // The day so far, when korzgw ran before today: its deals, the numbers
    // the users have used and the open inquiries.
    logic.dayStore().open(options.storeDir + "/day.store", logic.today(),
                          [&log](const std::string &line) { log.write(line); });

    MessageServerSettings settings;
    settings.host = options.host;
    settings.port = options.port;
    settings.storeDir = options.storeDir;
    settings.limits = limits;
    if (!server.start(settings, error) || !files.start(options.host, options.filePort, error) ||
        (options.controlPort >= 0 && !control.listen(options.host, options.controlPort, error))) {
        std::cerr << "korzgw: " << error << std::endl;
        log.write("cannot start: " + error);
        return 1;
    }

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
    log.write(ready + " terminals=" + std::to_string(data.terminals().size()) +
              " profile=" + options.profilePath());
    std::cout << ready << std::endl;

    bool stopping = false;
    int64_t nextSecond = monotonicMs() + 1000;
    while (!stopping && !commands.stopRequested()) {
        std::vector<pollfd> fds;
        fds.push_back({stopPipe[0], POLLIN, 0});
        server.collectPollFds(fds);
        files.collectPollFds(fds);
        control.collect(fds);
        int n = ::poll(fds.data(), fds.size(), 200);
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
        // The inquiries' scripted answers and quote expiries, once a second.
        if (monotonicMs() >= nextSecond) {
            nextSecond = monotonicMs() + 1000;
            std::vector<Envelope> out;
            inquiries.tick(out);
            if (!out.empty())
                server.deliver(out);
        }
        logic.dayStore().flush();
    }
    // The day as it stands; the sessions that end now take nothing from it.
    logic.dayStore().flush();
    logic.dayStore().hold();
    log.write("korzgw stopping");
    files.stop();
    server.stop();
    log.write("korzgw stopped");
    ::close(stopPipe[0]);
    ::close(stopPipe[1]);
    return 0;
}

} // namespace korzgw
