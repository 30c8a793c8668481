// korzgw's kept files are replaced whole through a temporary file that is
// synced to the disk before the rename: a failed write leaves the old file
// and no temporary behind, and says which step failed; the new file is its
// owner's alone. That no other source of korzgw opens a file is a source rule
// (cmake/SourceRules/KorzgwFiles.rules, KorzgwFilesPlace.*).
#include "stores/GatewayIo.h"
#include "FaultPoints.h"
#include "GatewayTestSupport.h"
#include "SystemCalls.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using korzgw::replaceFileDurably;

namespace
{

template <class Call> Call systemCall(const char *name)
{
    Call call = nullptr;
    void *found = ::dlsym(RTLD_NEXT, name);
    std::memcpy(&call, &found, sizeof call);
    return call;
}

} // namespace

std::vector<std::string> *korztest::NotedCalls::noted_ = nullptr;

namespace
{

// Notes "sync PATH" for a sync of the descriptor that succeeded.
void noteSync(int fd, int rc)
{
    char path[4096];
    const ssize_t n =
        ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path, sizeof path);
    if (korztest::NotedCalls::noted() && rc == 0 && n > 0)
        korztest::NotedCalls::noted()->push_back("sync " + std::string(path, size_t(n)));
}

} // namespace

// This program's own fdatasync(), fsync() and rename(), which korzgw's stores
// linked into it reach first: each notes the call once the system's has
// succeeded. Its pwrite() and write() are below them.
extern "C" int fdatasync(int fd)
{
    static const auto system = systemCall<int (*)(int)>("fdatasync");
    const int rc = system(fd);
    noteSync(fd, rc);
    return rc;
}

extern "C" int fsync(int fd)
{
    static const auto system = systemCall<int (*)(int)>("fsync");
    const int rc = system(fd);
    noteSync(fd, rc);
    return rc;
}

extern "C" int rename(const char *from, const char *to) noexcept
{
    static const auto system = systemCall<int (*)(const char *, const char *)>("rename");
    const int rc = system(from, to);
    if (korztest::NotedCalls::noted() && rc == 0)
        korztest::NotedCalls::noted()->push_back("rename " + std::string(from) + " " + to);
    return rc;
}

std::string korztest::HalfWrites::path_;
bool korztest::HalfWrites::full_ = false;

// This program's own pwrite(), which writes only half the bytes it is given
// to the file HalfWrites names, and nothing more after it, as a disk that
// fills up does.
extern "C" ssize_t pwrite(int fd, const void *bytes, size_t count, off_t at)
{
    static const auto system = systemCall<ssize_t (*)(int, const void *, size_t, off_t)>("pwrite");
    if (!korztest::HalfWrites::path().empty()) {
        char path[4096];
        const ssize_t n =
            ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path, sizeof path);
        if (n > 0 && std::string(path, size_t(n)) == korztest::HalfWrites::path()) {
            if (korztest::HalfWrites::full()) {
                errno = ENOSPC;
                return -1;
            }
            korztest::HalfWrites::fill();
            count = count > 1 ? count / 2 : count;
        }
    }
    return system(fd, bytes, count, at);
}

std::atomic<bool> korztest::FailingWakeUps::on_{false};

// This program's own write(), which fails with EIO for an eventfd while
// FailingWakeUps says so.
extern "C" ssize_t write(int fd, const void *bytes, size_t count)
{
    static const auto system = systemCall<ssize_t (*)(int, const void *, size_t)>("write");
    if (korztest::FailingWakeUps::on()) {
        char path[64];
        const ssize_t n =
            ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path, sizeof path);
        if (n > 0 && std::string(path, size_t(n)) == "anon_inode:[eventfd]") {
            errno = EIO;
            return -1;
        }
    }
    return system(fd, bytes, count);
}

namespace
{

bool onDisk(const std::string &path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

TEST(GatewayIoTest, AFileIsReplacedWholeOrNotAtAll)
{
    const std::string dir = korztest::tempDir();
    const std::string kept = dir + "/quotas.csv";
    korztest::writeFileBytes(kept, "old quotas\n");
    std::string error;
    // Its owner's alone, whatever the umask: a kept table may hold passwords.
    for (const mode_t umask : {0000, 0277}) {
        const mode_t was = ::umask(umask);
        const bool replaced = replaceFileDurably(kept, "new quotas\n", kept + ".part", error);
        ::umask(was);
        ASSERT_TRUE(replaced) << error;
        EXPECT_EQ(korztest::readFileBytes(kept), "new quotas\n");
        EXPECT_FALSE(onDisk(kept + ".part"));
        struct stat st;
        ASSERT_EQ(::stat(kept.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u) << umask;
    }

    struct Case {
        const char *what;
        std::string temp, target, error;
    } cases[] = {
        {"no folder for the temporary file", dir + "/gone/quotas.csv.part", kept,
         "cannot write " + dir + "/gone/quotas.csv.part: No such file or directory"},
        {"a folder in the way of the file", kept + ".part", dir,
         "cannot replace " + dir + ": Directory not empty"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        error.clear();
        EXPECT_FALSE(replaceFileDurably(c.target, "lost\n", c.temp, error));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(korztest::readFileBytes(kept), "new quotas\n");
        EXPECT_FALSE(onDisk(c.temp));
    }
    std::system(("rm -rf '" + dir + "'").c_str());
}

// A temporary file left by its name, a link planted there too, is never
// written through: the new file is made fresh, what the link names stays as
// it was (or is not made), and the kept file is a plain file afterwards.
TEST(GatewayIoTest, ATemporaryFileIsMadeFreshNeverThroughALink)
{
    const std::string dir = korztest::tempDir();
    const std::string kept = dir + "/users.csv", temp = kept + ".new";
    const std::string outside = dir + "/outside";
    struct Case {
        const char *what;
        std::string make;
        bool outsideKept;
    } cases[] = {
        {"a link to a file",
         "echo passwords > '" + outside + "' && ln -s '" + outside + "' '" + temp + "'", true},
        {"a link to no file", "ln -s '" + outside + "' '" + temp + "'", false},
        {"a file left behind", "echo torn > '" + temp + "' && chmod 444 '" + temp + "'", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::system(("rm -f '" + dir + "'/*").c_str());
        korztest::writeFileBytes(kept, "old users\n");
        ASSERT_EQ(std::system(c.make.c_str()), 0);
        std::string error;
        ASSERT_TRUE(replaceFileDurably(kept, "new users\n", temp, error)) << error;
        struct stat st;
        ASSERT_EQ(::lstat(kept.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(korztest::readFileBytes(kept), "new users\n");
        EXPECT_FALSE(onDisk(temp));
        EXPECT_EQ(onDisk(outside), c.outsideKept);
        if (c.outsideKept)
            EXPECT_EQ(korztest::readFileBytes(outside), "passwords\n");
    }
    std::system(("rm -rf '" + dir + "'").c_str());
}

// A file replaced (the day store written anew) is synced to the disk before
// it is renamed over the old one, and its folder after: a power cut leaves
// the old file or the new one whole.
TEST(GatewayIoTest, ATemporaryFileIsSyncedBeforeItIsRenamed)
{
    const std::string dir = korztest::tempDir();
    const std::string day = dir + "/day.store";
    korztest::NotedCalls noted;
    std::string error;
    ASSERT_TRUE(korzgw::replaceFileDurably(day, "the day\n", day + ".new", error)) << error;
    const size_t renamed = noted.at("rename " + day + ".new " + day);
    ASSERT_LT(renamed, noted.calls.size());
    EXPECT_LT(noted.at("sync " + day + ".new"), renamed);
    EXPECT_GT(noted.at("sync " + dir), renamed);
    std::system(("rm -rf '" + dir + "'").c_str());
}

// Each step of a replacement made to fail at its fault point, as a full disk
// or an I/O error does: until the rename it is refused (the old file whole,
// no temporary file left); a folder that cannot be synced after it leaves
// what is on disk unknown, and the store torn, which takes no more writes.
TEST(GatewayIoTest, AFailedStepRefusesTheReplacementOrTearsTheStore)
{
    struct Case {
        const char *point;
        int failure;
        const char *error;
        bool replaced, torn;
    } cases[] = {
        {"store/fail/day.store/open", ENOSPC, "cannot write {day}.new: No space left on device",
         false, false},
        {"store/fail/day.store/write", ENOSPC, "cannot write {day}.new: No space left on device",
         false, false},
        {"store/fail/day.store/sync", EIO, "cannot write {day}.new: Input/output error", false,
         false},
        {"store/fail/day.store/rename", EIO, "cannot replace {day}: Input/output error", false,
         false},
        {"store/fail/day.store/folder", EIO,
         "cannot sync the folder {dir} of {day}: Input/output error", true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.point);
        const std::string dir = korztest::tempDir();
        const std::string day = dir + "/day.store";
        korztest::writeFileBytes(day, "old day\n");
        ASSERT_TRUE(korztest::failOnceHere(c.point, c.failure));
        std::string error;
        EXPECT_FALSE(korzgw::replaceFileDurably(day, "new day\n", day + ".new", error));
        fiu_disable(c.point);
        std::string expected = c.error;
        for (const auto &name : {std::make_pair("{day}", day), std::make_pair("{dir}", dir)})
            if (expected.find(name.first) != std::string::npos)
                expected.replace(expected.find(name.first), strlen(name.first), name.second);
        EXPECT_EQ(error, expected);
        EXPECT_EQ(korztest::readFileBytes(day), c.replaced ? "new day\n" : "old day\n");
        EXPECT_FALSE(onDisk(day + ".new"));
        EXPECT_EQ(korzgw::tornStore(dir).empty(), !c.torn) << korzgw::tornStore(dir);
        // A torn store is written no more until korzgw starts again.
        EXPECT_EQ(replaceFileDurably(day, "later\n", day + ".new", error), !c.torn);
        std::system(("rm -rf '" + dir + "'").c_str());
    }
}

} // namespace
