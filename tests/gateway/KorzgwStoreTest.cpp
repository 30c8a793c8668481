// korzgw as a program keeps what it told, whatever its store folder does: a
// pass whose day cannot be written is not told (korzgw stops with one line,
// and a restart goes on from what is on disk), a second korzgw on the same
// store is refused and touches nothing there, and a damaged day store stops
// the start until korzgw is told to set it aside; so does one put back from
// an earlier copy, until korzgw is told to take it as it is, and a table it
// keeps that it cannot read, until it is removed. A start refused for a day
// store it cannot read, a lock file or a day store file that is no plain
// file, a mark korzgw may not take, a kept table it cannot read, or a port in
// use changes nothing in the store.
#include "FaultPoints.h"
#include "FolderBytes.h"
#include "GatewayProcess.h"
#include "GatewayTestSupport.h"
#include "KeptQuery.h"
#include "KorzgwDay.h"
#include "LibraryChannels.h"
#include "TestFiles.h"
#include "stores/DayJournal.h"
#include "stores/RecordConverter.h"
#include "stores/RecordFields.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

using korztest::GatewayProcess;

using korztest::folderBytes;

class KorzgwStoreTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        dir = korztest::tempDir();
        store = dir + "/store";
        args = {"--data", korztest::kSampleDataDir, "--store", store, "--log", dir + "/korzgw.log"};
    }
    void TearDown() override
    {
        gw.kill();
        std::system(("rm -rf '" + dir + "'").c_str());
    }

    // The control posts a bond forward quote of firm 0002; its book ticket.
    std::string post()
    {
        const std::string answer = gw.command("for-quote 0002 A140101 01 S 3 1.19");
        EXPECT_EQ(answer.compare(0, 3, "OK "), 0) << answer;
        return answer.substr(3);
    }

    // manager1 logged in on KORZT011, with its file channel.
    void logInManager(korztest::MsgTerminal &msg, korztest::FileTerminal &file)
    {
        ASSERT_EQ(msg.open("KORZT011", dir + "/lib", gw.port()), 0);
        ASSERT_TRUE(file.open("KORZT013", dir + "/lib", gw.filePort()));
        ASSERT_EQ(msg.logIn("manager1", "boss1111", "0001").compare(0, 9, "0202 0000"), 0);
    }

    // The control trades one unit of the quote for the taker (a logged-in
    // user or a firm): its answer.
    std::string trade(const std::string &book, const std::string &taker = "0004")
    {
        return gw.command("for-trade " + book + " 1 " + taker);
    }

    std::string dir, store;
    std::vector<std::string> args;
    GatewayProcess gw;
};

// The day store's file may grow no more (`ulimit -f`, as a full disk): the
// deal of the pass that cannot be written is told to nobody (no 3220 or 0562
// to dealer1, no answer to the control), korzgw ends with one line naming
// the file and the reason, and the restart deals under the number after the
// last one told.
TEST_F(KorzgwStoreTest, APassThatCannotBeWrittenIsNotToldAndKorzgwStops)
{
    korztest::LibraryClock clock;
    ASSERT_TRUE(gw.start(args)) << gw.error();
    korztest::MsgTerminal dealer1;
    ASSERT_EQ(dealer1.open("KORZT011", dir + "/dealer1", gw.port()), 0);
    ASSERT_EQ(dealer1.logIn("dealer1", "pass1111", "0001").compare(0, 9, "0202 0000"), 0);
    const std::string book = post();
    const std::string first = trade(book, "dealer1");
    ASSERT_EQ(first.size(), 15u) << first;
    const std::string told = first.substr(9);
    korzgw::RecordFields fields(korztest::layouts());
    const korzgw::FieldSpot number = fields.spot("0562", "DealNumber");
    std::map<std::string, std::vector<std::string>> received;
    auto receive = [&](int quietMs) {
        std::string buf(4096, '\0');
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(quietMs);
        while (std::chrono::steady_clock::now() < until) {
            const int rc = msgCliRecv(dealer1.h, int(buf.size()), &buf[0]);
            if (rc < 0)
                return;
            if (rc == 0)
                continue;
            const std::string line = buf.substr(0, size_t(rc));
            // The record follows the system's ID.
            received[line.substr(2, 4)].push_back(
                line.size() >= 2 + number.end() ? line.substr(2 + number.at, number.width) : line);
            until = std::chrono::steady_clock::now() + std::chrono::milliseconds(quietMs);
        }
    };
    receive(300);
    ASSERT_EQ(received["0562"], std::vector<std::string>{told});
    ASSERT_EQ(received["3220"].size(), 1u);

    const std::string day = store + "/day.store";
    const size_t full = korztest::readFileBytes(day).size();
    // The other files stay within it, so only the day store fails.
    ASSERT_LT(korztest::readFileBytes(dir + "/korzgw.log").size() + 4096, full);
    rlimit limit{};
    ASSERT_EQ(::prlimit(gw.pid(), RLIMIT_FSIZE, nullptr, &limit), 0);
    limit.rlim_cur = rlim_t(full);
    ASSERT_EQ(::prlimit(gw.pid(), RLIMIT_FSIZE, &limit, nullptr), 0);
    EXPECT_EQ(trade(book, "dealer1"), "(no answer)");
    EXPECT_EQ(gw.stop(), 3);
    received.clear();
    receive(300);
    EXPECT_TRUE(received["0562"].empty());
    EXPECT_TRUE(received["3220"].empty());
    dealer1.close();
    const std::string log = korztest::readFileBytes(dir + "/korzgw.log");
    const std::string line = "korzgw stops: the day store could not be written (cannot write " +
                             day +
                             ": File too large); nothing of the pass left korzgw; a restart goes "
                             "on from what is on disk\n";
    ASSERT_GT(log.size(), line.size());
    EXPECT_EQ(log.substr(log.size() - line.size()), line) << log;

    ASSERT_TRUE(gw.start(args)) << gw.error();
    const std::string next = trade(book);
    ASSERT_EQ(next.size(), 15u) << next;
    EXPECT_EQ(std::atoi(next.substr(9).c_str()), std::atoi(told.c_str()) + 1);
    EXPECT_EQ(gw.stop(), 0);
}

// Each write of a pass made to fail in the running korzgw, or korzgw killed
// as it comes to it: the pass's deal is told to nobody (the control gets no
// answer) and korzgw stops with its line (3) or is gone; the restart goes on
// from the disk, holding the pass only when its lines were written (their
// sync, or the mark after it, failed or was cut short), and deals on under
// the next number.
TEST_F(KorzgwStoreTest, AWriteOfAPassThatFailsOrIsCutIsNotToldAndTheRestartGoesOnFromTheDisk)
{
    const std::string base = dir + "/faults";
    args.insert(args.end(), {"--fault-control", base});
    struct Case {
        const char *point;
        int failure;
        const char *failed; // the file korzgw's line names (none: killed)
        const char *reason;
        bool passKept;
    } cases[] = {
        {"store/fail/day.store/append", 28, "day.store", "No space left on device", false},
        {"store/fail/day.store/appendsync", 5, "day.store", "Input/output error", true},
        {"store/fail/day.mark/overwrite", 5, "day.mark", "Input/output error", true},
        {"store/die/day.store/append", 1, nullptr, nullptr, false},
        {"store/die/day.store/appendsync", 1, nullptr, nullptr, true},
        {"store/die/day.mark/overwrite", 1, nullptr, nullptr, true},
    };
    // The deal number of the control's trade answer ("OK ticket number").
    const auto dealNumber = [](const std::string &answer) {
        return answer.size() == 15 ? std::atoi(answer.c_str() + 9) : -1;
    };
    ASSERT_TRUE(gw.start(args)) << gw.error();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.point);
        const std::string book = post();
        const int told = dealNumber(trade(book));
        ASSERT_GT(told, 0);
        korztest::FaultControl faults;
        faults.attach(base, gw.pid());
        ASSERT_TRUE(faults.failOnce(c.point, c.failure));
        EXPECT_EQ(trade(book), "(no answer)");
        const int exit = gw.exited(5000);
        EXPECT_EQ(gw.pid(), -1) << "korzgw runs on";
        if (c.failed) {
            EXPECT_EQ(exit, 3);
            const std::string log = korztest::readFileBytes(dir + "/korzgw.log");
            const std::string line = "korzgw stops: the day store could not be written (cannot "
                                     "write " +
                                     store + "/" + c.failed + ": " + c.reason +
                                     "); nothing of the pass left korzgw; a restart goes on "
                                     "from what is on disk\n";
            EXPECT_EQ(log.substr(log.size() - std::min(log.size(), line.size())), line);
        } else {
            gw.kill();
        }
        ASSERT_TRUE(gw.start(args)) << gw.error();
        EXPECT_EQ(dealNumber(trade(post())), told + (c.passKept ? 2 : 1));
    }
    EXPECT_EQ(gw.stop(), 0);
}

// A pass that changes nothing of the day (a deal query) but whose answer the
// FIX session's files cannot take is not told either: korzgw stops with
// the file that failed.
TEST_F(KorzgwStoreTest, AnAnswerTheSessionFilesCannotKeepIsNotTold)
{
    korztest::LibraryClock clock;
    gw.setErrorFile(dir + "/stderr");
    ASSERT_TRUE(gw.start(args)) << gw.error();
    korztest::MsgTerminal dealer1;
    ASSERT_EQ(dealer1.open("KORZT011", dir + "/dealer1", gw.port()), 0);
    ASSERT_EQ(dealer1.logIn("dealer1", "pass1111", "0001").compare(0, 9, "0202 0000"), 0);
    const std::string query = korztest::recordLine("0560", "????10001");
    ASSERT_EQ(dealer1.send(korzgw::RecordConverter::msgName("0560"), query), 0);
    ASSERT_EQ(korztest::codes(dealer1.recv()), "0561 0000");

    const std::string body = store + "/FIX.4.3-korzMsgSvr-KORZT011.body";
    const std::string day = korztest::readFileBytes(store + "/day.store");
    rlimit limit{};
    ASSERT_EQ(::prlimit(gw.pid(), RLIMIT_FSIZE, nullptr, &limit), 0);
    limit.rlim_cur = rlim_t(korztest::readFileBytes(body).size());
    ASSERT_LT(limit.rlim_cur, day.size());
    ASSERT_EQ(::prlimit(gw.pid(), RLIMIT_FSIZE, &limit, nullptr), 0);
    ASSERT_EQ(dealer1.send(korzgw::RecordConverter::msgName("0560"), query), 0);
    EXPECT_EQ(gw.exited(5000), 3);
    // Until the session ends, nothing more comes.
    std::string buf(4096, '\0');
    int rc = 0;
    for (int i = 0; i < 1000 && (rc = msgCliRecv(dealer1.h, int(buf.size()), &buf[0])) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_LT(rc, 0) << buf.substr(0, size_t(std::max(rc, 0)));
    dealer1.close();
    EXPECT_EQ(korztest::readFileBytes(store + "/day.store"), day);
    const std::string said = korztest::readFileBytes(dir + "/stderr");
    EXPECT_EQ(said.compare(0, 56, "korzgw stops: the FIX session store could not be written"), 0)
        << said;
    EXPECT_NE(said.find(body + ": File too large); nothing of the pass left korzgw"),
              std::string::npos)
        << said;
}

// A commit of korzgw's database that cannot be synced (an I/O error at the
// log's sync, switched on with fiu-ctrl as an operator would) is told to
// nobody: what the disk holds is not known, and korzgw stops with the line
// naming the database, as for a day store that cannot be written. The start
// after it has the change or not, never a part of it: here the sync that
// failed was the log's first, before the commit's pages, and the grant is
// the sample's.
TEST_F(KorzgwStoreTest, ACommitThatCannotBeSyncedIsNotTold)
{
    korztest::LibraryClock clock;
    gw.setErrorFile(dir + "/stderr");
    const std::string base = dir + "/faults";
    std::vector<std::string> faulty = args;
    faulty.insert(faulty.end(), {"--fault-control", base});
    ASSERT_TRUE(gw.start(faulty)) << gw.error();
    korztest::MsgTerminal msg;
    korztest::FileTerminal file;
    logInManager(msg, file);
    // Firm 0001 grants firm 0003 4000 (10 000 yuan) of each quota.
    std::string grant = "0003";
    for (int i = 0; i < 9; ++i)
        grant += "000000004000";
    ASSERT_EQ(file.upload("023", grant + "\r\n"), "0000");
    ASSERT_EQ(std::system(("fiu-ctrl -f '" + base +
                           "' -c 'enable name=store/fail/db/sync,failnum=5,onetime' " +
                           std::to_string(gw.pid()))
                              .c_str()),
              0);
    const std::string notice = korztest::recordLine("0105", "023");
    ASSERT_EQ(msg.send(korzgw::RecordConverter::msgName("0105"), notice), 0);
    EXPECT_EQ(gw.exited(5000), 3);
    std::string buf(4096, '\0');
    int rc = 0;
    for (int i = 0; i < 1000 && (rc = msgCliRecv(msg.h, int(buf.size()), &buf[0])) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_LT(rc, 0) << buf.substr(0, size_t(std::max(rc, 0)));
    file.close();
    msg.close();
    const std::string said = korztest::readFileBytes(dir + "/stderr");
    EXPECT_EQ(said, "korzgw stops: what its store holds is not known (the commit's sync of " +
                        store +
                        "/korzgw.db failed (disk I/O error (Input/output error)): the disk may "
                        "hold it or not); nothing of the pass left korzgw; a restart goes on "
                        "from what is on disk\n");
    // Its log line says what is not known, not that nothing changed.
    const std::string log = korztest::readFileBytes(dir + "/korzgw.log");
    const size_t line = log.find("dealer quotas of 0001 not kept: ");
    ASSERT_NE(line, std::string::npos) << log;
    const std::string kept = log.substr(line, log.find('\n', line) - line);
    EXPECT_NE(kept.find("the disk may hold the change or not"), std::string::npos) << kept;
    EXPECT_EQ(kept.find("nothing was changed"), std::string::npos) << kept;
    ASSERT_TRUE(gw.start(args)) << gw.error();
    EXPECT_EQ(gw.stop(), 0);
    EXPECT_EQ(korztest::keptQuery(store, "select q0 from dealer_quotas where firm = '0001' and "
                                         "dealer = '0003'"),
              "300000\n");
}

// A commit of korzgw's database made to fail in the running korzgw, with
// fiu-ctrl as an operator would: the change is refused with the table's
// refusal and changes nothing; the point fails once, and the next change is
// kept.
TEST_F(KorzgwStoreTest, AChangeTheDiskCannotTakeIsRefusedAndChangesNothing)
{
    korztest::LibraryClock clock;
    const std::string base = dir + "/faults";
    args.insert(args.end(), {"--fault-control", base});
    ASSERT_TRUE(gw.start(args)) << gw.error();
    korztest::MsgTerminal msg;
    ASSERT_EQ(msg.open("KORZT011", dir + "/lib", gw.port()), 0);
    ASSERT_EQ(msg.logIn("manager1", "boss1111", "0001").compare(0, 9, "0202 0000"), 0);
    const auto set = [&msg](const std::string &ranges) {
        EXPECT_EQ(msg.send(korzgw::RecordConverter::msgName("0407"),
                           korztest::recordLine("0407", "0001" + ranges)),
                  0);
        return korztest::codes(msg.recv());
    };
    const std::string ranges = "select fra, irs, fwd, opt from ranges where firm = '0001'";
    ASSERT_EQ(set("010020030040"), "0408 0000");
    ASSERT_EQ(korztest::keptQuery(store, ranges), "10|20|30|40\n");
    ASSERT_EQ(std::system(("fiu-ctrl -f '" + base +
                           "' -c 'enable name=store/fail/db/write,failnum=28,onetime' " +
                           std::to_string(gw.pid()))
                              .c_str()),
              0);
    EXPECT_EQ(set("090090090090"), "0408 9002");
    EXPECT_EQ(korztest::keptQuery(store, ranges), "10|20|30|40\n");
    EXPECT_NE(korztest::readFileBytes(dir + "/korzgw.log")
                  .find("company quote ranges of 0001 not kept: cannot write " + store +
                        "/korzgw.db: database or disk is full"),
              std::string::npos)
        << korztest::readFileBytes(dir + "/korzgw.log");
    EXPECT_EQ(set("050050050050"), "0408 0000");
    EXPECT_EQ(korztest::keptQuery(store, ranges), "50|50|50|50\n");
}

// A second korzgw on a store in use does not start, says whose it is, and
// leaves every file there as it was; the first goes on.
TEST_F(KorzgwStoreTest, ASecondKorzgwOnTheSameStoreIsRefused)
{
    ASSERT_TRUE(gw.start(args)) << gw.error();
    const std::string book = post();
    ASSERT_EQ(trade(book).compare(0, 3, "OK "), 0);
    const auto before = folderBytes(store);
    ASSERT_TRUE(before.count("day.store"));

    GatewayProcess second;
    std::vector<std::string> secondArgs = args;
    secondArgs.back() = dir + "/second.log";
    EXPECT_FALSE(second.start(secondArgs));
    EXPECT_EQ(second.stop(), 1);
    EXPECT_EQ(folderBytes(store), before);
    EXPECT_NE(korztest::readFileBytes(dir + "/second.log")
                  .find("cannot start: the store " + store + " is in use by another korzgw (pid " +
                        std::to_string(gw.pid()) + "); one store serves one korzgw"),
              std::string::npos)
        << korztest::readFileBytes(dir + "/second.log");
    EXPECT_EQ(trade(book).compare(0, 3, "OK "), 0);
    EXPECT_EQ(gw.stop(), 0);
}

// A start refused for a damaged day store, or for a store another korzgw
// holds, changes no file of the store or of the data folder: the users of an
// earlier day are not turned to today's, the lock file still names its
// holder. Once the store is whole and free, the start goes on and keeps them.
TEST_F(KorzgwStoreTest, ARefusedStartChangesNoFile)
{
    {
        // The store as korzgw left it on an earlier day.
        korzgw::ExchangeOptions options =
            korztest::exchangeOptions([] { return korztest::onDay(5, 9, 30); });
        options.storeDir = store;
        korztest::Exchange earlier(options);
        ASSERT_TRUE(earlier.logic().dayStore().flush());
    }
    korztest::writeFileBytes(store + "/korzgw.lock", "");
    const std::string dayOfUsers = "select value from meta where key = 'day'";
    ASSERT_EQ(korztest::keptQuery(store, dayOfUsers), "20260305\n");
    const std::string day = store + "/day.store";
    const std::string whole = korztest::readFileBytes(day);
    std::string damaged = whole;
    damaged[whole.size() / 2] ^= 0x01;
    const std::string lock = store + "/korzgw.lock";
    struct Case {
        const char *what;
        std::string dayStore;
        bool held;
        std::string said;
    } cases[] = {
        {"a damaged day store", damaged, false,
         "cannot start: the day store " + day + " cannot be read: "},
        {"a store another korzgw holds", whole, true,
         "cannot start: the store " + store + " is in use by another korzgw (pid " +
             std::to_string(::getpid()) + "); one store serves one korzgw"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        korztest::writeFileBytes(day, c.dayStore);
        int holder = -1;
        if (c.held) {
            korztest::writeFileBytes(lock, std::to_string(::getpid()) + "\n");
            holder = ::open(lock.c_str(), O_RDWR | O_CLOEXEC);
            ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
        }
        const auto storeBefore = folderBytes(store);
        const auto dataBefore = folderBytes(korztest::kSampleDataDir);
        ASSERT_TRUE(storeBefore.count("korzgw.lock"));
        EXPECT_FALSE(gw.start(args));
        EXPECT_EQ(gw.stop(), 1);
        EXPECT_EQ(folderBytes(store), storeBefore);
        EXPECT_EQ(folderBytes(korztest::kSampleDataDir), dataBefore);
        const std::string log = korztest::readFileBytes(dir + "/korzgw.log");
        EXPECT_NE(log.find(c.said), std::string::npos) << log;
        if (holder >= 0)
            ::close(holder);
    }

    korztest::writeFileBytes(day, whole);
    ASSERT_TRUE(gw.start(args)) << gw.error();
    EXPECT_EQ(korztest::readFileBytes(lock), std::to_string(gw.pid()) + "\n");
    EXPECT_EQ(gw.stop(), 0);
    EXPECT_NE(korztest::keptQuery(store, dayOfUsers), "20260305\n");
}

// A day store with a line taken out stops korzgw's start, naming the file,
// the line and the way to start anyway, and stays as it was; started so, the
// file is kept aside and the day's deals go on after its last number.
TEST_F(KorzgwStoreTest, ADamagedDayStoreStopsTheStartUntilItIsSetAside)
{
    ASSERT_TRUE(gw.start(args)) << gw.error();
    const std::string book = post();
    const std::string told = trade(book);
    ASSERT_EQ(told.size(), 15u) << told;
    ASSERT_EQ(gw.stop(), 0);
    const std::string day = store + "/day.store";
    std::string damaged = korztest::readFileBytes(day);
    const size_t second = damaged.find('\n', damaged.find('\n') + 1) + 1;
    damaged.erase(second, damaged.find('\n', second) + 1 - second);
    korztest::writeFileBytes(day, damaged);

    EXPECT_FALSE(gw.start(args));
    EXPECT_EQ(gw.stop(), 1);
    EXPECT_EQ(korztest::readFileBytes(day), damaged);
    EXPECT_NE(korztest::readFileBytes(dir + "/korzgw.log")
                  .find("cannot start: the day store " + day +
                        " cannot be read: line 3 is not the line that follows line 2 (changed, "
                        "or a line missing, repeated or out of order); nothing was changed. "
                        "Start korzgw with --set-aside-day-store"),
              std::string::npos)
        << korztest::readFileBytes(dir + "/korzgw.log");

    args.push_back("--set-aside-day-store");
    ASSERT_TRUE(gw.start(args)) << gw.error();
    EXPECT_EQ(korztest::readFileBytes(day + ".unread-1"), damaged);
    const std::string next = trade(post());
    ASSERT_EQ(next.size(), 15u) << next;
    EXPECT_EQ(std::atoi(next.substr(9).c_str()), std::atoi(told.substr(9).c_str()) + 1);
    EXPECT_EQ(gw.stop(), 0);
}

// A day store put back from a copy made earlier in the day stops the start,
// naming how far it goes and how far korzgw had written, and stays as it
// was; taken as it is when asked, the day goes on from the copy and no
// number told after it is given again.
TEST_F(KorzgwStoreTest, ADayStorePutBackStopsTheStartUntilItIsTakenAsItIs)
{
    ASSERT_TRUE(gw.start(args)) << gw.error();
    ASSERT_EQ(trade(post()).size(), 15u);
    ASSERT_EQ(gw.stop(), 0);
    const std::string day = store + "/day.store";
    const std::string copy = korztest::readFileBytes(day);
    ASSERT_TRUE(gw.start(args)) << gw.error();
    const std::string book = post();
    ASSERT_EQ(trade(book).size(), 15u);
    const std::string told = trade(book);
    ASSERT_EQ(told.size(), 15u) << told;
    ASSERT_EQ(gw.stop(), 0);
    korztest::writeFileBytes(day, copy);

    EXPECT_FALSE(gw.start(args));
    EXPECT_EQ(gw.stop(), 1);
    EXPECT_EQ(korztest::readFileBytes(day), copy);
    const std::string log = korztest::readFileBytes(dir + "/korzgw.log");
    EXPECT_NE(log.find("cannot start: the day store " + day +
                       " ends before what korzgw had written: it ends at pass "),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("where korzgw had written " + std::to_string(std::atoi(told.c_str() + 9))),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("nothing was changed. If it was put back or cut on purpose, start korzgw "
                       "with --set-aside-day-store"),
              std::string::npos)
        << log;

    args.push_back("--set-aside-day-store");
    ASSERT_TRUE(gw.start(args)) << gw.error();
    const std::string next = trade(post());
    ASSERT_EQ(next.size(), 15u) << next;
    EXPECT_EQ(std::atoi(next.substr(9).c_str()), std::atoi(told.substr(9).c_str()) + 1);
    EXPECT_EQ(gw.stop(), 0);
}

// korzgw's database damaged while korzgw was stopped (a byte of a page
// changed, the file cut short) stops the start naming the file and what is
// wrong, with what to do, and changes nothing: nothing is repaired by
// guess, nothing started over empty. Moved away on purpose, the sample's is
// taken in its place: 0001's FRA suspended list is 0003 again.
TEST_F(KorzgwStoreTest, ADamagedDatabaseStopsTheStartByName)
{
    korztest::LibraryClock clock;
    ASSERT_TRUE(gw.start(args)) << gw.error();
    korztest::MsgTerminal msg;
    korztest::FileTerminal file;
    logInManager(msg, file);
    ASSERT_EQ(file.upload("026", "0004\r\n"), "0000");
    ASSERT_EQ(
        msg.send(korzgw::RecordConverter::msgName("0105"), korztest::recordLine("0105", "026")), 0);
    ASSERT_EQ(korztest::codes(msg.recv()).substr(0, 9), "0106 0000");
    file.close();
    msg.close();
    ASSERT_EQ(gw.stop(), 0);
    const std::string db = store + "/korzgw.db", whole = korztest::readFileBytes(db);
    ASSERT_GT(whole.size(), 8192u);
    struct Case {
        const char *what;
        std::string bytes;
        const char *said;
    };
    std::string salted = whole, cut = whole.substr(0, whole.size() - 4096),
                cutInside = whole.substr(0, whole.size() - 4095);
    salted[whole.size() - 4096 + 100] ^= 0x20;
    const Case cases[] = {
        {"a byte of its last page changed", salted,
         "does not hold what korzgw wrote there (the page's checksum differs)"},
        {"cut short by a page", cut, "its structure is damaged"},
        {"cut a byte into its last page", cutInside, "its structure is damaged"},
        {"not a database", std::string(8192, 'x'), "file is not a database"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        korztest::writeFileBytes(db, c.bytes);
        const auto before = folderBytes(store);
        EXPECT_FALSE(gw.start(args));
        EXPECT_EQ(gw.stop(), 1);
        EXPECT_EQ(folderBytes(store), before);
        const std::string log = korztest::readFileBytes(dir + "/korzgw.log");
        const std::string refused = "cannot start: cannot use the database " + db + ": ";
        const size_t at = log.rfind(refused);
        ASSERT_NE(at, std::string::npos) << log;
        EXPECT_NE(log.find(c.said, at), std::string::npos) << log.substr(at);
        // One line of the log, whatever SQLite said in many.
        const std::string line = log.substr(at, log.find('\n', at) - at);
        EXPECT_NE(line.find("; nothing was changed. korzgw refuses a damaged database and repairs "
                            "nothing by guess"),
                  std::string::npos)
            << log.substr(at);
    }
    ASSERT_EQ(std::system(("mv '" + db + "' '" + dir + "/damaged.db'").c_str()), 0);
    ASSERT_TRUE(gw.start(args)) << gw.error();
    ASSERT_EQ(msg.open("KORZT011", dir + "/lib", gw.port()), 0);
    ASSERT_TRUE(file.open("KORZT013", dir + "/lib", gw.filePort()));
    ASSERT_EQ(msg.logIn("dealer1", "pass1111", "0001").compare(0, 9, "0202 0000"), 0);
    std::string fra;
    EXPECT_EQ(file.download("027", fra), "0000");
    EXPECT_EQ(fra, "0003\r\n");
    file.close();
    msg.close();
    EXPECT_EQ(gw.stop(), 0);
}

// A day store korzgw cannot read (a folder in its place) is no damaged one:
// the start stops with the system's error and offers no set-aside, and a
// start told to set it aside stops all the same; nothing is changed.
TEST_F(KorzgwStoreTest, ADayStoreThatCannotBeReadStopsTheStartSetAsideOrNot)
{
    ASSERT_TRUE(gw.start(args)) << gw.error();
    ASSERT_EQ(trade(post()).size(), 15u);
    ASSERT_EQ(gw.stop(), 0);
    const std::string day = store + "/day.store";
    ASSERT_EQ(std::remove(day.c_str()), 0);
    ASSERT_EQ(::mkdir(day.c_str(), 0700), 0);
    const auto before = folderBytes(store);
    for (bool setAside : {false, true}) {
        SCOPED_TRACE(setAside);
        std::vector<std::string> these = args;
        if (setAside)
            these.push_back("--set-aside-day-store");
        EXPECT_FALSE(gw.start(these));
        EXPECT_EQ(gw.stop(), 1);
        EXPECT_EQ(folderBytes(store), before);
        const std::string log = korztest::readFileBytes(dir + "/korzgw.log");
        const std::string said = "cannot start: the day store " + day +
                                 ": it cannot be read: Is a directory; nothing was changed. "
                                 "korzgw must read and write it";
        const size_t at = log.rfind(said);
        EXPECT_NE(at, std::string::npos) << log;
        EXPECT_EQ(log.find("--set-aside-day-store", at), std::string::npos) << log;
    }
}

// korzgw writes its pid into its lock file and nothing else: a lock file
// that is a link (to a file, or to none yet) or no plain file stops the
// start, and nothing is written through it or made beside it.
TEST_F(KorzgwStoreTest, ALockFileThatIsNoPlainFileStopsTheStart)
{
    const std::string lock = store + "/korzgw.lock", target = dir + "/target";
    struct Case {
        const char *what;
        std::string make;
        const char *said;
    } cases[] = {
        {"a link to a file",
         "echo kept > '" + target + "' && ln -s '" + target + "' '" + lock + "'",
         "it is a symbolic link"},
        {"a link to no file", "ln -s '" + target + "' '" + lock + "'", "it is a symbolic link"},
        {"a folder", "mkdir '" + lock + "'", "Is a directory"},
        {"a named pipe", "mkfifo '" + lock + "'", "it is not a plain file"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::system(("rm -rf '" + store + "' '" + target + "' && mkdir '" + store + "'").c_str());
        ASSERT_EQ(std::system(c.make.c_str()), 0);
        const auto before = folderBytes(dir);
        EXPECT_FALSE(gw.start(args));
        EXPECT_EQ(gw.stop(), 1);
        const std::string log = korztest::readFileBytes(dir + "/korzgw.log");
        EXPECT_NE(
            log.find("cannot start: cannot lock the store " + store + ": " + lock + ": " + c.said),
            std::string::npos)
            << log;
        auto after = folderBytes(dir);
        after.erase("korzgw.log");
        auto expected = before;
        expected.erase("korzgw.log");
        EXPECT_EQ(after, expected);
    }
}

// A second korzgw on a store of its own and a port the first one listens on
// does not start, and changes nothing in its store: the folder is not made,
// and one that holds a day keeps every file as it was.
TEST_F(KorzgwStoreTest, ASecondKorzgwOnTheSamePortsChangesNothingInItsStore)
{
    const std::string other = dir + "/other";
    std::vector<std::string> otherArgs = args;
    otherArgs[3] = other;
    otherArgs.back() = dir + "/other.log";
    ASSERT_TRUE(gw.start(otherArgs)) << gw.error();
    ASSERT_EQ(trade(post()).size(), 15u);
    ASSERT_EQ(gw.stop(), 0);
    std::vector<std::string> firstArgs = args;
    firstArgs.insert(firstArgs.end(), {"--control-port", "0"});
    ASSERT_TRUE(gw.start(firstArgs)) << gw.error();
    const std::string taken[] = {"--port",         std::to_string(gw.port()),
                                 "--file-port",    std::to_string(gw.filePort()),
                                 "--control-port", std::to_string(gw.controlPort())};
    for (const std::string &folder : {other, dir + "/none"}) {
        for (size_t port = 0; port < 6; port += 2) {
            SCOPED_TRACE(folder + " " + taken[port]);
            const auto before = folderBytes(folder);
            std::vector<std::string> secondArgs = otherArgs;
            secondArgs[3] = folder;
            secondArgs.insert(secondArgs.end(),
                              {"--control-port", "0", taken[port], taken[port + 1]});
            GatewayProcess second;
            EXPECT_FALSE(second.start(secondArgs));
            EXPECT_EQ(second.stop(), 1);
            EXPECT_EQ(folderBytes(folder), before);
            struct stat st;
            EXPECT_EQ(::stat(folder.c_str(), &st) == 0, folder == other);
            const std::string log = korztest::readFileBytes(dir + "/other.log");
            EXPECT_NE(log.find("cannot start: cannot listen on 127.0.0.1:" + taken[port + 1] +
                               ": Address already in use"),
                      std::string::npos)
                << log;
        }
    }
    EXPECT_EQ(trade(post()).compare(0, 3, "OK "), 0);
    EXPECT_EQ(gw.stop(), 0);
}

// A relative store folder, korzgw's own korzgw-store too, is made in the
// folder korzgw runs in, each folder it names and no other.
TEST_F(KorzgwStoreTest, ARelativeStoreMakesTheFoldersItNamesAndNoOther)
{
    const std::string work = dir + "/work";
    struct Case {
        const char *what;
        std::vector<std::string> store;
        std::string first;
    } cases[] = {
        {"korzgw's own", {}, "korzgw-store"},
        {"one folder", {"--store", "korzgw-store"}, "korzgw-store"},
        {"two folders", {"--store", "stores/day1"}, "stores"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::system(("rm -rf '" + work + "' && mkdir '" + work + "'").c_str());
        std::vector<std::string> these = {"--data", korztest::kSampleDataDir, "--log",
                                          dir + "/korzgw.log"};
        these.insert(these.end(), c.store.begin(), c.store.end());
        gw.setWorkingDir(work);
        ASSERT_TRUE(gw.start(these)) << gw.error();
        EXPECT_EQ(gw.stop(), 0);
        std::vector<std::string> made;
        for (const auto &f : folderBytes(work))
            if (f.first.find('/') == f.first.size() - 1)
                made.push_back(f.first);
        EXPECT_EQ(made, std::vector<std::string>{c.first + "/"});
        struct stat st;
        const std::string named = c.store.empty() ? "korzgw-store" : c.store[1];
        EXPECT_EQ(::stat((work + "/" + named + "/korzgw.lock").c_str(), &st), 0);
    }
}

// korzgw's day mark is read and written never through a link, a second name
// nor from a FIFO, and one of a later day, past korzgw's count of passes or
// that korzgw cannot read (torn, a folder) is never taken: each stops the
// start by name, with --set-aside-day-store too and at every start after,
// and nothing is written in the store or where a link points (the data
// folder's user table, or a file not there). The start ends at once, a FIFO
// or not.
TEST_F(KorzgwStoreTest, ADayMarkKorzgwMayNotTakeStopsTheStartByName)
{
    ASSERT_TRUE(gw.start(args)) << gw.error();
    ASSERT_EQ(trade(post()).size(), 15u);
    ASSERT_EQ(gw.stop(), 0);
    const std::string mark = store + "/day.mark", users = dir + "/data-users.csv";
    const std::string kept = korztest::readFileBytes(mark);
    // The day korzgw keeps, from the day line of its journal.
    const std::string journal = korztest::readFileBytes(store + "/day.store");
    const size_t day = journal.find(" day\t");
    ASSERT_NE(day, std::string::npos);
    const std::string today = journal.substr(day + 5, 8);
    const auto markOf = [](const std::string &day, const std::string &pass) {
        std::string chain = korzgw::DayJournal::chainStart();
        return korzgw::DayJournal::head() +
               korzgw::DayJournal::line('.', {"day", day, pass}, chain);
    };
    const std::string cannotUse = "cannot start: cannot use the day store: " + mark + ": ";
    const std::string plainOnly = "; korzgw reads and writes a plain file of that name only, "
                                  "never through a link or a second name; nothing was changed.";
    const std::string refused = "cannot start: the day store's mark " + mark;
    const std::string removeIt = "; nothing was changed. Look for what made it so; to start all "
                                 "the same, remove " +
                                 mark + " on purpose";
    struct Case {
        const char *what;
        std::string make;    // a shell line, else the mark's text
        std::string mark;    // written when there is no shell line
        std::string journal; // the day store's text then
        std::string said;
    } cases[] = {
        {"a link to the user table", "ln -s '" + users + "' '" + mark + "'", "", journal,
         cannotUse + "it is a symbolic link" + plainOnly},
        {"a link to no file", "ln -s '" + dir + "/none' '" + mark + "'", "", journal,
         cannotUse + "it is a symbolic link" + plainOnly},
        {"a FIFO", "mkfifo '" + mark + "'", "", journal,
         cannotUse + "it is not a plain file" + plainOnly},
        {"a second name of the user table", "ln '" + users + "' '" + mark + "'", "", journal,
         cannotUse + "it has another hard link" + plainOnly},
        {"a folder", "mkdir '" + mark + "'", "", journal,
         refused + " cannot be read (Is a directory)" + removeIt},
        {"past the count", "", markOf(today, "999999999999999999"), journal,
         refused + " names a pass korzgw cannot count past"},
        {"of a later day", "", markOf("99991231", "3"), journal,
         refused + " is of 99991231, a day after korzgw's " + today},
        {"torn, the day store emptied", "", kept.substr(0, kept.size() / 2), "",
         refused + " cannot be read (it is cut short)" + removeIt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        korztest::writeFileBytes(users, "20260305\nkept\n");
        korztest::writeFileBytes(store + "/day.store", c.journal);
        ASSERT_EQ(std::system(("rm -rf '" + mark + "'").c_str()), 0);
        if (!c.make.empty())
            ASSERT_EQ(std::system(c.make.c_str()), 0);
        else
            korztest::writeFileBytes(mark, c.mark);
        const auto before = folderBytes(dir);
        for (const bool setAside : {false, true, true}) {
            std::vector<std::string> these = args;
            if (setAside)
                these.push_back("--set-aside-day-store");
            EXPECT_FALSE(gw.start(these));
            EXPECT_EQ(gw.exited(5000), 1);
            const std::string log = korztest::readFileBytes(dir + "/korzgw.log");
            EXPECT_NE(log.find(c.said, log.rfind("cannot start: ")), std::string::npos) << log;
            auto after = folderBytes(dir);
            after.erase("korzgw.log");
            auto expected = before;
            expected.erase("korzgw.log");
            EXPECT_EQ(after, expected);
        }
    }
    ASSERT_EQ(std::system(("rm -rf '" + mark + "'").c_str()), 0);
    korztest::writeFileBytes(mark, kept);
    korztest::writeFileBytes(store + "/day.store", journal);
    ASSERT_TRUE(gw.start(args)) << gw.error();
    EXPECT_EQ(trade(post()).size(), 15u);
    EXPECT_EQ(gw.stop(), 0);
}

// What korzgw keeps is its users' business alone: every file it writes in its
// store (the user table with its passwords, the quotas, a profile, the day,
// its lock, QuickFIX's session files) is mode 0600 and every folder 0700,
// whatever the umask it was started with.
TEST_F(KorzgwStoreTest, EveryFileKorzgwKeepsIsItsOwnWhateverTheUmask)
{
    korztest::LibraryClock clock;
    const mode_t umask = ::umask(0);
    const bool started = gw.start(args);
    ::umask(umask);
    ASSERT_TRUE(started) << gw.error();
    ASSERT_EQ(trade(post()).size(), 15u);
    korztest::MsgTerminal msg;
    korztest::FileTerminal file;
    logInManager(msg, file);
    ASSERT_EQ(file.upload("U01", "manager1's profile"), "0000");
    std::string grant = "0003";
    for (int i = 0; i < 9; ++i)
        grant += "000000004000";
    ASSERT_EQ(file.upload("023", grant + "\r\n"), "0000");
    ASSERT_EQ(
        msg.send(korzgw::RecordConverter::msgName("0105"), korztest::recordLine("0105", "023")), 0);
    ASSERT_EQ(korztest::codes(msg.recv()).substr(0, 4), "0106");
    file.close();
    msg.close();
    ASSERT_EQ(gw.stop(), 0);
    const auto kept = folderBytes(store);
    for (const char *name : {"korzgw.db", "day.store", "day.mark", "korzgw.lock",
                             "FIX.4.3-korzMsgSvr-KORZT011.session"})
        EXPECT_TRUE(kept.count(name)) << name;
    for (const auto &f : kept) {
        struct stat st;
        ASSERT_EQ(::lstat((store + "/" + f.first).c_str(), &st), 0) << f.first;
        EXPECT_EQ(st.st_mode & 07777, f.first.back() == '/' ? 0700u : 0600u) << f.first;
    }
}

} // namespace
