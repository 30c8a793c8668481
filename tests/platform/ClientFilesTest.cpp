// Every file the client reads from its own folders is opened without waiting,
// taken only as a plain file and read up to its bound, through one place:
// each file of the client's own list, with something else in its place, is
// refused by every reader of the platform at once and named in the log once;
// and no source of the client reads a file any other way.
#include "platform/ClientFiles.h"
#include "LogRecorder.h"
#include "TestFiles.h"
#include "Watchdog.h"
#include "platform/ArchiveFiles.h"
#include "platform/IniFile.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <regex>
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
    {"a FIFO", [](const std::string &p, size_t) { return ::mkfifo(p.c_str(), 0644) == 0; }, true},
    {"a link to /dev/zero",
     [](const std::string &p, size_t) { return ::symlink("/dev/zero", p.c_str()) == 0; }, true},
    {"a character device",
     [](const std::string &p, size_t) {
         return ::mknod(p.c_str(), S_IFCHR | 0644, makedev(1, 3)) == 0;
     },
     true},
    {"a folder", [](const std::string &p, size_t) { return ::mkdir(p.c_str(), 0755) == 0; }, true},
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
     true},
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
                EXPECT_NE(why.find(path + ": "), std::string::npos) << why;
            }
        int named = 0;
        for (const auto &l : log.lines)
            named +=
                l.first.find("cannot read " + path + ": ") != std::string::npos && l.second == 1;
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

// No source of the client opens a file to read or write it but the one
// place: each way C, C++, POSIX, Qt and libarchive have to read or write a
// file is looked for in every source under client/.
TEST(ClientFilesPlace, NoSourceOfTheClientReadsAFileAnyOtherWay)
{
    // Each way: a word every such line holds (looked for first), and the
    // pattern.
    const struct {
        const char *what;
        const char *word;
        std::regex pattern;
    } ways[] = {
        {"an input file stream", "fstream", std::regex(R"(\b(i?fstream)\b)")},
        {"a C file opened to read", "fopen", std::regex(R"(\bfopen\s*\([^;]*"r)")},
        {"a C read", "fread", std::regex(R"(\bfread\s*\()")},
        {"a Qt file opened to read", "QIODevice::Read",
         std::regex(R"(QIODevice::Read(Only|Write))")},
        {"a Qt stream or settings file", "Q",
         std::regex(R"(\b(QTextStream|QDataStream|QSettings)\b)")},
        {"a Qt file copied or mapped", "p", std::regex(R"(QFile::copy|\bmmap\s*\()")},
        {"a picture loaded from a file", "Q",
         std::regex(R"(QImageReader|QMovie|QPixmap\s*\(\s*Q?[Ss]tring)")},
        {"a POSIX open to read", "O_RD", std::regex(R"(\bopen\s*\([^;]*O_(RDONLY|RDWR))")},
        {"libarchive reading a file itself", "archive_read_open",
         std::regex(R"(archive_read_open_(filename|fd|FILE))")},
        // The writes, which go through ClientFileWrites.
        {"an output file stream", "ofstream", std::regex(R"(\bofstream\b)")},
        {"a C file opened to write", "fopen", std::regex(R"(\bfopen\s*\([^;]*"[wa])")},
        {"a C write", "fwrite", std::regex(R"(\bfwrite\s*\()")},
        {"a Qt file opened to write", "QIODevice",
         std::regex(R"(QIODevice(Base)?::(WriteOnly|Append|Truncate))")},
        {"a Qt save file", "QSaveFile", std::regex(R"(\bQSaveFile\b)")},
        {"a POSIX open to write", "O_",
         std::regex(R"(\bopen(at)?\s*\([^;]*O_(WRONLY|RDWR|CREAT|APPEND|TRUNC))")},
        {"a POSIX file made", "mk", std::regex(R"(\b(mkstemp|mkostemp|mkfifo|mknod)\s*\()")},
        {"a POSIX file created", "creat", std::regex(R"(\bcreat\s*\()")},
        {"a printer writing a file itself", "setOutputFileName",
         std::regex(R"(\bsetOutputFileName\s*\()")},
        {"a Qt lock file", "QLockFile",
         std::regex(R"(make_unique<QLockFile>|\bnew\s+QLockFile\b|\bQLockFile\s+\w+\s*[({])")},
        {"libarchive writing a file itself", "archive_write_open",
         std::regex(R"(archive_write_open_(filename|FILE))")},
    };
    // Where a way is taken and why that is no read of the client's own files.
    const struct {
        const char *file;
        const char *what;
        const char *why;
    } allowed[] = {
        {"platform/ClientFiles.cpp", "a POSIX open to read", "the one place"},
        {"core/windows/TfrmLogo.cpp", "a Qt file opened to read",
         "the logo is a resource built into the program"},
        {"platform/widgets/FormPlacement.cpp", "a Qt stream or settings file",
         "Qt's settings open the registry file only after ClientFiles::checkFile took it"},
        {"platform/Spreadsheet.cpp", "a POSIX open to read",
         "a lock probe on a file the client wrote, which reads nothing"},
        {"platform/ClientFileWrites.cpp", "a POSIX open to write", "the one place of the writes"},
        {"platform/SingleInstance.cpp", "a Qt lock file",
         "its place is cleared by ClientFiles::clearForItsWriter first"},
        {"components/print/TEkPrinter.cpp", "a printer writing a file itself",
         "it prints into the fresh file ClientFiles::writeAtomicallyByName made"},
        {"platform/Spreadsheet.cpp", "a POSIX open to write",
         "a lock probe on a file the client wrote, which writes nothing"},
    };
    const std::string client = std::string(KORZ_SOURCE_DIR) + "/client/";
    std::string found;
    int sources = 0;
    QDirIterator it(QString::fromStdString(client), {"*.cpp", "*.h"}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const std::string path = it.next().toStdString();
        const std::string file = path.substr(client.size());
        ++sources;
        const std::string text = korztest::readFileBytes(path);
        size_t at = 0;
        for (int number = 1; at < text.size(); ++number) {
            const size_t end = std::min(text.find('\n', at), text.size());
            std::string line = text.substr(at, end - at);
            at = end + 1;
            const size_t comment = line.find("//");
            if (comment != std::string::npos)
                line.resize(comment);
            if (line.compare(0, 8, "#include") == 0)
                continue;
            for (const auto &way : ways) {
                if (line.find(way.word) == std::string::npos ||
                    !std::regex_search(line, way.pattern))
                    continue;
                bool fine = false;
                for (const auto &a : allowed)
                    fine = fine || (file == a.file && std::string(way.what) == a.what);
                if (!fine)
                    found +=
                        file + ":" + std::to_string(number) + ": " + way.what + ": " + line + "\n";
            }
        }
    }
    EXPECT_GT(sources, 500);
    EXPECT_EQ(found, "");
}
