// Every file the client reads from its own folders is opened without waiting,
// taken only as a plain file and read up to its bound, through one place:
// each file of the client's own list, with something else in its place, is
// refused by every reader of the platform at once and named in the log once.
// That no source of the client reads or writes a file any other way is a
// source rule (cmake/SourceRules/ClientFiles.rules, ClientFilesPlace.*).
#include "platform/ClientFiles.h"
#include "LogRecorder.h"
#include "TestFiles.h"
#include "Watchdog.h"
#include "platform/ArchiveFiles.h"
#include "platform/Big5Text.h"
#include "platform/IniFile.h"

#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace korz;
using korztest::LogRecorder;

namespace
{

// What is planted where the client expects its file, a file of exactly its
// bound and one a byte past it for the last two; false when this system does not let the test make
// it (a device without the right to).
struct Kind {
    const char *what;
    std::function<bool(const std::string &path, size_t bound)> make;
    bool refused;
    // Read by ClientFiles::File alone, whose read keeps the bound (every
    // other reader reads through it).
    bool byTheFileAlone = false;
    // The reason the log gives for a refusal, "%b" standing for the bound.
    const char *reason = "";
};
const Kind kKinds[] = {
    {"a plain file",
     [](const std::string &p, size_t) {
         korztest::writeFileBytes(p, "[a]\n");
         return true;
     },
     false},
    {"a link to a plain file",
     [](const std::string &p, size_t) {
         korztest::writeFileBytes(p + ".real", "[a]\n");
         return ::symlink((p + ".real").c_str(), p.c_str()) == 0;
     },
     false},
    {"a FIFO", [](const std::string &p, size_t) { return ::mkfifo(p.c_str(), 0644) == 0; }, true,
     false, "不是一般檔案"},
    {"a link to /dev/zero",
     [](const std::string &p, size_t) { return ::symlink("/dev/zero", p.c_str()) == 0; }, true,
     false, "不是一般檔案"},
    {"a character device",
     [](const std::string &p, size_t) {
         return ::mknod(p.c_str(), S_IFCHR | 0644, makedev(1, 3)) == 0;
     },
     true, false, "不是一般檔案"},
    {"a folder", [](const std::string &p, size_t) { return ::mkdir(p.c_str(), 0755) == 0; }, true,
     false, "是目錄"},
    {"exactly its bound",
     [](const std::string &p, size_t bound) {
         korztest::writeFileBytes(p, "[a]\n");
         return ::truncate(p.c_str(), off_t(bound)) == 0;
     },
     false, true},
    {"one byte past its bound",
     [](const std::string &p, size_t bound) {
         korztest::writeFileBytes(p, "");
         return ::truncate(p.c_str(), off_t(bound + 1)) == 0;
     },
     true, false, "大小超過 %b 位元組，超出程式讀取的上限"},
};

std::string replaced(std::string text, const std::string &word, const std::string &by)
{
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + by.size()))
        text.replace(at, word.size(), by);
    return text;
}

// The platform's readers of a file; each says whether it read it.
struct Reader {
    const char *name;
    std::function<bool(const std::string &path, const std::string &scratch)> read;
};
const Reader kReaders[] = {
    {"ClientFiles::readFile",
     [](const std::string &p, const std::string &) {
         std::string bytes;
         return ClientFiles::readFile(p, bytes) == ClientFiles::Read::Ok;
     }},
    {"ClientFiles::File::read",
     [](const std::string &p, const std::string &) {
         ClientFiles::File f(p);
         char buffer[4096];
         ssize_t got = 0;
         while ((got = f.read(buffer, sizeof buffer)) > 0) {
         }
         return got == 0;
     }},
    {"IniFile",
     [](const std::string &p, const std::string &) {
         return IniFile(p).hasSection("a") && !IniFile(p).isUnreadable();
     }},
    {"ArchiveFiles::Untar",
     [](const std::string &p, const std::string &scratch) {
         return ArchiveFiles::Untar(p, scratch) >= 0;
     }},
    {"ArchiveFiles::Gunzip",
     [](const std::string &p, const std::string &scratch) {
         return ArchiveFiles::Gunzip(p, scratch) >= 0;
     }},
};

class OwnFiles : public ::testing::TestWithParam<ClientFiles::OwnFile>
{
  protected:
    std::string root() const { return dir.path().toStdString() + "/"; }
    // The place of a name of the list.
    std::string pathOf(const std::string &name) const
    {
        std::string path = replaced(name, "DATA/", root() + "data/");
        path = replaced(path, "PROGRAM/", root() + "bin/");
        path = replaced(path, "CONFIG/", root() + "config/");
        path = replaced(path, "USER", "dealer1");
        return replaced(path, "*", "Group.ini");
    }
    QTemporaryDir dir;
};

} // namespace

TEST_P(OwnFiles, IsReadOnlyAsAPlainFileUpToItsBoundAndARefusalIsNamedOnce)
{
    const std::string path = pathOf(GetParam().name);
    ASSERT_EQ(ClientFiles::boundOf(path), GetParam().bound);
    const std::string scratch = root() + "scratch";
    QDir().mkpath(QString::fromStdString(path.substr(0, path.rfind('/'))));
    for (const Kind &kind : kKinds) {
        SCOPED_TRACE(kind.what);
        QDir(QString::fromStdString(scratch)).removeRecursively();
        QDir().mkpath(QString::fromStdString(scratch));
        const auto clear = [&] {
            ::rmdir(path.c_str());
            std::remove(path.c_str());
            std::remove((path + ".real").c_str());
        };
        clear();
        // A file that reads again is named again when it is refused again.
        korztest::writeFileBytes(path, "[a]");
        std::string bytes;
        ASSERT_EQ(ClientFiles::readFile(path, bytes), ClientFiles::Read::Ok);
        clear();
        if (!kind.make(path, GetParam().bound))
            continue;

        LogRecorder log;
        korztest::Watchdog watchdog(std::string(GetParam().name) + ", " + kind.what);
        for (const Reader &reader : kReaders) {
            if (kind.byTheFileAlone && std::string(reader.name) != "ClientFiles::File::read")
                continue;
            SCOPED_TRACE(reader.name);
            const bool read = reader.read(path, scratch);
            if (kind.refused)
                EXPECT_FALSE(read);
            else if (std::string(reader.name).compare(0, 11, "ClientFiles") == 0 ||
                     std::string(reader.name) == "IniFile")
                EXPECT_TRUE(read);
        }
        // An archive refused so says why, never that it is no archive.
        if (kind.refused)
            for (const auto unpack : {ArchiveFiles::Gunzip, ArchiveFiles::Untar}) {
                std::string why;
                EXPECT_LT(unpack(path, scratch, &why), 0);
                EXPECT_NE(why.find(path + big5("：")), std::string::npos) << why;
            }
        // In the log's language, with the path and the reason.
        const std::string said =
            big5("無法讀取 ") + path + big5("：") +
            replaced(big5(kind.reason), "%b", std::to_string(GetParam().bound));
        int named = 0;
        for (const auto &l : log.lines)
            named += l.first == said && l.second == 1;
        // Named once, however often it is read.
        EXPECT_EQ(named, kind.refused ? 1 : 0) << (log.lines.empty() ? "" : log.lines[0].first);
    }
}

INSTANTIATE_TEST_SUITE_P(ClientFiles, OwnFiles, ::testing::ValuesIn(ClientFiles::ownFiles()),
                         [](const ::testing::TestParamInfo<ClientFiles::OwnFile> &info) {
                             std::string id;
                             for (const char *c = info.param.name; *c; ++c)
                                 id += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return id;
                         });
