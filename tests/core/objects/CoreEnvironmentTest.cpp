// Core objects that work through the environment object: dealer names, the
// user's folder, the global registry, group lists and the trader pick lists.
#include "CoreTestSupport.h"
#include "ScriptedMessageBoxes.h"
#include "core/objects/FormRegistry.h"
#include "core/objects/TUserData.h"
#include "core/objects/TUserTable.h"
#include "core/objects/TplixAP.h"
#include "core/products/TTradeObj.h"
#include "core/text/TextHelpers.h"
#include "platform/AppFolders.h"
#include "platform/Big5Text.h"
#include "platform/PickList.h"

#include <QDir>
#include <gtest/gtest.h>
#include <memory>

using namespace korz;

namespace
{

// Fixture that builds a temporary tree with the program at A/B/KORZClient and creates a TplixAP
// from it. It publishes that object through the global plixAP, which TTradeObj and FindTargetForm
// read. TearDown clears plixAP before the fixture's unique_ptr destroys the object, so later code
// never sees a pointer to a deleted environment.
class CoreEnvironment : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        root = files.path("");
        QDir().mkpath(QString::fromStdString(root + "A/B"));
        folders.setProgramPath(root + "A/B/KORZClient");
        ap = std::make_unique<TplixAP>(folders);
        plixAP = ap.get();
        // Dealer list: code (4), name (16).
        ap->LoadBrokerList(files.write(
            "brokers", {"V01T" + PadName(big5("甲銀行")), "V02T" + PadName(big5("乙銀行"))}));
    }
    void TearDown() override { plixAP = nullptr; }
    // Pads a name to the 16-byte field the dealer list uses after its 4-byte code. resize also
    // cuts longer names, so the next field always starts at the same offset; "First" becomes
    // "First" plus 11 spaces.
    static std::string PadName(std::string n)
    {
        n.resize(16, ' ');
        return n;
    }

    korztest::TempFiles files;
    std::string root;
    AppFolders folders;
    std::unique_ptr<TplixAP> ap;
};

} // namespace

// UserData must point at a live TUserData while SetUserDir runs, and it is reset because user is
// local. The ID "v02t2 " is trimmed to the folder A/Users/v02t2/. The ID ".." is mapped through
// TUserData::UserFolderName instead of being used raw. A blank ID leaves UserDir empty.
TEST_F(CoreEnvironment, UserFolderAndGlobalRegistry)
{
    TUserData user;
    UserData = &user;
    user.UserID = "v02t2 ";
    ap->SetUserDir();
    EXPECT_EQ(ap->UserDir, root + "A/Users/v02t2/");
    EXPECT_EQ(ap->UserFolder, ap->UserDir);
    user.UserID = "..";
    EXPECT_EQ(user.GetUserDir(), root + "A/Users/" + TUserData::UserFolderName("..") + "/");
    user.UserID = " ";
    ap->SetUserDir();
    EXPECT_EQ(ap->UserDir, "");
    UserData = nullptr;

    std::string key;
    WindowHandle h = 55;
    // The first registration returns key "0001" because the form list's key counter starts at 0.
    // The record of function code, "00000001" and "0930000000" then finds handle 55. With plixAP
    // null, both FindTargetForm and frFindByTag fall back to -1.
    FormRegistry(101, frRegister, key, h);
    EXPECT_EQ(key, "0001");
    EXPECT_EQ(FindTargetForm("1001"
                             "00000001"
                             "0930000000"),
              55);
    plixAP = nullptr;
    EXPECT_EQ(FindTargetForm("1001"
                             "00000001"
                             "0930000000"),
              -1);
    FormRegistry(101, frFindByTag, key, h);
    EXPECT_EQ(h, -1);
}

// Shows how a product object gets dealer names from the environment's list. A listed code gives
// its name with the padding removed, and an unlisted code comes back as itself. "XXXX" and the
// empty code both give "****".
TEST_F(CoreEnvironment, DealerNamesOfTheProductObjects)
{
    TTradeObj t;
    EXPECT_EQ(t.GetBrokerName("V01T"), big5("甲銀行"));
    EXPECT_EQ(t.GetBrokerName("V09T"), "V09T");
    EXPECT_EQ(t.GetBrokerName("XXXX"), "****");
    EXPECT_EQ(t.GetBrokerName(""), "****");
}

// In this Group.ini, the first key's value keeps only the text after its first comma, with the
// leading blank trimmed, so the 2 is dropped. The second key is 16 two-byte characters, 32 bytes
// in all.
TEST_F(CoreEnvironment, GroupListsFromGroupIni)
{
    TTradeObj t;
    t.ProductName = "FRA";
    const std::string ini = files.write(
        "Group.ini", {"[FRA_NO_INQUIRY_BROKER]", "G1=2, V01T ,V02T",
                      big5("一二三四五六七八九十一二三四五六") + "=V02T", "[COMMON]", "X=1"});
    ScriptedMessageBoxes boxes;
    korztest::LogRecorder log;

    // No dealers for the product yet: the lists stay, a level-0 line says so.
    t.LoadNoInquiryGroups(ini, "FRA_NO_INQUIRY_BROKER");
    EXPECT_TRUE(t.NoInquiryGroups.empty());
    EXPECT_TRUE(log.has("FRA" + big5(" NOINQList 無交易券商"), 0));

    const std::vector<std::string> dealers{"V01T" + PadName("First") + "FRA",
                                           "V02T" + PadName("Second") + "IRS"};
    // Dealer lines are code (4), name (16) and product. Only V01T deals FRA, so the list has four
    // rows: two groups with Code "****", the all-market row with Value "A", then the one FRA
    // dealer.
    t.LoadBrokers(&dealers);
    t.LoadNoInquiryGroups(ini, "FRA_NO_INQUIRY_BROKER");
    ASSERT_EQ(t.NoInquiryGroups.size(), 4u);
    EXPECT_EQ(t.NoInquiryGroups[0].Code, "****");
    EXPECT_EQ(t.NoInquiryGroups[0].Name, "G1");
    EXPECT_EQ(t.NoInquiryGroups[0].Value, "V01T ,V02T");
    EXPECT_EQ(t.NoInquiryGroups[1].Name.size(), 30u); // name cut to 30 bytes
    EXPECT_EQ(t.NoInquiryGroups[1].Value, "V02T");    // no comma: the whole value
    EXPECT_EQ(t.NoInquiryGroups[2].Name, big5("全市場"));
    EXPECT_EQ(t.NoInquiryGroups[2].Value, "A");
    EXPECT_EQ(t.NoInquiryGroups[3].Code, "V01T");
    EXPECT_EQ(t.NoInquiryGroups[3].Name, "First");
    // Index 0 selects G1, and V02T appears in its value "V01T ,V02T".
    t.RefuseGroupIndex = 0;
    EXPECT_TRUE(t.IsGroupMember("V02T"));

    t.LoadInquiryGroups(ini, "FRA_INQUIRY_BROKER"); // empty section: only the dealers
    ASSERT_EQ(t.InquiryGroups.size(), 1u);
    EXPECT_EQ(t.InquiryGroups[0].Value, "V01T");

    // A missing Group.ini: a box, the lists stay.
    const std::string missing = files.path("none/Group.ini");
    // Each of the three loaders shows its own box, and only the inquiry loader adds the path to
    // its text. The lists loaded earlier are left as they were.
    t.LoadInquiryGroups(missing, "FRA_INQUIRY_BROKER");
    t.LoadNoInquiryGroups(missing, "FRA_NO_INQUIRY_BROKER");
    t.LoadQuoteGroups(missing, "FRA_QUOTATION_BROKER");
    ASSERT_EQ(boxes.count(), 3);
    EXPECT_EQ(boxes.shown()[0].request.text, fromBig5(big5("使用者設定檔不存在") + missing));
    EXPECT_EQ(boxes.shown()[1].request.text, QString::fromUtf8("使用者設定不存在"));
    EXPECT_EQ(boxes.shown()[2].request.text, QString::fromUtf8("使用者設定檔不存在"));
    EXPECT_EQ(t.NoInquiryGroups.size(), 4u);
    EXPECT_EQ(t.InquiryGroups.size(), 1u);
}

namespace
{
// User list line: 1-4 dealer, 21-25 number, 26-33 ID, 42-51 name.
std::string userLine(const std::string &dealer, const std::string &number, const std::string &id,
                     const std::string &name)
{
    // Builds the fixed layout without padding the number, so the offsets hold only for a
    // 5-character number. The dealer takes 4 bytes and 16 blanks follow. The ID is padded to 8,
    // then 8 blanks, then the name padded to 10.
    std::string l = dealer + std::string(16, ' ') + number;
    std::string i = id;
    i.resize(8, ' ');
    l += i + std::string(8, ' ');
    std::string n = name;
    n.resize(10, ' ');
    return l + n;
}
} // namespace

TEST_F(CoreEnvironment, TraderPickLists)
{
    TUserTable table;
    table.LoadFromFile(files.write("users", {userLine("V01T", "00011", "amy", big5("王小明")),
                                             userLine("V01T", "00012", "bob", "Bob"),
                                             userLine("V02T", "00021", "cat", "Cat")}));
    ASSERT_EQ(table.Lines.size(), 3u);
    // The all-traders row is the name padded to 30 bytes followed by five '?' in place of a trader
    // number.
    const std::string allTraders = PadRight(big5("全部人員"), 30, ' ') + "?????";

    StringPickList dealers, traders;
    table.SelectTrader("V01T", " bob ", dealers, traders);
    ASSERT_EQ(dealers.Count(), 3);
    EXPECT_EQ(dealers.Item(0), PadRight(big5("全公司"), 25, ' ') + "????");
    EXPECT_EQ(dealers.Item(1), "V01T " + PadRight(big5("甲銀行"), 20, ' ') + "V01T");
    EXPECT_EQ(dealers.Item(1).size(), 29u);
    EXPECT_EQ(dealers.ItemIndex(), 1);
    EXPECT_TRUE(dealers.Enabled());
    ASSERT_EQ(traders.Count(), 3);
    EXPECT_EQ(traders.Item(0), allTraders);
    EXPECT_EQ(traders.Item(1), PadRight(big5("王小明"), 30, ' ') + "00011");
    EXPECT_EQ(traders.ItemIndex(), 2); // bob
    EXPECT_EQ(table.GetTraderKey(dealers.Item(1), traders.Item(2)), "V01T00012");
    EXPECT_EQ(table.GetTraderKey(dealers.Item(1), traders.Item(0)), "V01T?????");

    // The whole company: every trader, always the all-traders row.
    table.FillTraderCombo(dealers.Item(0), traders);
    EXPECT_EQ(traders.Count(), 4);
    EXPECT_EQ(table.GetTraderKey(dealers.Item(0), traders.Item(3)), "V02T00021");
    // One trader of a dealer: no all-traders row; NoAll never for a dealer.
    table.FillTraderCombo(dealers.Item(2), traders);
    EXPECT_EQ(traders.Count(), 1);
    table.FillTraderComboNoAll(dealers.Item(1), traders);
    EXPECT_EQ(traders.Count(), 2);
    table.FillTraderComboNoAll(dealers.Item(0), traders);
    EXPECT_EQ(traders.Item(0), allTraders);
    // A row that matches nothing empties the trader list and disables it.
    table.FillTraderCombo("no such row", traders);
    EXPECT_EQ(traders.Count(), 0);
    EXPECT_FALSE(traders.Enabled());

    // NoAll drops the company row, leaving V01T at 0 and V02T at 1.
    table.SelectTraderNoAll("V02T", "cat", dealers, traders);
    EXPECT_EQ(dealers.Count(), 2);
    EXPECT_EQ(dealers.ItemIndex(), 1);
    EXPECT_EQ(traders.Item(traders.ItemIndex()), PadRight("Cat", 30, ' ') + "00021");

    // A dealer the table lacks: the trader list is not filled.
    traders.Clear();
    table.SelectTrader("V09T", "amy", dealers, traders);
    EXPECT_EQ(traders.Count(), 0);

    // An unknown trader number is returned as itself instead of a dealer code.
    EXPECT_EQ(table.GetBrokerOfTrader("00021"), "V02T");
    EXPECT_EQ(table.GetBrokerOfTrader("99999"), "99999");
    EXPECT_EQ(table.GetTraderKey(dealers.Item(1), PadRight("x", 30, ' ') + "99999"),
              "V01T99999"); // an unknown number keeps the row's dealer
    EXPECT_EQ(table.GetTraderNumber("V01T", "amy"), "00011");
    // The ID is trimmed before matching, and a trader only exists under the dealer written on
    // their own line.
    EXPECT_TRUE(table.TraderExists("V02T", "cat "));
    EXPECT_FALSE(table.TraderExists("V01T", "cat"));
    EXPECT_EQ(table.GetTraderLine("00012"), table.Lines[1]);

    // One dealer: one row, selected, the list disabled.
    TUserTable one;
    one.Lines = {userLine("V01T", "00011", "amy", "Amy")};
    one.FillBrokerCombo(dealers);
    EXPECT_EQ(dealers.Count(), 1);
    EXPECT_EQ(dealers.ItemIndex(), 0);
    EXPECT_FALSE(dealers.Enabled());
    one.LoadFromFile(files.path("missing"));
    EXPECT_TRUE(one.Lines.empty());
}
