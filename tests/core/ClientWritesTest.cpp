// The client's own writers of the core, each with something else standing
// at the name it writes: none waits, none writes through a link, and what
// stands there as a folder stays.
#include "LogRecorder.h"
#include "ProgramFolder.h"
#include "TestFiles.h"
#include "Watchdog.h"
#include "core/main/StartupConfig.h"
#include "core/session/FixChannels.h"
#include "core/session/TFIXFILE.h"
#include "core/session/TFIXMSG.h"
#include "core/windows/SystemLogModel.h"
#include "platform/Big5Text.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "platform/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace korz;

namespace
{

// Each entry names a kind of object to plant at a writer's name, and make reports whether creating
// it succeeded; the test asserts that it did, so a failed symlink, mkfifo or mkdir stops that case
// instead of quietly testing an empty name.
struct Planted {
    const char *what;
    std::function<bool(const std::string &path)> make;
};
const Planted kPlanted[] = {
    {"a link to a plain file",
     [](const std::string &p) {
         // The link's target, path + ".real", holds "[a]\r\n". Only this entry makes a ".real"
         // file, so the later check that it still holds these bytes applies to this case alone and
         // shows that nothing wrote through the link.
         korztest::writeFileBytes(p + ".real", "[a]\r\n");
         return ::symlink((p + ".real").c_str(), p.c_str()) == 0;
     }},
    {"a FIFO", [](const std::string &p) { return ::mkfifo(p.c_str(), 0644) == 0; }},
    {"a link to /dev/zero",
     [](const std::string &p) { return ::symlink("/dev/zero", p.c_str()) == 0; }},
    {"a folder", [](const std::string &p) { return ::mkdir(p.c_str(), 0755) == 0; }},
};

// The session's settings file in the program folder's root, as the login
// writes it into its connection folder.
bool writeSessionIni(korztest::ProgramFolder &p)
{
    // WriteSessionIni needs a FixChannels, which is built over a message component and a file
    // component.
    TFIXMSG msg;
    TFIXFILE file;
    FixChannels channels(msg, file, p.ini(), p.bin() + "ziravor.ini", p.root());
    // The root is passed with its last character dropped; for a root such as "/tmp/x/" that is
    // "/tmp/x". The returned bool is what the second test compares with each row's expectation.
    return channels.WriteSessionIni(p.root().substr(0, p.root().size() - 1));
}

// A writer of the client: the name it writes in a fresh program folder, and
// the write.
struct Writer {
    const char *what;
    // Several writers ignore the path they are given and write to a name of their own, so path
    // must build exactly that name from the same folder.
    std::function<std::string(const korztest::ProgramFolder &)> path;
    std::function<void(korztest::ProgramFolder &, const std::string &path)> write;
};
const Writer kWriters[] = {
    {"the message log's day file",
     [](const korztest::ProgramFolder &p) { return p.root() + "S" + Clock::yyyymmdd() + ".log"; },
     [](korztest::ProgramFolder &p, const std::string &) {
         // With the root as its prefix, the log's day file is root + "S" + yyyymmdd + ".log",
         // which is the name that path builds from the same clock.
         SystemLogModel log(p.root());
         log.AddLog("a line", 0);
     }},
    {"the message log saved",
     [](const korztest::ProgramFolder &p) { return p.root() + "saved.log"; },
     [](korztest::ProgramFolder &p, const std::string &path) {
         // The "log-" prefix sends the day log elsewhere, so only SaveToFile touches the planted
         // name.
         SystemLogModel log(p.root() + "log-");
         log.AddLog("a line", 0);
         log.SaveToFile(path);
     }},
    {"the program's ini file made where there is none",
     [](const korztest::ProgramFolder &p) { return p.ini(); },
     [](korztest::ProgramFolder &p, const std::string &) {
         StartupConfig(p.folders).EnsureAppIni();
     }},
    {"a file copied at the start",
     [](const korztest::ProgramFolder &p) { return p.root() + "copy.ini"; },
     [](korztest::ProgramFolder &p, const std::string &path) {
         copyFileBytes(p.bin() + "ziravor.ini", path, ClientFiles::Written::ProfileSource);
     }},
    {"the single instance's lock",
     [](const korztest::ProgramFolder &p) {
         // The lock path comes from a SingleInstance with the same root and key "t" that claim
         // uses, encoded with QFile::encodeName so the name matches the bytes on disk.
         return QFile::encodeName(SingleInstance(p.root(), QStringLiteral("t")).lockPath())
             .toStdString();
     },
     [](korztest::ProgramFolder &p, const std::string &) {
         SingleInstance(p.root(), QStringLiteral("t")).claim();
     }},
    {"the ini writer", [](const korztest::ProgramFolder &p) { return p.root() + "Group.ini"; },
     [](korztest::ProgramFolder &, const std::string &path) {
         IniFile(path).writeString("a", "b", "c");
     }},
    {"the FIX session's settings",
     [](const korztest::ProgramFolder &p) { return p.root() + "korzMsgSvr.ini"; },
     [](korztest::ProgramFolder &p, const std::string &) { writeSessionIni(p); }},
};

// lstat is used so that a link reports S_IFLNK and not its target's kind; 0 means nothing stands
// at the path, and masking with S_IFMT keeps only the file-type bits.
mode_t kindAt(const std::string &path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}

} // namespace

TEST(ClientWrites, NoWriterOfTheCoreWaitsOrWritesThroughALink)
{
    // Every writer is crossed with every planted kind, 7 × 4 = 28 cases, each in a fresh
    // ProgramFolder.
    for (const Writer &w : kWriters)
        for (const Planted &planted : kPlanted) {
            SCOPED_TRACE(std::string(w.what) + ", " + planted.what);
            korztest::ProgramFolder p;
            const std::string path = w.path(p);
            // A fresh folder may already hold a file at this name, such as the ini. mkfifo,
            // symlink and mkdir all fail on an existing name, so it is removed first.
            QFile::remove(QString::fromStdString(path));
            ASSERT_TRUE(planted.make(path));
            const mode_t before = kindAt(path);
            {
                // The watchdog, named after the case, spans only the write, so a writer that
                // blocks is reported under this case's name.
                korztest::Watchdog watchdog(std::string(w.what) + ", " + planted.what, 10);
                w.write(p, path);
            }
            // Only a folder has to stay what it was; any other planted kind may be replaced.
            if (before == S_IFDIR)
                EXPECT_EQ(kindAt(path), mode_t(S_IFDIR));
            if (kindAt(path + ".real") == S_IFREG)
                EXPECT_EQ(korztest::readFileBytes(path + ".real"), "[a]\r\n");
        }
}

// The library takes its settings file only as a plain file: one the dealer
// may have edited stays as it is, a link becomes a plain file of the values
// it led to, anything else a plain file of the defaults; a folder stays, and
// the log names it.
TEST(ClientWrites, TheSessionIniBecomesAPlainFileKeepingTheValuesItHeld)
{
    // The defaults have spaces around '=' and the hand-edited file has none; the comparisons are
    // byte-exact, so an edited file must come back exactly as it was written.
    const std::string defaults = "[CLIENT]\r\nLogSendAPMsg = N\r\nLogBody = N\r\nLogHBT = 2\r\n";
    const std::string edited = "[CLIENT]\r\nLogHBT=0\r\nResend=N\r\n";
    const struct {
        const char *what;
        std::function<bool(const std::string &path)> make;
        bool written;
        // holds refers to defaults or edited, which outlive the rows.
        const std::string &holds;
    } rows[] = {
        {"nothing", [](const std::string &) { return true; }, true, defaults},
        {"a plain file edited by hand",
         [&](const std::string &p) {
             korztest::writeFileBytes(p, edited);
             return true;
         },
         true, edited},
        {"a link to a plain file",
         [&](const std::string &p) {
             korztest::writeFileBytes(p + ".real", edited);
             return ::symlink((p + ".real").c_str(), p.c_str()) == 0;
         },
         true, edited},
        {"a FIFO", [](const std::string &p) { return ::mkfifo(p.c_str(), 0644) == 0; }, true,
         defaults},
        {"a link to /dev/zero",
         [](const std::string &p) { return ::symlink("/dev/zero", p.c_str()) == 0; }, true,
         defaults},
        {"a folder", [](const std::string &p) { return ::mkdir(p.c_str(), 0755) == 0; }, false,
         defaults},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.what);
        korztest::ProgramFolder p;
        const std::string path = p.root() + "korzMsgSvr.ini";
        ASSERT_TRUE(r.make(path));
        // The recorder is made after the plant, so it holds only what the write logs.
        korztest::LogRecorder log;
        bool written;
        {
            korztest::Watchdog watchdog(std::string("the session's settings at ") + r.what, 10);
            written = writeSessionIni(p);
        }
        EXPECT_EQ(written, r.written);
        // Only the folder row refuses: the folder stays, and the log line (in Big5) names the
        // path.
        if (!r.written) {
            EXPECT_EQ(kindAt(path), mode_t(S_IFDIR));
            EXPECT_TRUE(log.contains(big5("無法寫入 ") + path));
            continue;
        }
        EXPECT_EQ(kindAt(path), mode_t(S_IFREG));
        EXPECT_EQ(korztest::readFileBytes(path), r.holds);
        // This is true only in the link row, and its target must still hold the edited bytes.
        if (kindAt(path + ".real") == S_IFREG)
            EXPECT_EQ(korztest::readFileBytes(path + ".real"), edited);
    }
}
