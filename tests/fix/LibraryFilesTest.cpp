// Every file of the library's own list, with something other than a plain
// file standing at its name, is refused without waiting and never read or
// written through a link: the connect that meets it ends, the caller learns
// which file it was and why (cliRefusedFile), and a log line names it.
#include <ctype.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "FixPeer.h"
#include "Watchdog.h"
#include "dllkorzclir.h"
#include "ut/dtime.h"
#include "ut/sema.h"
#include "ut/ufile.h"

// A row's name in a failure's report.
void PrintTo(const uOwnFile_t &f, std::ostream *os)
{
    *os << f.name;
}

namespace
{

const char *const kPeerDay = "2026-03-10"; // the local date of the tests' manual clock

struct PlantedThing {
    const char *what;
    // Makes it at path; outside is a plain file beyond the session's folders.
    std::function<bool(const std::string &path, const std::string &outside)> make;
    mode_t type;
    int why;
};
const PlantedThing kPlanted[] = {
    {"a FIFO",
     [](const std::string &p, const std::string &) { return mkfifo(p.c_str(), 0644) == 0; },
     S_IFIFO, UF_WHY_NOT_PLAIN},
    {"a link to /dev/zero",
     [](const std::string &p, const std::string &) { return symlink("/dev/zero", p.c_str()) == 0; },
     S_IFLNK, UF_WHY_LINK},
    {"a folder",
     [](const std::string &p, const std::string &) { return mkdir(p.c_str(), 0755) == 0; }, S_IFDIR,
     UF_WHY_FOLDER},
    {"a link outside the folder",
     [](const std::string &p, const std::string &outside) {
         return symlink(outside.c_str(), p.c_str()) == 0;
     },
     S_IFLNK, UF_WHY_LINK},
};

std::string withWord(std::string text, const std::string &word, const std::string &by)
{
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + by.size()))
        text.replace(at, word.size(), by);
    return text;
}

// A lock file's name holds its session's folder flat.
std::string lockFlat(std::string path)
{
    for (char &c : path)
        if (c == '/' || c == '\\')
            c = '$';
    return path;
}

class OwnFiles : public ::testing::TestWithParam<uOwnFile_t>
{
  protected:
    void SetUp() override
    {
        semaSetDir(locks().c_str());
        std::filesystem::copy_file(std::string(KORZ_SOURCE_DIR) + "/data/ziravor.ini", profile());
        std::ofstream(outside / "kept") << "kept\n";
    }
    void TearDown() override { semaSetDir(nullptr); }

    std::string base() const { return peer.base(); }
    std::string locks() const { return base() + "/locks"; }
    std::string profile() const { return base() + "/ziravor.ini.ini"; }
    // Where the library looks for the file, and the name it opens it by.
    std::string pathOf(const std::string &name) const
    {
        std::string path = withWord(name, "LOCKS/", locks() + "/");
        path = withWord(path, "CWD/", base() + "/");
        path = withWord(path, "PROFILE", profile());
        if (name.compare(0, 6, "LOCKS/") == 0)
            path = withWord(path, "BASE", lockFlat(base()));
        path = withWord(path, "BASE", base());
        path = withWord(path, "DAY", kPeerDay);
        path = withWord(path, "SENDER", "KORZ01");
        path = withWord(path, "TARGET", "GW01");
        return withWord(path, ".N", ".1");
    }
    std::string openedAs(const std::string &name) const
    {
        return name.compare(0, 4, "CWD/") == 0 ? name.substr(4) : pathOf(name);
    }

    // The message channel's connect, the gateway answering the Logon of one
    // that gets so far; a connect that succeeds is closed again.
    bool connected()
    {
        std::atomic<bool> done{false};
        std::thread gateway([&] {
            while (!done && !peer.gw().acceptOne(20)) {
            }
            if (done)
                return;
            peer.read();
            peer.send(peer.logonAnswer());
        });
        int err = 0;
        msgCliHdl *h = msgCliFixConn("KORZ01", "GW01", base().c_str(), "127.0.0.1",
                                     peer.gw().port(), 30, profile().c_str(), &err);
        done = true;
        gateway.join();
        if (!h)
            return false;
        std::thread logout([&] {
            if (!peer.readType("5").empty())
                peer.send(peer.msg("5", ""));
        });
        msgCliFixDisconn(h);
        logout.join();
        return true;
    }

    // What the library used the file for: a connect, or the holiday list of
    // the current folder (true when a listed day counts as a holiday).
    bool used(uFileKind_t kind)
    {
        if (kind != UF_HOLIDAYS)
            return connected();
        char old[PATH_MAX];
        if (!getcwd(old, sizeof old) || chdir(base().c_str()) != 0)
            return true;
        dlogSetPath((base() + "/plog/H.dll").c_str());
        uHolidayReset();
        bool listed = uUSHoliday(1, 1, 3) == 1;
        uHolidayReset();
        EXPECT_EQ(chdir(old), 0);
        return listed;
    }

    // Every line the library logged: its files and standard output.
    std::string logged(const std::string &out) const
    {
        std::string text = out;
        for (const auto &e : std::filesystem::recursive_directory_iterator(base()))
            if (e.is_regular_file() && e.path().string().find("/plog/") != std::string::npos)
                text += uttest::readFile(e.path().string());
        return text;
    }

    FixPeer peer;
    uttest::TempDir outside;
};

} // namespace

TEST_P(OwnFiles, RefusedWithoutWaitingWhateverStandsAtItsName)
{
    const uOwnFile_t &f = GetParam();
    SCOPED_TRACE(f.name);
    const std::string path = pathOf(f.name);
    for (const PlantedThing &s : kPlanted) {
        SCOPED_TRACE(s.what);
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        ASSERT_TRUE(s.make(path, outside / "kept"));
        testing::internal::CaptureStdout();
        bool wentOn;
        {
            korztest::Watchdog watchdog(std::string(f.name) + " with " + s.what, 10);
            wentOn = used(f.kind);
        }
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_FALSE(wentOn) << "the library took it";
        char refused[PATH_MAX + 1];
        long long detail = -1;
        EXPECT_EQ(cliRefusedFile(refused, sizeof refused, &detail), s.why);
        EXPECT_EQ(std::string(refused), openedAs(f.name));
        EXPECT_NE(logged(out).find(openedAs(f.name)), std::string::npos) << "no line names it";
        // What stood there stands as it was, and nothing went through a link.
        struct stat st;
        ASSERT_EQ(lstat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & S_IFMT, s.type);
        EXPECT_EQ(uttest::readFile(outside / "kept"), "kept\n");
    }
    // A file read whole is read to its bound: one byte more is refused.
    if (f.how != UF_READ)
        return;
    std::filesystem::remove_all(path);
    std::ofstream(path).close();
    std::filesystem::resize_file(path, f.bound + 1);
    bool wentOn;
    {
        korztest::Watchdog watchdog(std::string(f.name) + " past its bound", 10);
        wentOn = used(f.kind);
    }
    EXPECT_FALSE(wentOn);
    char refused[PATH_MAX + 1];
    long long detail = -1;
    EXPECT_EQ(cliRefusedFile(refused, sizeof refused, &detail), UF_WHY_TOO_LARGE);
    EXPECT_EQ(std::string(refused), openedAs(f.name));
    EXPECT_EQ(detail, (long long)f.bound);
}

INSTANTIATE_TEST_SUITE_P(LibraryFiles, OwnFiles, ::testing::ValuesIn([] {
                             int count = 0;
                             const uOwnFile_t *files = uOwnFiles(&count);
                             return std::vector<uOwnFile_t>(files, files + count);
                         }()),
                         [](const ::testing::TestParamInfo<uOwnFile_t> &i) {
                             std::string name;
                             for (const char *c = i.param.name; *c; ++c)
                                 name += isalnum((unsigned char)*c) ? *c : '_';
                             return name;
                         });
