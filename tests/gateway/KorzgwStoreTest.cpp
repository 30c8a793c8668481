// korzgw as a program keeps what it told, whatever its store folder does: a
// pass whose day cannot be written is not told (korzgw stops with one line,
// and a restart goes on from what is on disk), a second korzgw on the same
// store is refused and touches nothing there, and a damaged day store stops
// the start until korzgw is told to set it aside.
#include "GatewayProcess.h"
#include "GatewayTestSupport.h"
#include "LibraryChannels.h"
#include "TestFiles.h"
#include "stores/RecordConverter.h"
#include "stores/RecordFields.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <dirent.h>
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

// Every file of a folder and its folders, and their bytes.
std::map<std::string, std::string> folderBytes(const std::string &dir,
                                               const std::string &prefix = std::string())
{
    std::map<std::string, std::string> files;
    if (DIR *d = ::opendir(dir.c_str())) {
        while (dirent *e = ::readdir(d)) {
            const std::string name = e->d_name, path = dir + "/" + name;
            struct stat st;
            if (name == "." || name == ".." || ::stat(path.c_str(), &st) != 0)
                continue;
            if (S_ISDIR(st.st_mode)) {
                const auto inner = folderBytes(path, prefix + name + "/");
                files.insert(inner.begin(), inner.end());
                files[prefix + name + "/"] = std::string();
            } else {
                files[prefix + name] = korztest::readFileBytes(path);
            }
        }
        ::closedir(d);
    }
    return files;
}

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

// A quota declaration whose kept files were replaced only in part (the
// trader quotas' file cannot be replaced after the dealer quotas' was) is
// told to nobody: korzgw stops with the line naming the file, as for a day
// store that cannot be written.
TEST_F(KorzgwStoreTest, AQuotaDeclarationKeptOnlyInPartIsNotTold)
{
    korztest::LibraryClock clock;
    gw.setErrorFile(dir + "/stderr");
    ASSERT_TRUE(gw.start(args)) << gw.error();
    korztest::MsgTerminal msg;
    korztest::FileTerminal file;
    ASSERT_EQ(msg.open("KORZT011", dir + "/lib", gw.port()), 0);
    ASSERT_TRUE(file.open("KORZT013", dir + "/lib", gw.filePort()));
    ASSERT_EQ(msg.logIn("manager1", "boss1111", "0001").compare(0, 9, "0202 0000"), 0);
    // Firm 0001 grants firm 0003 4000 (10 000 yuan) of each quota.
    std::string grant = "0003";
    for (int i = 0; i < 9; ++i)
        grant += "000000004000";
    ASSERT_EQ(file.upload("023", grant + "\r\n"), "0000");
    const std::string traders = store + "/quotas.csv";
    ASSERT_EQ(std::system(("mkdir -p '" + traders + "/x'").c_str()), 0);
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
    EXPECT_EQ(said, "korzgw stops: the quotas could not be kept (cannot replace " + traders +
                        ": Is a directory after " + store +
                        "/dealerquotas.csv was replaced); nothing of the pass left korzgw; a "
                        "restart goes on from what is on disk\n");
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
// holds, changes no file of the store or of the data folder: the user table
// of an earlier day is not turned to today's, the lock file still names its
// holder. Once the store is whole and free, the start goes on and keeps them.
TEST_F(KorzgwStoreTest, ARefusedStartChangesNoFile)
{
    ASSERT_TRUE(gw.start(args)) << gw.error();
    ASSERT_EQ(trade(post()).compare(0, 3, "OK "), 0);
    ASSERT_EQ(gw.stop(), 0);
    const std::string usersFile = store + "/users.csv";
    std::string users = korztest::readFileBytes(usersFile);
    ASSERT_GT(users.size(), 8u);
    users.replace(0, 8, "20000101");
    korztest::writeFileBytes(usersFile, users);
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
    EXPECT_NE(korztest::readFileBytes(usersFile).substr(0, 8), "20000101");
    EXPECT_EQ(korztest::readFileBytes(lock), std::to_string(gw.pid()) + "\n");
    EXPECT_EQ(gw.stop(), 0);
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

} // namespace
