// korzgw as a program does not start on record layouts that lack a field its
// code reads or writes: it names every missing one and exits 1, before it
// listens on any port. Whatever fails while it starts, in a library too,
// ends the start so, never the process with a signal.
#include "GatewayTestSupport.h"
#include "NoonTimeZone.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sys/wait.h>

// AddressSanitizer reserves more address space than any limit a test would
// set, so a limit says nothing of korzgw there.
#if defined(__SANITIZE_ADDRESS__)
#define KORZ_ADDRESS_SPACE_RESERVED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORZ_ADDRESS_SPACE_RESERVED 1
#endif
#endif

namespace
{

struct StartOutcome {
    std::string out;
    int status = -1;
    int signal = 0;
};

// korzgw from a shell line, its day in the noon zone.
StartOutcome runLine(const std::string &line)
{
    korztest::NoonTimeZone noon;
    StartOutcome r;
    FILE *p = ::popen((line + " 2>&1 </dev/null").c_str(), "r");
    if (!p)
        return r;
    char buf[512];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        r.out.append(buf, n);
    const int w = ::pclose(p);
    r.status = WIFEXITED(w) ? WEXITSTATUS(w) : -1;
    r.signal = WIFSIGNALED(w) ? WTERMSIG(w) : 0;
    return r;
}

// The lines of text without those that begin with one of the prefixes.
std::string without(const std::string &text, const std::vector<std::string> &prefixes)
{
    std::string kept;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        const std::string line = text.substr(at, end - at);
        bool drop = false;
        for (const std::string &p : prefixes)
            drop = drop || line.compare(0, p.size(), p) == 0;
        if (!drop)
            kept += line;
        at = end;
    }
    return kept;
}

TEST(KorzgwStartTest, LayoutsLackingAFieldItNeedsStopItWithTheirNames)
{
    const std::string source = korztest::kSampleDataDir;
    const std::string dir = korztest::tempDir();
    ASSERT_EQ(
        std::system(("mkdir '" + dir + "/layouts' && ln -s '" + source + "/gateway' '" + dir +
                     "/gateway' && ln -s '" + source + "/ziravor.ini' '" + dir +
                     "/ziravor.ini' && cp '" + source + "/layouts/'*.csv '" + dir + "/layouts/'")
                        .c_str()),
        0);
    // The login's password and the login answer's kind gone from the tables.
    const std::string core = korztest::readFileBytes(source + "/layouts/core.csv");
    std::ofstream(dir + "/layouts/core.csv", std::ios::trunc)
        << without(core, {"L01,Password,", "L02,LoginKind,"});

    const StartOutcome r =
        runLine(std::string(KORZ_BIN_DIR) + "/korzgw --data '" + dir + "' --store '" + dir +
                "/store' --port 0 --file-port 0 --log '" + dir + "/korzgw.log'");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_EQ(r.out, "korzgw: the record layouts have no L01.Password, L02.LoginKind\n");
    EXPECT_NE(korztest::readFileBytes(dir + "/korzgw.log")
                  .find("cannot start: the record layouts have no L01.Password, L02.LoginKind"),
              std::string::npos);
    std::system(("rm -rf '" + dir + "'").c_str());
}

// korzgw short of memory anywhere in its start (the data it reads, its
// sending threads, QuickFIX's sessions) ends with its line and exit 1, or
// starts and stops when told; never with a signal, whatever a library
// throws. Each address-space limit from where korzgw's libraries load to
// where it starts.
TEST(KorzgwStartTest, AStartShortOfMemoryEndsWithItsLineNeverASignal)
{
#ifdef KORZ_ADDRESS_SPACE_RESERVED
    GTEST_SKIP() << "the sanitizer's reserve takes any address-space limit";
#endif
    const std::string dir = korztest::tempDir();
    std::map<int, int> statuses;
    for (int mb = 40; mb <= 160; mb += 6) {
        SCOPED_TRACE(std::to_string(mb) + " MB");
        const std::string store = dir + "/store" + std::to_string(mb);
        const StartOutcome r =
            runLine("(ulimit -v " + std::to_string(mb * 1024) +
                    "; echo stop | " KORZ_BIN_DIR "/korzgw --data '" + korztest::kSampleDataDir +
                    "' --store '" + store + "' --port 0 --file-port 0 --log '" + store + ".log')");
        EXPECT_EQ(r.signal, 0) << r.out;
        ++statuses[r.status];
        if (r.status == 1)
            EXPECT_NE(korztest::readFileBytes(store + ".log").find("cannot start: "),
                      std::string::npos)
                << r.out;
        else if (r.status != 0)
            // The system's loader, before korzgw runs.
            EXPECT_EQ(r.status, 127) << r.out;
    }
    EXPECT_GT(statuses[1], 0);
    EXPECT_GT(statuses[0], 0);
    std::system(("rm -rf '" + dir + "'").c_str());
}

} // namespace
