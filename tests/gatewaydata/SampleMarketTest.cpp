// The files korzgw serves after a login, unpacked and loaded with the
// client's own objects: every product list, rate index, error text, book and
// the user's tables must come out whole.
#include "ArchiveReader.h"
#include "TestFiles.h"
#include "stores/BaseArchive.h"
#include "stores/GatewayData.h"
#include "stores/MarketBook.h"
#include "stores/MemberFiles.h"

#include "ScriptedMessageBoxes.h"
#include "core/objects/TUserData.h"
#include "core/objects/TUserQuota.h"
#include "core/objects/TplixAP.h"
#include "core/products/TFor.h"
#include "core/products/TFra.h"
#include "core/products/TIrs.h"
#include "core/products/TOpt.h"
#include "core/products/TRateIndexList.h"
#include "core/text/CoreText.h"
#include "platform/AppFolders.h"
#include "platform/Big5Text.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>
#include <memory>

using namespace korz;

namespace
{

// The gateway's sample data folder in the source tree. Every fixture builds its base archive,
// market book and gateway data from it, so the product codes, names and quotes expected below hold
// only for that folder's contents.
const std::string kSampleDir = std::string(KORZ_SOURCE_DIR) + "/data/gateway";

using korztest::writeFileBytes;

// Lines of a text with CR LF ends.
std::vector<std::string> linesOf(const std::string &bytes)
{
    // A last piece with no CR LF after it is dropped, and an empty text gives no lines. For
    // example, "x=1\r\ny" yields only "x=1".
    std::vector<std::string> lines;
    size_t at = 0, end;
    while ((end = bytes.find("\r\n", at)) != std::string::npos) {
        lines.push_back(bytes.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

// The client's folders with the base data downloaded and unpacked into
// SystemData as the main window does it: gunzip to "korz", untar "korz".
class SampleMarket : public ::testing::Test
{
  protected:
    // The program path is set before TplixAP is built from folders, and sys then takes ap's system
    // data folder. The base gzip goes to the download folder, and the unpacked files go to sys.
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        root = tmp.path().toStdString() + "/";
        QDir().mkpath(QString::fromStdString(root + "bin"));
        folders.setProgramPath(root + "bin/KORZClient");
        ap = std::make_unique<TplixAP>(folders);
        // plixAP is the client's global pointer to the running TplixAP. TearDown clears it before
        // the fixture's destructor frees ap.
        plixAP = ap.get();
        sys = ap->GetSystemDataDir();

        std::string error;
        // All three stores read the same sample folder. A failure ends the test with the store's
        // own error text.
        ASSERT_TRUE(base.build(kSampleDir, error)) << error;
        ASSERT_TRUE(book.load(kSampleDir, error)) << error;
        ASSERT_TRUE(data.load(kSampleDir, error)) << error;
        writeFileBytes(ap->GetDownLoadDir() + "gzipbasic", base.gzip());

        std::string tar, name;
        // The gzip must name its single member "korz". That tar is written to SystemData under
        // that name, and then each tar member is written beside it under its member name,
        // replacing any file of the same name.
        ASSERT_TRUE(korztest::gunzip(base.gzip(), tar, name));
        ASSERT_EQ(name, "korz");
        writeFileBytes(sys + name, tar);
        std::map<std::string, std::string> members;
        ASSERT_TRUE(korztest::untar(tar, members));
        for (const auto &m : members)
            writeFileBytes(sys + m.first, m.second);
    }
    void TearDown() override { plixAP = nullptr; }

    // Writes the bytes into the download folder and returns the full path, since the client's
    // loaders take a path rather than bytes.
    std::string file(const std::string &name, const std::string &bytes)
    {
        writeFileBytes(ap->GetDownLoadDir() + name, bytes);
        return ap->GetDownLoadDir() + name;
    }

    // tmp is declared first, so it is destroyed last: ap, the stores and boxes are gone before the
    // temporary folder is removed.
    QTemporaryDir tmp;
    std::string root, sys;
    AppFolders folders;
    // boxes counts the message boxes the client raises during a test. The first test expects none.
    ScriptedMessageBoxes boxes;
    std::unique_ptr<TplixAP> ap;
    korzgw::BaseArchive base;
    korzgw::MarketBook book;
    korzgw::GatewayData data;
};

} // namespace

TEST_F(SampleMarket, BaseDataGivesEveryErrorTextProductListAndRateIndex)
{
    // Every line of errmsg answers for its key.
    ASSERT_TRUE(ap->LoadErrMsg(sys + "errmsg"));
    // The raw lines are read again so each key can be checked against what LoadErrMsg stored.
    std::vector<std::string> errLines;
    ASSERT_TRUE(readTextLines(sys + "errmsg", errLines));
    // A floor of twenty lines keeps an empty or truncated errmsg from passing the loop with
    // nothing checked.
    ASSERT_GE(errLines.size(), 20u);
    for (const std::string &line : errLines) {
        const size_t eq = line.find('=');
        // A key is either a bare four-character code (the '=' at index 4) or a four-character
        // function code plus a four-character code (the '=' at index 8).
        ASSERT_TRUE(eq == 4 || eq == 8) << line;
        // For "02020003=text", eq is 8, so fun is "0202" and the code is "0003". A bare-code line
        // is looked up under function "9876".
        const std::string fun = eq == 8 ? line.substr(0, 4) : "9876";
        EXPECT_EQ(ap->GetErrMsg(fun, line.substr(eq - 4, 4)), line.substr(eq + 1)) << line;
    }
    EXPECT_EQ(ap->GetErrMsg("0202", "0003"), big5("使用者代號或密碼錯誤"));

    TFra fra;
    fra.LoadProductList(sys + "Fra_List");
    EXPECT_EQ(fra.ProductCodes,
              (std::vector<std::string>{"0103", "0306", "0609", "0912", "0612", "1224"}));
    EXPECT_EQ(fra.ProductNames[1], "3x6");
    // In ten thousands: the FRA window shows " 單位︰1億元".
    EXPECT_EQ(fra.UnitValue, 10000);
    TIrs irs;
    irs.LoadProductList(sys + "Irs_List");
    EXPECT_EQ(irs.ProductCodes, (std::vector<std::string>{"01", "02", "03", "05", "07", "10"}));
    EXPECT_EQ(irs.ProductNames[3], big5("5 年"));
    TFor bf;
    bf.LoadBondList(sys + "BondList", sys + "bf_list");
    EXPECT_EQ(bf.ProductKeys,
              (std::vector<std::string>{"A140101", "A140102", "A140103", "A140104"}));
    EXPECT_EQ(bf.ProductNames[0], big5("114年甲類第1期"));
    EXPECT_EQ(bf.UnitValue, 5000); // 萬元
    TOpt bo;
    bo.LoadBondList(sys + "bondlist", sys + "bo_list");
    EXPECT_EQ(bo.ProductKeys, (std::vector<std::string>{"A140101", "A140102"}));
    EXPECT_EQ(bo.WeekList, (std::vector<std::string>{"01", "02", "03", "04"}));
    EXPECT_EQ(bo.WhenIssued, "NN");

    // The rate-index file as the main window reads it: code 1-2, name 3-17.
    std::vector<std::string> rateLines;
    ASSERT_TRUE(readTextLines(sys + "korzfrate", rateLines));
    TRateIndexList rates;
    // midText counts from 1, so code is columns 1-2 and the name is the 15 columns 3-17, each
    // trimmed of padding.
    for (const std::string &l : rateLines)
        rates.Add(trimText(midText(l, 1, 2)), trimText(midText(l, 3, 15)));
    EXPECT_EQ(rates.GetRateIndexCode("Taibor"), "01");
    EXPECT_EQ(rates.GetRateIndexCode("Taibir02"), "02");
    EXPECT_GE(rates.Count(), 3);

    // The default profile is a plain tar of the group settings, which give
    // the quote groups once the login table's dealers are known.
    const std::string profileTar = korztest::readFileBytes(sys + "UserProfile.tar.gz");
    // Group.ini must be among the profile archive's members. It is the file LoadQuoteGroups reads
    // from sys below.
    std::map<std::string, std::string> profile;
    ASSERT_TRUE(korztest::untar(profileTar, profile));
    ASSERT_EQ(profile.count("Group.ini"), 1u);
    std::vector<std::string> dealerLines;
    // Only the BrokerList lines of dealer1's login table are kept. substr(11) drops "BrokerList=",
    // which is eleven characters long.
    for (const std::string &l : linesOf(korzgw::loginTable(data, *data.findUser("dealer1"))))
        if (l.compare(0, 10, "BrokerList") == 0)
            dealerLines.push_back(l.substr(11));
    fra.LoadBrokers(&dealerLines);
    EXPECT_EQ(fra.Brokers.size(), 4u); // 0005 does not trade FRA
    fra.LoadQuoteGroups(sys + "Group.ini", "FRA_QUOTATION_BROKER");
    ASSERT_EQ(fra.QuoteGroups.size(), 2u + 1u + 4u);
    EXPECT_EQ(fra.QuoteGroups[0].Name, big5("銀行同業"));
    EXPECT_EQ(fra.QuoteGroups[0].Value, "0001,0004");
    EXPECT_EQ(fra.QuoteGroups[2].Value, "A");
    // None of the loads above may have raised a message box.
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(SampleMarket, EveryDeskHasALiveBookRightAfterLogin)
{
    TFra fra;
    fra.LoadProductList(sys + "Fra_List");
    // Each quote file is written to the download folder under the name the client loads it from,
    // such as "512" for FRA.
    fra.LoadQuoteFile(file("512", book.quoteFile("FRA")));
    // Rate indexes 01 to 03 must each have at least two best-quote lines.
    for (const char *index : {"01", "02", "03"}) {
        std::vector<std::string> best;
        fra.GetBestQuotes(&best, index);
        EXPECT_GE(best.size(), 2u) << index;
    }
    std::vector<std::string> depth;
    // Product 1 is "3x6", as ProductNames[1] showed in the first test.
    fra.GetQuoteDepth(1, &depth, "01"); // 3x6
    ASSERT_GE(depth.size(), 2u);
    EXPECT_EQ(depth[0].substr(4, 20), "000010001001.6500010");
    EXPECT_EQ(depth[1].substr(24, 20), "000040003001.7200010");

    TIrs irs;
    irs.LoadProductList(sys + "Irs_List");
    irs.LoadAllQuotes(file("532", book.quoteFile("IRS")));
    irs.LoadPublicQuotes(file("545", book.quoteFile("IRSPUB")));
    for (const char *index : {"01", "02"}) {
        std::vector<std::string> best;
        irs.GetBestQuotes(&best, index);
        EXPECT_GE(best.size(), 2u) << index;
    }
    // depth is reused across desks. The exact sizes asserted below hold only if each GetQuoteDepth
    // call replaces what depth held.
    irs.GetQuoteDepth(1, &depth, "01"); // 2 years
    ASSERT_EQ(depth.size(), 6u);
    // A depth row that is all blanks after its first two bytes would mean an empty book.
    EXPECT_NE(depth[1].substr(2, 80).find_first_not_of(' '), std::string::npos);
    irs.GetPublicQuoteDepth(1, &depth, "01");
    ASSERT_EQ(depth.size(), 6u);
    EXPECT_EQ(depth[1].substr(2, 16), "001.7900001.8700");

    TFor bf;
    bf.LoadBondList(sys + "BondList", sys + "bf_list");
    bf.LoadAllQuotes(file("552", book.quoteFile("FOR")));
    std::vector<std::string> best;
    bf.GetBestQuotes(&best);
    EXPECT_GE(best.size(), 2u);
    bf.GetQuoteDepth(0, &depth);
    ASSERT_EQ(depth.size(), 6u);
    EXPECT_NE(depth[1].substr(7, 40).find_first_not_of(' '), std::string::npos);

    TOpt bo;
    bo.LoadBondList(sys + "bondlist", sys + "bo_list");
    bo.LoadTradeBonds(file("OptTradeBond.txt", book.optionBonds()));
    std::vector<std::string> strikes;
    bo.GetStrikeList("A140101", strikes);
    EXPECT_EQ(strikes, (std::vector<std::string>{"001.40", "001.50", "001.60"}));
    bo.LoadAllQuotes(file("572", book.quoteFile("OPT")));
    // The first best quote's 15-byte key is bond, week and strike run together: "A140101" (7) +
    // "01" (2) + "001.50" (6).
    bo.GetBestQuotes(std::string(15, '?'), &best);
    ASSERT_GE(best.size(), 2u);
    EXPECT_EQ(best[0].substr(0, 15), "A14010101001.50");
    // Asks for depth with the same key as the best quote, split into its three parts.
    bo.GetQuoteDepth("A140101", "01", "001.50", &depth);
    ASSERT_EQ(depth.size(), 6u);
    EXPECT_NE(depth[1].substr(15).find_first_not_of(' '), std::string::npos);
}

TEST_F(SampleMarket, LoginTableQuotasAndAnnouncementsReadByTheClient)
{
    const korzgw::GatewayUser *manager = data.findUser("manager1");
    ASSERT_NE(manager, nullptr);
    std::map<std::string, std::string> keys;
    std::vector<std::string> dealerLines;
    // Lines other than BrokerList go into keys, split at the first '='. A line with no '=' becomes
    // both its own key and its own value, since find returns npos and npos + 1 is 0.
    for (const std::string &l : linesOf(korzgw::loginTable(data, *manager))) {
        if (l.compare(0, 10, "BrokerList") == 0)
            dealerLines.push_back(l.substr(11));
        else
            keys[l.substr(0, l.find('='))] = l.substr(l.find('=') + 1);
    }
    TUserData user;
    user.SetUserType(keys["UserType"]);
    user.SetBrokerType(keys["BrokerType"]);
    EXPECT_TRUE(user.IsManager && user.IsAccountAdmin && user.IsRiskOfficer);
    EXPECT_FALSE(user.IsBackOffice);
    EXPECT_TRUE(user.CanFra && user.CanIrs && user.CanFor && user.CanOpt);
    EXPECT_TRUE(user.FirmFra && user.FirmIrs && user.FirmFor && user.FirmOpt);
    EXPECT_EQ(keys["BrokerName"], big5("台灣第一銀行"));

    TUserData back;
    // The back-office user's type is taken straight from the gateway data, not from a login table.
    back.SetUserType(data.findUser("backoff2")->userType);
    EXPECT_TRUE(back.IsBackOffice);
    EXPECT_FALSE(back.CanFra || back.IsManager);

    std::string dealerFile;
    // Rebuilds the dealer list with CR LF ends, as a login writes it to plixBrokerList.
    for (const std::string &l : dealerLines)
        dealerFile += l + "\r\n";
    ap->LoadBrokerList(file("plixBrokerList", dealerFile));
    EXPECT_EQ(ap->GetBrokerName("0002"), big5("大華證券"));
    EXPECT_EQ(ap->GetBrokerName("0005"), big5("中興綜合證券"));

    TUserQuota quota;
    quota.LoadFromFile(file("UserQuota.txt", korzgw::quotaList(data, *manager)));
    // In units of 10 000 yuan: index 1 is the bond forward quota, 3 IRS 1Y.
    EXPECT_EQ(quota.GetQuota("10002", 3), "000000900000");
    EXPECT_EQ(quota.GetQuota("10001", 1), "000000200000");
    EXPECT_EQ(quota.GetQuota("10001", 0), "000000500000");
    EXPECT_EQ(quota.GetQuota("20001", 0), ""); // another firm's trader

    // An urgent announcement: "01" at 5-6 and "99" at 7-8.
    bool urgent = false;
    // Until a match is found, every bulletin line must be at least six bytes long, or substr
    // throws.
    for (const std::string &l : linesOf(book.bulletin()))
        urgent = urgent || (l.substr(4, 2) == "01" && l.substr(6, 2) == "99");
    EXPECT_TRUE(urgent);
}
