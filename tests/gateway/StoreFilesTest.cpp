// Every file korzgw reads or writes is a plain file read up to its bound, and
// none of them holds korzgw: each name of its store (the store's own list)
// and each file of its data folder, with something else planted in its
// place, is refused by name or made fresh, nothing outside the store
// changes, and no start or request waits on it.
#include "FolderBytes.h"
#include "GatewayTestSupport.h"
#include "KorzgwDay.h"
#include "TestFiles.h"
#include "Watchdog.h"
#include "exchange/ControlVerbs.h"
#include "exchange/ExchangeAssembly.h"
#include "exchange/UserAdmin.h"
#include "stores/FileCatalog.h"
#include "stores/GatewayIo.h"
#include "stores/GatewayLog.h"
#include "stores/KeptTables.h"
#include "stores/RecordConverter.h"
#include "stores/StoreLock.h"
#include "transport/FixMessageServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

using namespace korzgw;

namespace
{

// Nothing korzgw reads may hold a case.
using korztest::Watchdog;

// A store as the korzgw of kept tables left it after a day's work: its user
// table (an ID added, one removed), trader and dealer quotas, suspended
// lists, company ranges and stored profiles.
const std::string kOlderStore = std::string(KORZ_SOURCE_DIR) + "/tests/gateway/data/older-store";

using korztest::folderBytes;

// What is planted in place of a file: a shell line, NAME the place, OUTSIDE
// a folder outside the store, DATA korzgw's data folder.
struct Kind {
    const char *what;
    const char *make;
};
const Kind kKinds[] = {
    {"a link to a file outside", "ln -s OUTSIDE/kept.txt NAME"},
    {"a link to no file", "ln -s OUTSIDE/none NAME"},
    {"a link to the data folder's users", "ln -s DATA/gateway/users.csv NAME"},
    {"a link to /dev/zero", "ln -s /dev/zero NAME"},
    {"a FIFO", "mkfifo NAME"},
    {"a character device", "mknod NAME c 1 3"},
    {"a folder", "mkdir NAME && echo inside > NAME/inside"},
    {"a hard link to a file outside", "ln OUTSIDE/kept.txt NAME"},
    {"one byte past its bound", "truncate -s BOUND NAME"},
};

// Whether the text names the path itself (not a longer name it begins).
bool names(const std::string &text, const std::string &path)
{
    for (size_t at = text.find(path); at != std::string::npos; at = text.find(path, at + 1)) {
        const char next = at + path.size() < text.size() ? text[at + path.size()] : ' ';
        if (!std::isalnum(static_cast<unsigned char>(next)) &&
            std::string("._-/").find(next) == std::string::npos)
            return true;
    }
    return false;
}

std::string replaced(std::string text, const std::string &word, const std::string &by)
{
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + by.size()))
        text.replace(at, word.size(), by);
    return text;
}

// A name as a test's name.
std::string testName(const char *name)
{
    std::string id;
    for (const char *c = name; *c; ++c)
        id += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return id;
}

class StoreFilesTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        dir = korztest::tempDir();
        store = dir + "/store";
        outside = dir + "/outside";
        data = dir + "/data";
        ASSERT_EQ(
            std::system(("cp -r '" + korztest::kSampleDataDir + "' '" + data + "' && mkdir '" +
                         outside + "' && echo kept > '" + outside + "/kept.txt'")
                            .c_str()),
            0);
        devices =
            std::system(("mknod '" + dir + "/device' c 1 3 2>/dev/null && rm '" + dir + "/device'")
                            .c_str()) == 0;
    }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }

    // Plants the kind at the path; false when this system does not let the
    // test make it (a device without the right to).
    bool plant(const Kind &kind, const std::string &path, size_t bound)
    {
        if (std::string(kind.what) == "a character device" && !devices)
            return false;
        std::string line = replaced(kind.make, "NAME", "'" + path + "'");
        line = replaced(line, "OUTSIDE", "'" + outside + "'");
        line = replaced(line, "DATA", "'" + data + "'");
        line = replaced(line, "BOUND", std::to_string(bound + 1));
        EXPECT_EQ(std::system(line.c_str()), 0) << line;
        return true;
    }

    // What korzgw said of a run: every line it logged and the reason it
    // stopped, if it did.
    struct Run {
        bool started = false;
        std::string said;
    };

    // korzgw's start in this process as the program makes it (its lock, the
    // exchange with its day store, a FIX session per terminal), then a day
    // that writes every file of its store: dealer1 fetches and uploads his
    // profile, manager1 declares a quota, a suspended list and the company's
    // quote ranges, and the pass is kept.
    Run korzgwDay(bool setAside = false)
    {
        Run run;
        const auto say = [&run](const std::string &line) { run.said += line + "\n"; };
        std::string error;
        StoreLock lock;
        if (!lock.take(store, error)) {
            say(error);
            return run;
        }
        ExchangeOptions options =
            korztest::exchangeOptions([] { return korztest::onDay(5, 9, 30); });
        options.dataDir = data;
        options.storeDir = store;
        options.log = say;
        options.setAsideUnreadDay = setAside;
        ExchangeAssembly exchange(options);
        if (!exchange.build(error)) {
            say(error);
            return run;
        }
        lock.nameHolder();
        GatewayLog log;
        EXPECT_TRUE(log.open(dir + "/korzgw.log", error)) << error;
        FixMessageServer server(exchange.logic(), exchange.converter(), log);
        MessageServerSettings settings;
        settings.port = 0;
        settings.storeDir = store;
        settings.holdMessages = true;
        if (!server.start(settings, error)) {
            say(error);
            return run;
        }
        run.started = true;
        FileCatalog &catalog = exchange.catalog();
        std::string bytes;
        catalog.download(FileCatalog::profileCode(), "dealer1", bytes);
        catalog.upload(FileCatalog::profileCode(), "dealer1", "dealer1's profile");
        const auto send = [&exchange](const std::string &record) {
            // As the library sends it.
            const RecordConverter &converter = exchange.converter();
            std::string type, wire, error;
            std::vector<FixField> fields;
            EXPECT_TRUE(converter.toFix("02" + record, type, fields, error) &&
                        converter.toRecord(type, fields, wire, error))
                << record << ": " << error;
            exchange.logic().receive("KORZT011", wire.substr(2));
        };
        send("0201VQR     0930000000manager1boss1111000102100");
        std::string grant = "0003";
        for (int i = 0; i < 9; ++i)
            grant += "000000004000";
        catalog.upload("023", "manager1", grant + "\r\n");
        send("010502200003093000    023");
        catalog.upload("026", "manager1", "0003\r\n");
        send("010500000003093000    026");
        send("040700000084093000"
             "0000"
             "0001005003010020");
        // Another dealer's quote changes the day: its pass is one the mark names.
        for (ControlVerbs *verbs : exchange.verbs())
            if (verbs->owns("for-quote")) {
                std::istringstream quote("0002 A140101 01 S 3 1.19");
                const std::string answer = verbs->run(
                    "for-quote", quote, [](const std::vector<Envelope> &) { return true; });
                EXPECT_EQ(answer.compare(0, 3, "OK "), 0) << answer;
            }
        if (!exchange.logic().dayStore().flush())
            say(exchange.logic().dayStore().why());
        server.stop();
        return run;
    }

    std::string dir, store, outside, data;
    bool devices = false;
};

// What korzgw makes of a name of its store with a kind planted there.
enum class Planted { Refused, MadeFresh, LeftAsItIs, TakenOver };

Planted expected(const StoreName &name, const Kind &kind)
{
    const bool folder = std::string(kind.what) == "a folder";
    switch (name.use) {
    case StoreUse::Temporary:
        // A folder cannot go: the write that needs its name fails.
        return folder ? Planted::Refused : Planted::MadeFresh;
    case StoreUse::Aside:
    case StoreUse::TakenOver:
        // Only a day store set aside, or an older store taken over, takes
        // its name.
        return Planted::LeftAsItIs;
    case StoreUse::OlderFile:
        // Whatever it is, it is an older store's: moved aside with its
        // tables, never opened.
        return Planted::TakenOver;
    case StoreUse::Folder:
        // An older store's profiles, taken over; only a folder is that.
        return folder ? Planted::TakenOver : Planted::Refused;
    default:
        return Planted::Refused;
    }
}

class EveryStoreName : public StoreFilesTest, public ::testing::WithParamInterface<StoreName>
{
};

TEST_P(EveryStoreName, IsRefusedByNameOrMadeFreshAndNothingOutsideChanges)
{
    const StoreName &name = GetParam();
    std::string relative = replaced(name.name, "USER", "dealer1");
    relative = replaced(relative, "SESSION", "FIX.4.3-korzMsgSvr-KORZT011");
    relative = replaced(relative, "N", "1");
    const std::string path = store + "/" + relative;
    for (const Kind &kind : kKinds) {
        SCOPED_TRACE(kind.what);
        if (std::string(kind.what) == "one byte past its bound" && name.bound == 0)
            continue;
        // The folder a name lies in, when it lies in one.
        const size_t slash = relative.rfind('/');
        std::system(("rm -rf '" + store + "' && mkdir -p '" + store + "/" +
                     relative.substr(0, slash == std::string::npos ? 0 : slash) + "'")
                        .c_str());
        const bool aside = name.use == StoreUse::Aside;
        if (aside)
            korztest::writeFileBytes(store + "/day.store", "no day store\n");
        if (!plant(kind, path, name.bound))
            continue;
        struct stat planted;
        ASSERT_EQ(::lstat(path.c_str(), &planted), 0);
        const auto outsideBefore = folderBytes(outside), dataBefore = folderBytes(data);
        Run run;
        {
            Watchdog watchdog(std::string(name.name) + ", " + kind.what);
            run = korzgwDay(aside);
        }
        EXPECT_EQ(folderBytes(outside), outsideBefore);
        EXPECT_EQ(folderBytes(data), dataBefore);
        struct stat now;
        const bool there = ::lstat(path.c_str(), &now) == 0;
        switch (expected(name, kind)) {
        case Planted::Refused:
            EXPECT_TRUE(names(run.said, path)) << run.said;
            break;
        case Planted::MadeFresh:
            EXPECT_TRUE(run.started) << run.said;
            EXPECT_FALSE(names(run.said, path)) << run.said;
            EXPECT_TRUE(!there || (S_ISREG(now.st_mode) && now.st_nlink == 1)) << run.said;
            break;
        case Planted::TakenOver: {
            // Moved whole into the folder of the older store's files.
            EXPECT_TRUE(run.started) << run.said;
            EXPECT_FALSE(there) << run.said;
            std::string folder;
            for (const auto &f : folderBytes(store))
                if (f.first.compare(0, 13, "older-tables-") == 0)
                    folder = f.first.substr(0, f.first.find('/'));
            struct stat moved;
            ASSERT_EQ(::lstat((store + "/" + folder + "/" + relative).c_str(), &moved), 0)
                << run.said;
            EXPECT_EQ(moved.st_ino, planted.st_ino);
            break;
        }
        case Planted::LeftAsItIs:
            EXPECT_TRUE(run.started) << run.said;
            ASSERT_TRUE(there);
            EXPECT_EQ(now.st_mode, planted.st_mode);
            EXPECT_EQ(now.st_ino, planted.st_ino);
            if (aside)
                EXPECT_EQ(korztest::readFileBytes(store + "/day.store.unread-2"), "no day store\n");
            break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(KorzgwStore, EveryStoreName, ::testing::ValuesIn(storeNames()),
                         [](const ::testing::TestParamInfo<StoreName> &info) {
                             return testName(info.param.name);
                         });

// Every file korzgw reads of its data folder (each at its start) is taken
// only as a plain file within its bound, links followed: a FIFO, a link to
// /dev/zero, a device or a file past the bound in its place stops the start
// at once, naming it.
TEST_F(StoreFilesTest, EveryDataFileIsAPlainFileReadUpToItsBound)
{
    std::vector<std::string> read;
    for (const auto &f : folderBytes(data))
        if (f.first.back() != '/' &&
            (f.first.compare(0, 8, "gateway/") == 0 || f.first.compare(0, 8, "layouts/") == 0 ||
             f.first == "ziravor.ini"))
            read.push_back(f.first);
    ASSERT_GT(read.size(), 30u);
    for (const std::string &file : read) {
        const std::string path = data + "/" + file, bytes = korztest::readFileBytes(path);
        for (const Kind &kind : kKinds) {
            const std::string what = kind.what;
            if (what != "a FIFO" && what != "a link to /dev/zero" && what != "a character device" &&
                what != "one byte past its bound")
                continue;
            SCOPED_TRACE(file + ", " + what);
            std::remove(path.c_str());
            if (plant(kind, path, kTableBound)) {
                Watchdog watchdog(file + ", " + what);
                ExchangeOptions options =
                    korztest::exchangeOptions([] { return korztest::onDay(5, 9, 30); });
                options.dataDir = data;
                ExchangeAssembly exchange(options);
                std::string error;
                EXPECT_FALSE(exchange.build(error));
                EXPECT_TRUE(names(error, path)) << error;
            }
            std::remove(path.c_str());
            korztest::writeFileBytes(path, bytes);
        }
    }
}

// A table's text by lines (each without its "\n", a "\r" before it kept):
// its fields' separator (a comma, a tab in the day store's journal), its
// header (the first line but a comment that holds the separator; the user
// table's day line comes before it) and the rows after it.
struct TableLines {
    explicit TableLines(const std::string &text)
    {
        for (size_t at = 0; at < text.size();) {
            const size_t end = std::min(text.find('\n', at), text.size());
            lines.push_back(text.substr(at, end - at));
            at = end + 1;
        }
        separator = text.find(',') == std::string::npos ? '\t' : ',';
        while (header < lines.size() && (lines[header].compare(0, 1, "#") == 0 ||
                                         lines[header].find(separator) == std::string::npos))
            ++header;
    }
    std::string text() const
    {
        std::string t;
        for (const std::string &line : lines)
            t += line + "\n";
        return t;
    }
    // The line's fields (its "\r" left out), and the line made of them again.
    std::vector<std::string> fields(size_t line) const
    {
        std::vector<std::string> out(1);
        for (char c : bare(line))
            if (c == separator)
                out.emplace_back();
            else
                out.back() += c;
        return out;
    }
    void setFields(size_t line, const std::vector<std::string> &f)
    {
        std::string joined;
        for (const std::string &field : f)
            joined += (&field == &f.front() ? "" : std::string(1, separator)) + field;
        const bool cr = !lines[line].empty() && lines[line].back() == '\r';
        lines[line] = joined + (cr ? "\r" : "");
    }
    std::string bare(size_t line) const
    {
        const std::string &l = lines[line];
        return !l.empty() && l.back() == '\r' ? l.substr(0, l.size() - 1) : l;
    }
    std::vector<std::string> lines;
    char separator = ',';
    size_t header = 0;
};

// The table's first row with its fields changed by edit; false when there is
// no row or edit finds nothing to change.
template <class Edit> bool editFirstRow(std::string &text, Edit edit)
{
    TableLines t(text);
    if (t.header + 1 >= t.lines.size())
        return false;
    std::vector<std::string> f = t.fields(t.header + 1);
    if (!edit(f))
        return false;
    t.setFields(t.header + 1, f);
    text = t.text();
    return true;
}

// What a table korzgw reads may hold that korzgw cannot read, made of the
// table's own text: false when the table has nothing it applies to.
struct Content {
    const char *what;
    bool (*make)(std::string &text);
};
const Content kContents[] = {
    {"no header",
     [](std::string &text) {
         TableLines t(text);
         if (t.header >= t.lines.size())
             return false;
         t.lines.erase(t.lines.begin() + long(t.header));
         text = t.text();
         return true;
     }},
    {"a garbled header",
     [](std::string &text) {
         TableLines t(text);
         if (t.header >= t.lines.size())
             return false;
         t.setFields(t.header, {"a line of text", ""});
         text = t.text();
         return true;
     }},
    {"a short row",
     [](std::string &text) {
         return editFirstRow(text, [](std::vector<std::string> &f) {
             f.pop_back();
             return true;
         });
     }},
    {"a long row",
     [](std::string &text) {
         return editFirstRow(text, [](std::vector<std::string> &f) {
             f.push_back("1");
             return true;
         });
     }},
    // The first row's first whole number.
    {"a bad number",
     [](std::string &text) {
         return editFirstRow(text, [](std::vector<std::string> &f) {
             for (std::string &field : f)
                 if (!field.empty() && field.find_first_not_of("0123456789") == std::string::npos) {
                     field = "1x";
                     return true;
                 }
             return false;
         });
     }},
    // A number with a point and no digit after it: "1.x".
    {"1.x in a number column",
     [](std::string &text) {
         return editFirstRow(text, [](std::vector<std::string> &f) {
             for (bool point : {true, false})
                 for (std::string &field : f)
                     if (!field.empty() &&
                         field.find_first_not_of(point ? "0123456789." : "0123456789") ==
                             std::string::npos &&
                         (!point || field.find('.') != std::string::npos)) {
                         field = "1.x";
                         return true;
                     }
             return false;
         });
     }},
    {"a blank line",
     [](std::string &text) {
         TableLines t(text);
         if (t.header + 1 >= t.lines.size())
             return false;
         t.lines.insert(t.lines.begin() + long(t.header) + 1, std::string());
         text = t.text();
         return true;
     }},
    // The first column named again at the end, every row's first field after it.
    {"a header naming a column twice",
     [](std::string &text) {
         TableLines t(text);
         if (t.header >= t.lines.size())
             return false;
         for (size_t line = t.header; line < t.lines.size(); ++line) {
             std::vector<std::string> f = t.fields(line);
             if (line > t.header && t.bare(line).empty())
                 continue;
             f.push_back(f.front());
             t.setFields(line, f);
         }
         text = t.text();
         return true;
     }},
    // The first row twice.
    {"a key twice",
     [](std::string &text) {
         TableLines t(text);
         if (t.header + 1 >= t.lines.size())
             return false;
         t.lines.insert(t.lines.begin() + long(t.header) + 2, t.lines[t.header + 1]);
         text = t.text();
         return true;
     }},
    // Cut inside its last field, as a copy or a disk may leave it.
    {"a cut last row",
     [](std::string &text) {
         while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
             text.pop_back();
         if (text.size() < 3 || text.find('\n') == std::string::npos)
             return false;
         text.resize(text.size() - 2);
         return true;
     }},
    {"an empty file",
     [](std::string &text) {
         text.clear();
         return true;
     }},
    // The whole file one line that is no header: once read as a table of no rows.
    {"a line of text alone",
     [](std::string &text) {
         text = "a line of text,\n";
         return true;
     }},
};

// The tables of korzgw's store, by its own list of names.
std::vector<StoreName> keptTables()
{
    std::vector<StoreName> tables;
    for (const StoreName &name : storeNames())
        if (name.use == StoreUse::Table)
            tables.push_back(name);
    return tables;
}

class EveryKeptTable : public StoreFilesTest, public ::testing::WithParamInterface<StoreName>
{
};

// Every table korzgw reads of its store, with content korzgw cannot read:
// the day store as a day left it, an older store's tables as that korzgw
// left them (tests/gateway/data/older-store) before korzgw's database takes
// them over. The start stops naming it, with what to do, and nothing in the
// store changes; it is never started over empty.
TEST_P(EveryKeptTable, WithContentKorzgwCannotReadStopsTheStartByName)
{
    const std::string path = store + "/" + GetParam().name, kept = dir + "/kept";
    if (std::string(GetParam().name) == "day.store")
        ASSERT_TRUE(korzgwDay().started);
    else
        ASSERT_EQ(std::system(("cp -r '" + kOlderStore + "' '" + store + "' && touch '" + store +
                               "/korzgw.lock'")
                                  .c_str()),
                  0);
    const std::string whole = korztest::readFileBytes(path);
    ASSERT_FALSE(whole.empty());
    ASSERT_EQ(std::system(("cp -a '" + store + "' '" + kept + "'").c_str()), 0);
    for (const Content &content : kContents) {
        SCOPED_TRACE(content.what);
        std::string text = whole;
        if (!content.make(text)) {
            // Only a table without whole numbers lacks a number to spoil.
            EXPECT_TRUE(std::string(content.what) == "a bad number" ||
                        std::string(content.what) == "1.x in a number column");
            continue;
        }
        ASSERT_EQ(
            std::system(("rm -rf '" + store + "' && cp -a '" + kept + "' '" + store + "'").c_str()),
            0);
        korztest::writeFileBytes(path, text);
        const auto before = folderBytes(store);
        Run run;
        {
            Watchdog watchdog(std::string(GetParam().name) + ", " + content.what);
            run = korzgwDay();
        }
        EXPECT_FALSE(run.started);
        EXPECT_TRUE(names(run.said, path)) << run.said;
        EXPECT_NE(run.said.find("nothing was changed"), std::string::npos) << run.said;
        EXPECT_EQ(folderBytes(store), before);
    }
}

INSTANTIATE_TEST_SUITE_P(KorzgwStore, EveryKeptTable, ::testing::ValuesIn(keptTables()),
                         [](const ::testing::TestParamInfo<StoreName> &info) {
                             return testName(info.param.name);
                         });

// The tables of the sample data folder.
std::vector<std::string> dataTables()
{
    std::vector<std::string> tables;
    for (const auto &f : folderBytes(korztest::kSampleDataDir + "/gateway"))
        if (f.first.find('/') == std::string::npos && f.first.size() > 4 &&
            f.first.compare(f.first.size() - 4, 4, ".csv") == 0)
            tables.push_back(f.first);
    return tables;
}

class EveryDataTable : public StoreFilesTest, public ::testing::WithParamInterface<std::string>
{
};

// Every table of the data folder with content korzgw cannot read stops the
// start naming it.
TEST_P(EveryDataTable, WithContentKorzgwCannotReadStopsTheStartByName)
{
    const std::string path = data + "/gateway/" + GetParam();
    const std::string whole = korztest::readFileBytes(path);
    for (const Content &content : kContents) {
        SCOPED_TRACE(content.what);
        std::string text = whole;
        if (!content.make(text)) {
            EXPECT_TRUE(std::string(content.what) == "a bad number" ||
                        std::string(content.what) == "1.x in a number column");
            continue;
        }
        korztest::writeFileBytes(path, text);
        Watchdog watchdog(GetParam() + ", " + content.what);
        ExchangeOptions options =
            korztest::exchangeOptions([] { return korztest::onDay(5, 9, 30); });
        options.dataDir = data;
        ExchangeAssembly exchange(options);
        std::string error;
        EXPECT_FALSE(exchange.build(error));
        EXPECT_TRUE(names(error, path)) << error;
    }
    // Cut to its header: a table the market cannot be without stops the
    // start naming it, never another table that it leaves without its rows;
    // any other table is one of no rows.
    const std::set<std::string> needsRows = {"bonds.csv", "firms.csv", "optbonds.csv",
                                             "terminals.csv", "users.csv"};
    {
        SCOPED_TRACE("only its header");
        TableLines t(whole);
        ASSERT_LT(t.header, t.lines.size());
        t.lines.resize(t.header + 1);
        korztest::writeFileBytes(path, t.text());
        Watchdog watchdog(GetParam() + ", only its header");
        ExchangeOptions options =
            korztest::exchangeOptions([] { return korztest::onDay(5, 9, 30); });
        options.dataDir = data;
        ExchangeAssembly exchange(options);
        std::string error;
        if (needsRows.count(GetParam())) {
            EXPECT_FALSE(exchange.build(error));
            EXPECT_TRUE(names(error, path)) << error;
        } else {
            EXPECT_TRUE(exchange.build(error)) << error;
        }
    }
    korztest::writeFileBytes(path, whole);
}

INSTANTIATE_TEST_SUITE_P(KorzgwData, EveryDataTable, ::testing::ValuesIn(dataTables()),
                         [](const ::testing::TestParamInfo<std::string> &info) {
                             return testName(info.param.c_str());
                         });

// A file of the data folder's files/ that korzgw cannot read (a FIFO, a link
// to /dev/zero, a device, a folder, one past its bound) is answered as a
// code without a file, "0003", and said by name, as a profile not sent is;
// a code files/ has no file of is "0003" and says nothing.
TEST_F(StoreFilesTest, AFileOfFilesKorzgwCannotReadIsAnsweredUnknownAndSaidByName)
{
    const std::string files = data + "/gateway/files", path = files + "/X01";
    ASSERT_EQ(::mkdir(files.c_str(), 0700), 0);
    std::string said;
    ExchangeOptions options = korztest::exchangeOptions([] { return korztest::onDay(5, 9, 30); });
    options.dataDir = data;
    options.log = [&said](const std::string &line) { said += line + "\n"; };
    ExchangeAssembly exchange(options);
    std::string error, bytes;
    ASSERT_TRUE(exchange.build(error)) << error;
    FileCatalog &catalog = exchange.catalog();
    korztest::writeFileBytes(path, "served");
    EXPECT_EQ(catalog.download("X01", "dealer1", bytes), FileStatus::Ok);
    EXPECT_EQ(bytes, "served");
    std::remove(path.c_str());
    said.clear();
    EXPECT_EQ(catalog.download("X01", "dealer1", bytes), FileStatus::UnknownCode);
    EXPECT_EQ(said, "");
    for (const Kind &kind : kKinds) {
        const std::string what = kind.what;
        if (what != "a FIFO" && what != "a link to /dev/zero" && what != "a character device" &&
            what != "a folder" && what != "one byte past its bound")
            continue;
        SCOPED_TRACE(what);
        said.clear();
        if (plant(kind, path, kTableBound)) {
            Watchdog watchdog("files/X01, " + what);
            EXPECT_EQ(catalog.download("X01", "dealer1", bytes), FileStatus::UnknownCode);
            EXPECT_TRUE(said.compare(0, 28, "file X01 not sent to dealer1") == 0 &&
                        names(said, path))
                << said;
        }
        ASSERT_EQ(std::system(("rm -rf '" + path + "'").c_str()), 0);
    }
}

// QuickFIX reads a session's creation time from its .session file and ends
// the process on one it cannot read: korzgw reads it first. One cut short,
// another text or a word longer than QuickFIX reads stops the start by name,
// saying what to do, and stays as it was; QuickFIX's own time is taken, and
// so is an emptied one (made now, as QuickFIX takes it: no number is lost).
TEST_F(StoreFilesTest, ASessionTimeQuickFixCannotReadIsRefusedByName)
{
    const std::string session = store + "/FIX.4.3-korzMsgSvr-KORZT011.session";
    struct Case {
        const char *what;
        std::string text;
        bool taken;
    } cases[] = {
        {"QuickFIX's own", "20260305-09:30:00", true},
        {"with milliseconds", "20260305-09:30:00.123\n", true},
        {"emptied", "", true},
        {"cut to five bytes", "20260", false},
        {"another text", "hello", false},
        {"a word longer than QuickFIX reads", std::string(40, '2'), false},
        {"a month past December", "20261305-09:30:00", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::system(("rm -rf '" + store + "' && mkdir '" + store + "'").c_str());
        korztest::writeFileBytes(session, c.text);
        Run run;
        {
            Watchdog watchdog(std::string("a .session ") + c.what);
            run = korzgwDay();
        }
        EXPECT_EQ(run.started, c.taken) << run.said;
        if (c.taken)
            continue;
        EXPECT_NE(
            run.said.find("the FIX session file " + session + " holds no time QuickFIX can read"),
            std::string::npos)
            << run.said;
        EXPECT_NE(run.said.find("Empty it to keep them for today"), std::string::npos) << run.said;
        EXPECT_EQ(korztest::readFileBytes(session), c.text);
    }
}

} // namespace

// A user's removal is his status, never an absence: dealer1, with a stored
// profile and kept quotas, deleted from the next day. Once the day turns, by
// "nextday" or by a start on a later date, he is no user, korzgw serves his
// profile to no one, and its database still holds his profile and quotas
// under his number, where no later person of his ID reaches them.
TEST_F(StoreFilesTest, AUsersRemovalKeepsWhatIsHisUnderHisNumber)
{
    ASSERT_TRUE(korzgwDay().started);
    const std::string kept = dir + "/kept";
    ASSERT_EQ(std::system(("cp -a '" + store + "' '" + kept + "'").c_str()), 0);
    for (bool atStart : {false, true}) {
        SCOPED_TRACE(atStart ? "a start on the next day" : "nextday");
        ASSERT_EQ(
            std::system(("rm -rf '" + store + "' && cp -a '" + kept + "' '" + store + "'").c_str()),
            0);
        const auto build = [this](int day, std::string &said) {
            ExchangeOptions options =
                korztest::exchangeOptions([day] { return korztest::onDay(day, 9, 30); });
            options.dataDir = data;
            options.storeDir = store;
            options.log = [&said](const std::string &line) { said += line + "\n"; };
            return options;
        };
        std::string said, error, bytes;
        {
            ExchangeAssembly exchange(build(5, said));
            ASSERT_TRUE(exchange.build(error)) << error;
            const auto send = [&exchange](const std::string &record) {
                return exchange.logic().receive("KORZT011", record);
            };
            send("0201VQR     0930000000manager1boss1111000102100");
            const auto out = send("0401000000070930150000" + std::string(5, ' ') + "dealer1 " +
                                  std::string(8, ' ') + "0001" + std::string(30, ' ') + "02 " +
                                  "2345      " + std::string(5, ' ') + "0000000015AA00000D");
            ASSERT_EQ(out.size(), 1u);
            EXPECT_EQ(out[0].record.substr(18, 4), "0000") << out[0].record;
            std::vector<Envelope> sent;
            if (!atStart)
                ASSERT_GE(exchange.users().nextDay(sent, error), 0) << error;
        }
        {
            ExchangeAssembly restarted(build(atStart ? 6 : 5, said));
            ASSERT_TRUE(restarted.build(error)) << error << "\n" << said;
            EXPECT_EQ(restarted.logic().data().findUser("dealer1"), nullptr);
            EXPECT_EQ(restarted.catalog().download(FileCatalog::profileCode(), "dealer1", bytes),
                      FileStatus::NoProfile);
        }
        KeptTables kept(store);
        KeptState state;
        ASSERT_TRUE(kept.open(state, error)) << error;
        ASSERT_EQ(state.removed.size(), 1u);
        const GatewayUser &removed = state.removed.front();
        EXPECT_EQ(removed.id + " " + removed.userNumber, "dealer1 10001");
        EXPECT_EQ(removed.quotas.size(), kQuotaCount);
        bool there = false;
        ASSERT_TRUE(kept.profile(personOf(removed), bytes, there, error)) << error;
        EXPECT_EQ(bytes, "dealer1's profile");
        for (const GatewayUser &u : state.users)
            EXPECT_NE(u.id, "dealer1");
    }
}

// A store of the older form (tests/gateway/data/older-store: an ID added,
// one removed, quotas, lists, ranges and profiles) is taken over once: the
// database holds all it kept, for the persons it numbered, and its files are
// set aside in a folder of their own; the next start takes nothing over.
// One of them found beside the database again goes into that folder (a
// takeover's move cut short) when its place there is free; otherwise the
// store holds both forms, and the start is refused by name.
TEST_F(StoreFilesTest, AnOlderStoreIsTakenOverOnceWithAllItKept)
{
    ASSERT_EQ(std::system(("cp -r '" + kOlderStore + "' '" + store + "' && touch '" + store +
                           "/korzgw.lock'")
                              .c_str()),
              0);
    const auto build = [this](std::string &said) {
        ExchangeOptions options =
            korztest::exchangeOptions([] { return korztest::onDay(5, 9, 30); });
        options.dataDir = data;
        options.storeDir = store;
        options.log = [&said](const std::string &line) { said += line + "\n"; };
        return options;
    };
    std::string said, error, bytes;
    std::string folder;
    {
        ExchangeAssembly exchange(build(said));
        ASSERT_TRUE(exchange.build(error)) << error << "\n" << said;
        EXPECT_NE(said.find("korzgw's database " + store +
                            "/korzgw.db took over the older store's tables and 2 stored profiles"),
                  std::string::npos)
            << said;
        for (const auto &f : folderBytes(store))
            if (f.first.compare(0, 13, "older-tables-") == 0)
                folder = f.first.substr(0, f.first.find('/'));
        ASSERT_FALSE(folder.empty()) << said;
        for (const auto &f : folderBytes(kOlderStore)) {
            EXPECT_FALSE(folderBytes(store).count(f.first)) << f.first;
            EXPECT_EQ(korztest::readFileBytes(store + "/" + folder + "/" + f.first), f.second)
                << f.first;
        }
        const GatewayData &users = exchange.logic().data();
        ASSERT_NE(users.findUser("vic1"), nullptr);
        EXPECT_EQ(users.findUser("vic1")->userNumber, "10004");
        EXPECT_EQ(users.findUser("newuser"), nullptr);
        ASSERT_NE(users.findUser("dealer1"), nullptr);
        EXPECT_EQ(users.findUser("dealer1")->quotas,
                  std::vector<std::string>(kQuotaCount, "123456"));
        EXPECT_EQ(exchange.quotas().dealerQuotas("0001", "0003")[0], 4000);
        EXPECT_EQ(exchange.suspended().list("0001", "FRA"),
                  (std::vector<std::string>{"0003", "0004"}));
        EXPECT_EQ(exchange.ranges().ranges("0001"), (FirmRanges{5, 3, 10, 20}));
        FileCatalog &catalog = exchange.catalog();
        EXPECT_EQ(catalog.download(FileCatalog::profileCode(), "dealer1", bytes), FileStatus::Ok);
        EXPECT_EQ(bytes, "dealer1's profile");
        EXPECT_EQ(catalog.download(FileCatalog::profileCode(), "manager1", bytes), FileStatus::Ok);
        EXPECT_EQ(bytes, "manager1's profile");
        // The numbers go on after the highest the older store gave.
        const auto send = [&exchange](const std::string &record) {
            return exchange.logic().receive("KORZT011", record);
        };
        send("0201VQR     0930000000manager1boss1111000102100");
        const auto out = send("0401000000070930150000" + std::string(5, ' ') + "amy     " +
                              "pw1     " + "0001" + std::string(30, ' ') + "02 " + "2345      " +
                              std::string(5, ' ') + "0000000015AA00000I");
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].record.substr(18, 4), "0000") << out[0].record;
        ASSERT_NE(users.findUser("amy"), nullptr);
        EXPECT_EQ(users.findUser("amy")->userNumber, "10005");
    }
    said.clear();
    {
        // Its quota table found beside the database again: it goes into the
        // folder, nothing is taken over again.
        ASSERT_EQ(std::rename((store + "/" + folder + "/quotas.csv").c_str(),
                              (store + "/quotas.csv").c_str()),
                  0);
        ExchangeAssembly exchange(build(said));
        ASSERT_TRUE(exchange.build(error)) << error << "\n" << said;
        EXPECT_EQ(said.find("took over"), std::string::npos) << said;
        EXPECT_NE(said.find("the older store's quotas.csv set aside in " + store + "/" + folder),
                  std::string::npos)
            << said;
        EXPECT_TRUE(folderBytes(store + "/" + folder).count("quotas.csv"));
        EXPECT_NE(exchange.logic().data().findUser("amy"), nullptr);
    }
    // One whose place in the folder is taken: both forms, refused by name.
    korztest::writeFileBytes(store + "/users.csv",
                             korztest::readFileBytes(kOlderStore + "/users.csv"));
    const auto before = folderBytes(store);
    ExchangeAssembly exchange(build(said));
    EXPECT_FALSE(exchange.build(error));
    EXPECT_NE(error.find("the store " + store + " holds both korzgw's database " + store +
                         "/korzgw.db and an older store's users.csv; nothing was changed"),
              std::string::npos)
        << error;
    EXPECT_EQ(folderBytes(store), before);
}
