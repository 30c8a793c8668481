#include "ArchiveReader.h"
#include "stores/BaseArchive.h"
#include "stores/GatewayData.h"
#include "stores/GatewayIo.h"
#include "stores/MarketBook.h"
#include "stores/MemberFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/stat.h>

using korzgw::BaseArchive;
using korzgw::GatewayData;
using korzgw::MarketBook;

namespace
{

const std::string kSampleDir = std::string(KORZ_SOURCE_DIR) + "/data/gateway";

std::vector<std::string> fileLines(const std::string &bytes)
{
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < bytes.size()) {
        size_t end = bytes.find("\r\n", at);
        EXPECT_NE(end, std::string::npos) << "line without CR LF";
        if (end == std::string::npos)
            break;
        lines.push_back(bytes.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

// A copy of the sample data folder in which a test may spoil one file.
class SampleCopy
{
  public:
    SampleCopy()
    {
        char tmpl[] = "/tmp/korzgw-sample-XXXXXX";
        dir_ = ::mkdtemp(tmpl);
        std::string cmd = "cp -r '" + kSampleDir + "/.' '" + dir_ + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }
    ~SampleCopy()
    {
        std::string cmd = "rm -rf '" + dir_ + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }
    void write(const std::string &name, const std::string &text)
    {
        std::ofstream(dir_ + "/" + name, std::ios::binary | std::ios::trunc) << text;
    }
    void remove(const std::string &name) { std::remove((dir_ + "/" + name).c_str()); }
    const std::string &dir() const { return dir_; }

  private:
    std::string dir_;
};

} // namespace

TEST(BaseArchive, GzipOfTheTarKorzWithEveryReferenceFile)
{
    BaseArchive base;
    std::string error;
    ASSERT_TRUE(base.build(kSampleDir, error)) << error;

    std::string tar, name;
    ASSERT_TRUE(korztest::gunzip(base.gzip(), tar, name));
    EXPECT_EQ(name, "korz");
    EXPECT_EQ(tar, base.tar());
    std::map<std::string, std::string> members;
    ASSERT_TRUE(korztest::untar(tar, members));
    for (const char *m : {"errmsg", "Fra_List", "Irs_List", "bf_list", "BondList", "bo_list",
                          "bondlist", "korzfrate", "UserProfile.tar.gz", "Group.ini"})
        EXPECT_EQ(members.count(m), 1u) << m;

    // The default profile is a plain tar (no gzip layer) of the group settings
    // and an empty window-group index.
    std::map<std::string, std::string> profile;
    ASSERT_TRUE(korztest::untar(members["UserProfile.tar.gz"], profile));
    ASSERT_EQ(profile.size(), 2u);
    EXPECT_EQ(profile["Group.ini"], members["Group.ini"]);
    EXPECT_EQ(profile["VQRSETUP.ini"], "[CONTROL]\r\nseq_no=00000001\r\n[VQR]\r\n");
    EXPECT_NE(static_cast<unsigned char>(members["UserProfile.tar.gz"][0]), 0x1f);

    // Text members are Big5 with CR LF; bond lines are ID (7), name (16), flag.
    EXPECT_NE(members["errmsg"].find("0001=\xc0\xc9\xae\xd7\xb5\x4c\xb8\xea\xae\xc6\r\n"),
              std::string::npos); // 檔案無資料
    for (const std::string &line : fileLines(members["BondList"])) {
        EXPECT_EQ(line.size(), 24u) << line;
        EXPECT_TRUE(line[23] == 'Y' || line[23] == 'N') << line;
    }
    EXPECT_EQ(members["BondList"], members["bondlist"]);

    // The same sources give the same bytes: a download can be compared.
    BaseArchive again;
    ASSERT_TRUE(again.build(kSampleDir, error)) << error;
    EXPECT_EQ(again.gzip(), base.gzip());
}

TEST(BaseArchive, RefusesBrokenSources)
{
    struct Case {
        const char *file;
        const char *text; // nullptr: the file is removed
        const char *reason;
    };
    const Case cases[] = {
        {"base/Group.ini", nullptr, "Group.ini"},
        {"bonds.csv", "id,name,whenIssued\nA1401,short ID,N\n", "seven characters"},
        {"bonds.csv", "id,name,whenIssued\nA140101,\xf0\x9f\x98\x80 no Big5 form,N\n", "Big5"},
        {"base/errmsg", "0001=\xff\xfe not UTF-8\n", "Big5"},
    };
    for (const Case &c : cases) {
        SampleCopy copy;
        if (c.text)
            copy.write(c.file, c.text);
        else
            copy.remove(c.file);
        BaseArchive base;
        std::string error;
        EXPECT_FALSE(base.build(copy.dir(), error)) << c.file;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.file << ": " << error;
    }
}

TEST(MarketBook, EveryBookHasTwoInstrumentsWithTwoLevelsOnBothSides)
{
    MarketBook book;
    std::string error;
    ASSERT_TRUE(book.load(kSampleDir, error)) << error;

    struct Layout {
        const char *book;
        size_t keyWidth, entryWidth;
        // The part of the key that tells one desk's window from another's
        // (the rate index of FRA and IRS: each index needs its own book).
        size_t groupWidth;
    };
    const Layout layouts[] = {{"FRA", 6, 20, 2},
                              {"IRS", 6, 20, 2},
                              {"IRSPUB", 6, 8, 2},
                              {"FOR", 9, 20, 0},
                              {"OPT", 12, 20, 0}};
    for (const Layout &l : layouts) {
        std::map<std::string, std::map<std::string, int>> levels; // group -> key -> levels
        for (const std::string &line : fileLines(book.quoteFile(l.book))) {
            ASSERT_EQ(line.size(), l.keyWidth + 2 * l.entryWidth) << l.book << ": " << line;
            const std::string buy = line.substr(l.keyWidth, l.entryWidth);
            const std::string sell = line.substr(l.keyWidth + l.entryWidth);
            if (buy.find_first_not_of(' ') != std::string::npos &&
                sell.find_first_not_of(' ') != std::string::npos)
                ++levels[line.substr(0, l.groupWidth)][line.substr(0, l.keyWidth)];
            // The rate stands at bytes 10-17 of a 20-byte entry.
            if (l.entryWidth == 20) {
                EXPECT_EQ(buy[12], '.') << line;
            }
        }
        ASSERT_FALSE(levels.empty()) << l.book;
        for (const auto &group : levels) {
            int deep = 0;
            for (const auto &key : group.second)
                deep += key.second >= 2;
            EXPECT_GE(deep, 2) << l.book << " group " << group.first;
        }
    }
    // FRA and IRS quote in the two named rate indexes at least.
    EXPECT_NE(book.quoteFile("FRA").find("\r\n02"), std::string::npos);
    EXPECT_EQ(book.quoteFile("FRA").substr(0, 2), "01");
    EXPECT_EQ(book.quoteFile("XYZ"), "");

    // Option bonds: bond, flag, count, strikes of eight bytes.
    for (const std::string &line : fileLines(book.optionBonds())) {
        ASSERT_GE(line.size(), 10u);
        EXPECT_EQ(line.size(),
                  10u + 8u * static_cast<size_t>(std::atoi(line.substr(8, 2).c_str())));
    }
    // Announcements: serial, line, category, product, date, 8 blanks, mark, text.
    std::vector<std::string> bulletin = fileLines(book.bulletin());
    ASSERT_GE(bulletin.size(), 3u);
    bool urgent = false;
    for (const std::string &line : bulletin) {
        EXPECT_LE(line.size(), 91u);
        EXPECT_EQ(line.substr(19, 8), std::string(8, ' '));
        urgent = urgent || line.substr(4, 4) == "0199";
    }
    EXPECT_TRUE(urgent);
    for (const char *p : {"FRA", "IRS", "FOR", "OPT"}) {
        for (const std::string &line : fileLines(book.dailyTrades(p)))
            EXPECT_EQ(line.size(), 42u) << line;
    }
}

// A row of the market's files that would shift the layout of the file made
// of it, or a ticket that two quotes would share, is refused by file and line.
TEST(MarketBook, RefusesRowsThatWouldShiftTheLayoutOrRepeatATicket)
{
    const std::string quotes =
        "product,key,buyTicket,buyFirm,buyRate,buyQty,sellTicket,sellFirm,sellRate,sellQty\n";
    const std::string bulletin = "serial,line,category,product,date,mark,text\n";
    struct Case {
        const char *file;
        std::string text;
        const char *said;
    };
    const Case cases[] = {
        {"quotes.csv", quotes + "FRA,10306,00001,0001,001.6500,010,,,,\n", "line 2: the key"},
        {"quotes.csv", quotes + "FRA,010306,00001,0001,1.65,010,,,,\n", "line 2: buyRate"},
        {"quotes.csv", quotes + "FRA,010306,1,0001,001.6500,010,,,,\n", "line 2: buy side"},
        {"quotes.csv", quotes + "FRA,010306,00001,0001,001.6500,10,,,,\n", "line 2: buy side"},
        {"quotes.csv", quotes + "SWAP,010306,00001,0001,001.6500,010,,,,\n", "line 2: unknown"},
        {"quotes.csv", quotes + "IRSPUB,010203,,,001.80,,,,001.8500,\n", "line 2: buyRate"},
        {"quotes.csv",
         quotes +
             "FRA,010306,00001,0001,001.6500,010,,,,\nFRA,010309,00001,0002,001.6600,010,,,,\n",
         "line 3: a second quote of ticket 00001"},
        {"quotes.csv",
         quotes +
             "FRA,010306,,,,,00007,0001,001.7000,010\nFRA,010309,,,,,00007,0002,001.7100,010\n",
         "line 3: a second quote of ticket 00007"},
        {"bulletin.csv", bulletin + "0001,01,1,,20260101,0000," + std::string(61, 'x') + "\n",
         "line 2: the text is longer than 60 bytes"},
        {"bulletin.csv", bulletin + "0001,01,1,,20260101,000,text\n",
         "line 2: the mark is not four digits"},
        {"bulletin.csv", bulletin + "0001,01,1,,20260101,00000,text\n",
         "line 2: the mark is not four digits"},
    };
    for (const Case &c : cases) {
        SampleCopy copy;
        copy.write(c.file, c.text);
        MarketBook book;
        std::string error;
        EXPECT_FALSE(book.load(copy.dir(), error)) << c.text;
        EXPECT_NE(error.find(copy.dir() + "/" + c.file + " " + c.said), std::string::npos)
            << c.text << ": " << error;
    }
}

TEST(MemberFiles, LoginTableHoldsEveryKeyAndTheDealerList)
{
    GatewayData data;
    std::string error;
    ASSERT_TRUE(data.load(kSampleDir, error)) << error;
    const korzgw::GatewayUser *user = data.findUser("dealer1");
    ASSERT_NE(user, nullptr);
    std::map<std::string, std::string> keys;
    std::vector<std::string> brokers;
    for (const std::string &line : fileLines(korzgw::loginTable(data, *user))) {
        size_t eq = line.find('=');
        ASSERT_NE(eq, std::string::npos) << line;
        if (line.compare(0, 10, "BrokerList") == 0)
            brokers.push_back(line.substr(11));
        else
            keys[line.substr(0, eq)] = line.substr(eq + 1);
    }
    std::vector<std::string> wanted = {"UserName",       "BrokerName", "UserType",    "BrokerType",
                                       "BusinessEntity", "UserNumber", "TicketNumber"};
    for (const char *p : {"Fra", "Irs", "For", "Opt"})
        for (const char *k : {"QuoteNumber", "TradeNumber", "IOINumber", "CurrentIOI"})
            wanted.push_back(std::string(p) + k);
    for (const std::string &k : wanted)
        EXPECT_EQ(keys.count(k), 1u) << k;
    EXPECT_EQ(keys["UserType"], "131087");
    EXPECT_EQ(keys["BrokerType"], "15");
    EXPECT_EQ(keys["UserNumber"], "10001");
    EXPECT_EQ(keys["UserName"], "\xa4\xfd\xa4\x6a\xa9\xfa"); // 王大明 in Big5
    ASSERT_EQ(brokers.size(), data.firms().size());
    for (const std::string &b : brokers) {
        EXPECT_GE(b.size(), 23u) << b; // code (4), name (16), markets
        EXPECT_TRUE(data.hasFirm(b.substr(0, 4))) << b;
    }
    EXPECT_EQ(brokers[4].substr(20), "FOR OPT");
}

TEST(MemberFiles, QuotaListHoldsTheUsersOfTheFirm)
{
    GatewayData data;
    std::string error;
    ASSERT_TRUE(data.load(kSampleDir, error)) << error;
    // A trader the user maintenance added has no quota yet: he is listed
    // with zeros, so that one can be given to him.
    data.addUser({"rookie", "pw9", "0001", false, 'N', "1", "rookie", "10009"});
    std::vector<std::string> lines = fileLines(korzgw::quotaList(data, *data.findUser("dealer1")));
    std::set<std::string> numbers;
    for (const std::string &line : lines) {
        EXPECT_EQ(line.substr(0, 4), "0001");
        ASSERT_EQ(line.size(), 246u);
        EXPECT_EQ(line.substr(243), " 00");
        numbers.insert(line.substr(4, 5));
        if (line.substr(4, 5) == "10009") {
            EXPECT_EQ(line.substr(27, 216), std::string(216, '0'));
        }
    }
    // dealer1, manager1, newuser and rookie; retired belongs to another firm.
    EXPECT_EQ(numbers, (std::set<std::string>{"10001", "10002", "10003", "10009"}));
    // The name, then quota k at byte 28 + 24 k (from 1) in units of 10 000
    // yuan, its remaining amount behind it: FRA, bond forward, bond option,
    // IRS 1Y to over 5Y.
    EXPECT_EQ(lines[0].substr(17, 10), "\xa4\xfd\xa4\x6a\xa9\xfa    "); // 王大明
    EXPECT_EQ(lines[0].substr(27, 24), "000000500000000000500000");
    EXPECT_EQ(lines[0].substr(27 + 24, 12), "000000200000");
    EXPECT_EQ(lines[0].substr(27 + 2 * 24, 12), "000000200000");
    EXPECT_EQ(lines[0].substr(27 + 8 * 24, 12), "000000300000");
}
