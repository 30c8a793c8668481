// Every file the client writes is written through one place: each write of
// the client's own list, with something else standing at its name, neither
// waits nor writes through a link; a file replaced whole is replaced by name,
// one appended to is a plain file or refused, a lock's place is cleared of
// anything but a plain file, and nothing is left beside it.
#include "platform/ClientFileWrites.h"
#include "TestFiles.h"
#include "Watchdog.h"
#include "platform/Big5Text.h"

#include <QDir>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#define FIU_ENABLE 1
#include <fiu-control.h>
#include <fiu.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace korz;
using ClientFiles::How;

namespace
{

// What may stand where the client writes: made at a path (false when this
// system does not let the test make it); whether a file replaced whole takes
// its place (and a lock's writer finds it cleared); and whether it may be
// appended to.
struct Standing {
    const char *what;
    std::function<bool(const std::string &path)> make;
    bool replaced;
    bool appended;
    // Why an append is refused, as the log says it.
    const char *notAppended = "";
};
const Standing kStanding[] = {
    {"nothing", [](const std::string &) { return true; }, true, true},
    {"a plain file",
     [](const std::string &p) {
         korztest::writeFileBytes(p, "old\r\n");
         return true;
     },
     true, true},
    {"a link to a plain file",
     [](const std::string &p) {
         korztest::writeFileBytes(p + ".real", "old\r\n");
         return ::symlink((p + ".real").c_str(), p.c_str()) == 0;
     },
     true, false, "是符號連結"},
    {"a FIFO", [](const std::string &p) { return ::mkfifo(p.c_str(), 0644) == 0; }, true, false,
     "不是一般檔案"},
    {"a link to /dev/zero",
     [](const std::string &p) { return ::symlink("/dev/zero", p.c_str()) == 0; }, true, false,
     "是符號連結"},
    {"a character device",
     [](const std::string &p) { return ::mknod(p.c_str(), S_IFCHR | 0644, makedev(1, 3)) == 0; },
     true, false, "不是一般檔案"},
    {"a folder", [](const std::string &p) { return ::mkdir(p.c_str(), 0755) == 0; }, false, false,
     "是目錄"},
};

std::string withWord(std::string text, const std::string &word, const std::string &by)
{
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + by.size()))
        text.replace(at, word.size(), by);
    return text;
}

mode_t standingAt(const std::string &path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}

class OwnWrites : public ::testing::TestWithParam<ClientFiles::OwnWrite>
{
  protected:
    std::string root() const { return dir.path().toStdString() + "/"; }
    std::string pathOf(const std::string &name) const
    {
        std::string path = withWord(name, "DATA/", root() + "data/");
        path = withWord(path, "EXPORTS/", root() + "exports/");
        path = withWord(path, "CONFIG/", root() + "config/");
        path = withWord(path, "USER", "dealer1");
        return withWord(path, "*", "x");
    }
    QTemporaryDir dir;
};

} // namespace

TEST_P(OwnWrites, NeverWaitsNorWritesThroughALinkWhateverStandsAtItsName)
{
    const ClientFiles::OwnWrite &w = GetParam();
    const std::string path = pathOf(w.name);
    const std::string folder = path.substr(0, path.rfind('/'));
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    // A file replaced whole is written by its descriptor or, for a writer
    // that opens it itself, by the fresh file's name.
    for (const bool byName : {false, true})
        for (const Standing &s : kStanding) {
            if (byName && w.how != How::Replaced)
                continue;
            SCOPED_TRACE(std::string(s.what) + (byName ? ", written by its name" : ""));
            QDir(QString::fromStdString(folder)).removeRecursively();
            QDir().mkpath(QString::fromStdString(folder));
            if (!s.make(path))
                continue;
            const mode_t before = standingAt(path);
            // A FIFO with a reader opens at once: it is refused by its kind.
            const int reader = before == S_IFIFO ? ::open(path.c_str(), O_RDONLY | O_NONBLOCK) : -1;

            std::string error;
            bool wrote = false;
            {
                korztest::Watchdog watchdog(std::string(w.name) + ", " + s.what, 10);
                // Every other way is refused for this write, and changes nothing.
                std::string other;
                if (w.how != How::Appended) {
                    EXPECT_FALSE(ClientFiles::appendFile(w.what, path, "x", &other));
                    EXPECT_EQ(other, big5("無法寫入 ") + path +
                                         big5(w.how == How::Replaced ? "：只能整檔取代"
                                                                     : "：只由其專屬程式寫入"));
                }
                if (w.how != How::Replaced) {
                    EXPECT_FALSE(ClientFiles::writeAtomically(w.what, path, "x", &other));
                    EXPECT_EQ(other, big5("無法寫入 ") + path +
                                         big5(w.how == How::Appended ? "：只能附加寫入"
                                                                     : "：只由其專屬程式寫入"));
                }
                if (w.how != How::Locked) {
                    EXPECT_FALSE(ClientFiles::clearForItsWriter(w.what, path, &other));
                    EXPECT_EQ(other, big5("無法寫入 ") + path + big5("：不是由專屬程式寫入的檔案"));
                }
                EXPECT_EQ(standingAt(path), before);
                if (w.how == How::Appended)
                    wrote = ClientFiles::appendFile(w.what, path, "new\r\n", &error);
                else if (w.how == How::Locked)
                    wrote = ClientFiles::clearForItsWriter(w.what, path, &error);
                else if (byName)
                    wrote = ClientFiles::writeAtomicallyByName(
                        w.what, path,
                        [](const std::string &temp) {
                            korztest::writeFileBytes(temp, "new\r\n");
                            return true;
                        },
                        &error);
                else
                    wrote = ClientFiles::writeAtomically(w.what, path, "new\r\n", &error);
            }
            if (reader >= 0)
                ::close(reader);

            const bool expected = w.how == How::Appended ? s.appended : s.replaced;
            EXPECT_EQ(wrote, expected) << error;
            if (wrote && w.how == How::Locked) {
                // Left for its writer: a plain file as it was, or nothing.
                EXPECT_EQ(standingAt(path), before == S_IFREG ? mode_t(S_IFREG) : 0);
                if (before == S_IFREG)
                    EXPECT_EQ(korztest::readFileBytes(path), "old\r\n");
            } else if (wrote) {
                EXPECT_EQ(standingAt(path), mode_t(S_IFREG));
                const bool kept = w.how == How::Appended && before == S_IFREG;
                EXPECT_EQ(korztest::readFileBytes(path), kept ? "old\r\nnew\r\n" : "new\r\n");
            } else {
                EXPECT_NE(error.find(big5("無法寫入 ") + path + big5("：")), std::string::npos)
                    << error;
                if (w.how == How::Appended)
                    EXPECT_EQ(error, big5("無法寫入 ") + path + big5("：") + big5(s.notAppended));
                EXPECT_EQ(standingAt(path), before);
            }
            // A link's target is never written.
            if (standingAt(path + ".real") == S_IFREG)
                EXPECT_EQ(korztest::readFileBytes(path + ".real"), "old\r\n");
            // Nothing is left beside it.
            const QStringList left = QDir(QString::fromStdString(folder))
                                         .entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                    QDir::NoDotAndDotDot);
            const std::string name = path.substr(path.rfind('/') + 1);
            for (const QString &f : left)
                EXPECT_TRUE(f.toStdString() == name || f.toStdString() == name + ".real")
                    << f.toStdString();
        }
}

INSTANTIATE_TEST_SUITE_P(ClientFiles, OwnWrites, ::testing::ValuesIn(ClientFiles::ownWrites()),
                         [](const ::testing::TestParamInfo<ClientFiles::OwnWrite> &info) {
                             std::string id = std::to_string(info.index) + "_";
                             for (const char *c = info.param.name; *c; ++c)
                                 id += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return id;
                         });

// A kind that writes in several places writes them all one way (howOf takes
// the first row).
TEST(OwnWriteRows, EveryRowOfAKindIsWrittenOneWay)
{
    for (const ClientFiles::OwnWrite &w : ClientFiles::ownWrites()) {
        EXPECT_EQ(w.how, ClientFiles::howOf(w.what)) << w.name;
        EXPECT_STREQ(w.kind, ClientFiles::kindOf(w.what)) << w.name;
    }
}

// Each write's fault point fails it as the disk would (the failnum as the
// reason) and leaves what stood at its name; a point of another file, or
// one disabled, fails nothing.
TEST(WriteFaultPoints, AFailedWriteLeavesTheFileAsItWas)
{
    ASSERT_EQ(fiu_init(0), 0);
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/Group.ini";
    const std::string point = ClientFiles::faultPoint(ClientFiles::Written::IniFile, path);
    EXPECT_EQ(point, "client/write/IniFile" + path);
    const struct {
        const char *way;
        std::function<bool(std::string *error)> write;
    } ways[] = {
        {"replaced",
         [&](std::string *error) {
             return ClientFiles::writeAtomically(ClientFiles::Written::IniFile, path, "new\r\n",
                                                 error);
         }},
        {"replaced by its name",
         [&](std::string *error) {
             return ClientFiles::writeAtomicallyByName(
                 ClientFiles::Written::IniFile, path,
                 [](const std::string &temp) {
                     korztest::writeFileBytes(temp, "new\r\n");
                     return true;
                 },
                 error);
         }},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.way);
        korztest::writeFileBytes(path, "old\r\n");
        for (const int failure : {ENOSPC, EIO}) {
            ASSERT_EQ(fiu_enable(point.c_str(), failure, nullptr, FIU_ONETIME), 0);
            std::string error;
            EXPECT_FALSE(way.write(&error));
            EXPECT_EQ(error, big5("無法寫入 ") + path + big5("：") + std::strerror(failure));
            EXPECT_EQ(korztest::readFileBytes(path), "old\r\n");
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
            // A point that failed once stays in libfiu's table, hiding a
            // pattern enabled later, until it is disabled.
            fiu_disable(point.c_str());
        }
        // The point failed once; a point of every IniFile write only while on.
        ASSERT_EQ(fiu_enable("client/write/ProfileMark/*", ENOSPC, nullptr, 0), 0);
        EXPECT_TRUE(way.write(nullptr));
        fiu_disable("client/write/ProfileMark/*");
        ASSERT_EQ(fiu_enable("client/write/IniFile/*", ENOSPC, nullptr, 0), 0);
        EXPECT_FALSE(way.write(nullptr));
        fiu_disable("client/write/IniFile/*");
        EXPECT_TRUE(way.write(nullptr));
        EXPECT_EQ(korztest::readFileBytes(path), "new\r\n");
    }
    // A file appended to: the piece is not written.
    const std::string log = dir.path().toStdString() + "/S20260302.log";
    ClientFiles::AppendFile file(ClientFiles::Written::SystemLog, log);
    ASSERT_TRUE(file.append("one\r\n"));
    const std::string logPoint = ClientFiles::faultPoint(ClientFiles::Written::SystemLog, log);
    ASSERT_EQ(fiu_enable(logPoint.c_str(), ENOSPC, nullptr, FIU_ONETIME), 0);
    EXPECT_FALSE(file.append("two\r\n"));
    EXPECT_EQ(errno, ENOSPC);
    fiu_disable(logPoint.c_str());
    EXPECT_TRUE(file.append("three\r\n"));
    EXPECT_EQ(korztest::readFileBytes(log), "one\r\nthree\r\n");
}
