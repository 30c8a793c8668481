/*
 * Checks the bond data query. The text helpers for denominations and bond types are tested first,
 * then FillBondView, which parses a fixed 290-byte line plus a payment list into labels, check
 * states and payments. BondPrintLines turns that view into its printed layout. bondLine builds one
 * complete sample and overwrites single fields by position, so each case changes only what it
 * names. The engine tests drive the request 0121, the 0122 and 0115 replies, the file-done notice
 * and the acknowledgement 0116, along with the refusal, transfer, malformed-file and timeout
 * paths.
 */
#include "AdminQuerySupport.h"
#include "LogRecorder.h"
#include "ScriptedMessageBoxes.h"
#include "admin/engine/BondQueryEngine.h"
#include "core/products/TOpt.h"
#include "desks/common/frame/engine/RecordKit.h"
#include "platform/Big5Text.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

using namespace korz;
using namespace korztest;

namespace
{

// Each entry is a two-character type code followed by its name. BondTypeText matches on the code,
// so "03" gives 公司債 and "09" gives an empty text.
const std::vector<std::string> kTypes = {"01" + big5("中央政府公債"), "03" + big5("公司債")};

// A bond file line: the fixed part of 290 bytes with the given fields
// (position from 1, text) over a complete sample, then the payments.
std::string bondLine(const std::vector<std::pair<int, std::string>> &fields = {},
                     const std::string &payments = "002"
                                                   "20260115I  450.0000"
                                                   "20270115P3000000.00")
{
    // Positions from 1: issue date at 78, the five flags at 102 to 106, tax rate at 107, coupon
    // rate at 113, denominations at 120 to 149, coupons per year at 196, issue amount at 202,
    // remarks at 232 to 271, and the last four flags at 287 to 290.
    std::string line = "A140101"
                       "1"
                       "01" +
                       fitBig5(big5("114甲1"), 16) +
                       fitBig5(big5("中華民國一百十四年度甲類第一期中央政府建設公債"), 48) + "TWD" +
                       "20250115"
                       "20270115"
                       "20250116"
                       "1"
                       "1"
                       "1"
                       "1"
                       "1"
                       " 0.100"
                       " 1.5000" +
                       "00010"
                       "00000"
                       "00050"
                       "     "
                       "     "
                       "     " +
                       "  2.00" + fitBig5(big5("到期一次還本"), 40) +
                       "001"
                       "001"
                       "030000000000" +
                       "twAAA     "
                       "20250110" +
                       fitBig5(big5("指標公債"), 40) + " 1.4980" +
                       "100.0100"
                       "N"
                       "Y"
                       "Y"
                       "N";
    // Replaces exactly as many bytes as the new text holds, so the line keeps its length and later
    // fields keep their positions.
    for (const auto &f : fields)
        line.replace(size_t(f.first - 1), f.second.size(), f.second);
    return line + payments;
}

} // namespace

// Leading zeros and blanks are dropped and the non-zero groups are joined by " ， " with 萬元
// appended. For example, groups 00010 and 00050 give "10 ， 50萬元". An all-zero field gives only 萬元,
// and the third case shows a non-numeric group left out.
TEST(BondQuery, DenominationsAndBondTypes)
{
    const struct {
        const char *fields;
        std::string text;
    } cases[] = {
        {"00010000000005000000000000000000", "10" + big5(" ， ") + "50" + big5("萬元")},
        {"000000000000000000000000000000", big5("萬元")},
        {"  100xxxxx 0005                ", "100" + big5(" ， ") + "5" + big5("萬元")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DenominationText(c.fields), c.text) << c.fields;
    EXPECT_EQ(BondTypeText(kTypes, "03"), big5("公司債"));
    EXPECT_EQ(BondTypeText(kTypes, "09"), "");
}

// Dates are shown in 民國 years, the western year minus 1911, so 20250115 becomes 民國114年01月15日. The
// issue amount is grouped with commas. Payment dates omit 民國 (20260115 gives 115年01月15日), and
// amounts get four decimals, so 3000000.00 becomes 3000000.0000.
TEST(BondQuery, FileLabelsFlagsAndPayments)
{
    BondView v;
    ASSERT_TRUE(FillBondView(bondLine(), &kTypes, v));
    const struct {
        const char *label;
        std::string text;
    } cases[] = {
        {"xlBond_ID", "A140101"},
        {"xlDem_For", big5("國內債券")},
        {"xlBondType", big5("中央政府公債")},
        {"xlShort_Name", big5("114甲1")},
        {"xlFull_Name", big5("中華民國一百十四年度甲類第一期中央政府建設公債")},
        {"xlDollarType", "TWD"},
        {"xlIssueYear", big5("民國114年01月15日")},
        {"xlMatYear", big5("民國116年01月15日")},
        {"xlTradeYear", big5("民國114年01月16日")},
        {"xlCoupon_Bearing", big5("息票")},
        {"xlFixed_Float", big5("固定利率")},
        {"xlSimple_Compound", big5("單利")},
        {"xlTax_Rate", "0.100"},
        {"xlCoupon_Rate", "1.5000"},
        {"xlDenomination", "10" + big5(" ， ") + "50" + big5("萬元")},
        {"xlMaturity_Term", "2.00" + big5("年")},
        {"xlRedemption_Note", big5("到期一次還本")},
        {"xlCoupon_Freq", "1"},
        {"xlCompound_Freq", "1"},
        {"xlIssue_Amount", "30,000,000,000" + big5("元")},
        {"xlCreadit_Rank", "twAAA"},
        {"xlRankYear", big5("民國114年01月10日")},
        {"xlBond_Note", big5("指標公債")},
        {"xlAuction_Rate", "1.4980"},
        {"xlAuction_Price", "100.0100"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(v.labels[c.label], c.text) << c.label;
    const std::map<std::string, bool> checks = {
        {"rdoRig", true},   {"rdoReal", false},    {"chkTax_Status", false},
        {"chkBank", false}, {"chksellBond", true}, {"chkBenchmark_Issue", true},
        {"chkWtype", false}};
    EXPECT_EQ(v.checks, checks);
    ASSERT_EQ(v.payments.size(), 2u);
    EXPECT_EQ(v.payments[0].no, "1");
    EXPECT_EQ(v.payments[0].date, big5("115年01月15日"));
    EXPECT_EQ(v.payments[0].kind, big5("利息"));
    EXPECT_EQ(v.payments[0].amount, "450.0000");
    EXPECT_EQ(v.payments[1].kind, big5("本金"));
    EXPECT_EQ(v.payments[1].amount, "3000000.0000");
}

// Each case overwrites one field and checks only its label. A negative coupon rate shows N/A,
// while zero shows 0.0000. A non-numeric coupons-per-year field shows 0, and 000001234567 shows
// 1,234,567元.
TEST(BondQuery, FieldVariants)
{
    const struct {
        const char *name;
        int pos;
        std::string text;
        const char *label;
        std::string shown;
    } cases[] = {
        {"negative coupon rate", 113, "-1.0000", "xlCoupon_Rate", "N/A"},
        {"zero coupon rate", 113, "0000000", "xlCoupon_Rate", "0.0000"},
        {"foreign", 8, "2", "xlDem_For", big5("國外債券")},
        {"unknown type code", 9, "09", "xlBondType", ""},
        {"zero coupon", 103, "2", "xlCoupon_Bearing", big5("零息票")},
        {"floating compound", 104, "22", "xlSimple_Compound", big5("複利")},
        {"no denominations", 120, std::string(30, '0'), "xlDenomination", big5("萬元")},
        {"coupons per year not a number", 196, "x  ", "xlCoupon_Freq", "0"},
        {"issue amount grouped", 202, "000001234567", "xlIssue_Amount", "1,234,567" + big5("元")},
    };
    for (const auto &c : cases) {
        BondView v;
        EXPECT_TRUE(FillBondView(bondLine({{c.pos, c.text}}), &kTypes, v)) << c.name;
        EXPECT_EQ(v.labels[c.label], c.shown) << c.name;
    }
    // Several flags are overwritten in one line. A 2 at 102 switches the bond from rdoRig to
    // rdoReal.
    BondView flags;
    ASSERT_TRUE(FillBondView(bondLine({{102, "2"}, {106, "2"}, {287, "YNNY"}}), &kTypes, flags));
    EXPECT_TRUE(flags.checked("rdoReal"));
    EXPECT_FALSE(flags.checked("rdoRig"));
    EXPECT_TRUE(flags.checked("chkTax_Status"));
    EXPECT_TRUE(flags.checked("chkBank"));
    EXPECT_TRUE(flags.checked("chkWtype"));
    EXPECT_FALSE(flags.checked("chkBenchmark_Issue"));
}

TEST(BondQuery, PaymentCountsAndBrokenLines)
{
    BondView none;
    ASSERT_TRUE(FillBondView(bondLine({}, "000"), &kTypes, none));
    EXPECT_TRUE(none.gridDrawn);
    EXPECT_TRUE(none.payments.empty());

    BondView odd;
    ASSERT_TRUE(FillBondView(bondLine({}, "001"
                                          "20270115Xabcdefghij"),
                             &kTypes, odd));
    ASSERT_EQ(odd.payments.size(), 1u);
    EXPECT_EQ(odd.payments[0].kind, "");
    EXPECT_EQ(odd.payments[0].amount, "0.0000"); // an amount that does not convert counts 0

    // Filling stops where it fails; what came before stays.
    const struct {
        const char *name;
        std::string line;
        const std::vector<std::string> *types;
        const char *filled, *empty;
        size_t payments;
    } failures[] = {
        {"tax rate not a number", bondLine({{107, "  x.1 "}}), &kTypes, "xlFull_Name", "xlTax_Rate",
         0},
        {"bad issue date", bondLine({{78, "2025011x"}}), &kTypes, "xlDollarType", "xlIssueYear", 0},
        {"no bond type list", bondLine(), nullptr, "xlDem_For", "xlShort_Name", 0},
        {"line ends in the remarks", bondLine().substr(0, 250), &kTypes, "xlRankYear",
         "xlBond_Note", 0},
        {"fewer payments than counted",
         bondLine({}, "003"
                      "20260115I  450.0000"),
         &kTypes, "xlAuction_Price", "", 1},
    };
    // Each failure returns false. The label before the failing field is filled and the one at it
    // stays empty. Where the label name is an empty string, the emptiness check is skipped.
    for (const auto &f : failures) {
        BondView v;
        EXPECT_FALSE(FillBondView(f.line, f.types, v)) << f.name;
        EXPECT_NE(v.labels[f.filled], "") << f.name;
        if (*f.empty) {
            EXPECT_EQ(v.labels[f.empty], "") << f.name;
        }
        EXPECT_EQ(v.payments.size(), f.payments) << f.name;
    }
}

// Type 09 is not in the list, so the type text is blank. P pads to a byte width and L pads to the
// 42-column left half. Lines are compared after fromBig5, so a failure shows readable text.
TEST(BondQuery, PrintLines)
{
    BondView v;
    ASSERT_TRUE(FillBondView(bondLine({{9, "09"}}), &kTypes, v));
    const std::vector<std::string> p = BondPrintLines(v, "2026/03/02");
    auto P = [](const std::string &s, size_t n) { return s + std::string(n - s.size(), ' '); };
    auto L = [&](const std::string &s) { return P(s, 42); };
    const std::vector<std::string> expected = {
        std::string(40, ' ') + big5("債券資料"),
        "",
        "",
        std::string(75, ' ') + big5("列表日期：") + "2026/03/02",
        "",
        std::string(95, '='),
        big5("〔基本資料〕"),
        "",
        L(big5("債券代號：") + "A140101") + big5("債券幣別：") + "TWD",
        L(big5("債券類別：")) + big5("債券國別：國內債券"), // type not in the list: empty
        // a text longer than the column keeps every byte and one blank
        big5("債券名稱：中華民國一百十四年度甲類第一期中央政府建設公債") + " " +
            big5("發行日期：民國114年01月15日"),
        L(big5("債券簡稱：114甲1")) + big5("開始交易日期：民國114年01月16日"),
        std::string(42, ' ') + big5("到期日：民國116年01月15日"),
        std::string(42, ' ') + big5("償還期限：2.00年"),
        L(big5("發行總額：30,000,000,000元")),
        big5("還本條件敘述：到期一次還本"),
        big5("票面面額：10 ， 50萬元"),
        big5("登錄債"),
        P(big5("免稅債券：[No]"), 18) + P(big5("指標債券：[Yes]"), 26),
        P(big5("銀行擔保：[No]"), 18) + P(big5("發行前交易債券：[No]"), 26),
        std::string(80, '-'),
        "",
        big5("〔進階資料〕"),
        "",
        big5("信用評等：twAAA"),
        L(big5("評等日期：民國114年01月10日")),
        L(big5("息票別：息票")) + big5("每年付息次數：1"),
        L(big5("利率型態：固定利率")) + big5("每年複息次數：1"),
        L(big5("利率別：單利")) + big5("交易稅率：0.100"),
        L(big5("票載利率：1.5000")) + big5("標售利率：1.4980"),
        big5("備註：指標公債"),
        big5("標售價格：100.0100"),
        std::string(80, '-'),
        "",
        big5("〔付息還本〕單位︰萬元"),
        "",
        P(big5("日期"), 20) + P(big5("利息/本金"), 12) + P(big5("金額"), 14),
        std::string(50, '-'),
        P(big5("115年01月15日"), 20) + P(big5("利息"), 12) + P("450.0000", 14),
        P(big5("116年01月15日"), 20) + P(big5("本金"), 12) + P("3000000.0000", 14),
        std::string(50, '-'),
        "",
        std::string(95, '='),
    };
    ASSERT_EQ(p.size(), expected.size());
    for (size_t i = 0; i < p.size(); ++i)
        EXPECT_EQ(fromBig5(p[i]), fromBig5(expected[i])) << "line " << i + 1;
}

// Members are built in declaration order, so window.frame exists before the engine takes it. The
// constructor body writes the type list after every member is built.
class BondQueryEngineTest : public ::testing::Test
{
  protected:
    BondQueryEngineTest()
    {
        QueryEnvironment::write(env.ap->GetSystemDataDir() + "bondtype",
                                kTypes[0] + "\r\n" + kTypes[1] + "\r\n");
    }
    QueryEnvironment env;
    QueryMain main;
    QueryFiles files;
    QueryWindow window{94};
    ScriptedMessageBoxes boxes;
    ScopedClock clock{QDateTime(QDate(2026, 3, 2), QTime(9, 30, 15))};
    BondQueryEngine engine{window.frame, BondQueryHooks{}, 30};

    // The body 035 is the file code that the replies and downloads name.
    std::string reply(const char *fun, const char *error) const
    {
        return std::string(fun) + window.frame.FormID() + "093016" + error + "035";
    }
};

// BondItems returns OptObj's product codes, and an empty list when it is null. OptObj is reset so
// that no later test sees the local opt after it is gone.
TEST_F(BondQueryEngineTest, ItemsAreTheBondOptionProducts)
{
    TOpt opt;
    opt.ProductCodes = {"A140101", "A140102"};
    OptObj = &opt;
    EXPECT_EQ(BondQueryEngine::BondItems(), opt.ProductCodes);
    OptObj = nullptr;
    EXPECT_TRUE(BondQueryEngine::BondItems().empty());
}

// A blank code sends nothing, and " A140101 " is trimmed. The request carries the clock time
// 093015, error 0000, file 035 and the bond ID padded with 93 blanks to 100 bytes. Inputs and
// printing stay off until the file is handled.
TEST_F(BondQueryEngineTest, QueryDownloadDrawAndAcknowledge)
{
    engine.btnQueryClick("  ");
    EXPECT_TRUE(main.records.empty());
    engine.btnQueryClick(" A140101 ");
    ASSERT_EQ(main.records.size(), 1u);
    EXPECT_EQ(main.records[0], "0121" + window.frame.FormID() +
                                   "093015"
                                   "0000"
                                   "035"
                                   "A140101" +
                                   std::string(93, ' '));
    EXPECT_FALSE(engine.inputsEnabled());
    EXPECT_FALSE(engine.printEnabled());

    engine.ProcessRecord(reply("0122", "0000"));
    // The 0115's own error code is not looked at.
    engine.ProcessRecord(reply("0115", "0001"));
    // Only the 0115 reply queues the download: one file, named 035, in the download folder, with
    // type byte ' '. The timer runs until the file-done notice arrives.
    ASSERT_EQ(files.downloads.size(), 1u);
    EXPECT_EQ(files.downloads[0].LocalPath, env.ap->GetDownLoadDir() + "035");
    EXPECT_EQ(files.downloads[0].TypeCh, ' ');
    EXPECT_TRUE(engine.timer().running());

    env.writeDownload("035", bondLine() + "\r\n");
    LogRecorder log;
    // Status 0000 for file 035 logs the notice, sends 0116, draws the view, enables inputs and
    // printing, and stops the timer without a box.
    engine.FileDone("0000035"
                    "0FileName");
    EXPECT_TRUE(log.contains(big5("收到下載檔案通知->0000035")));
    ASSERT_EQ(main.records.size(), 2u);
    EXPECT_EQ(main.records[1], "0116" + window.frame.FormID() +
                                   "093015"
                                   "0000"
                                   "035");
    EXPECT_EQ(engine.view().labels["xlBondType"], big5("中央政府公債"));
    EXPECT_EQ(engine.view().payments.size(), 2u);
    EXPECT_TRUE(engine.inputsEnabled());
    EXPECT_TRUE(engine.printEnabled());
    EXPECT_FALSE(engine.timer().running());
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(engine.printLines()[3], std::string(75, ' ') + big5("列表日期：") + "2026/03/02");
}

TEST_F(BondQueryEngineTest, RefusalFailedTransferMalformedFileAndTheLimit)
{
    engine.btnQueryClick("A140109");
    // The refusal text is looked up by reply code plus error, 01220002, in ErrMsgList.
    engine.ProcessRecord(reply("0122", "0002"));
    EXPECT_TRUE(engine.inputsEnabled());
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8("債券資料查詢錯誤:\r查詢條件錯誤，查無資料"));

    const struct {
        const char *status, *reason;
    } transfers[] = {{"0001", "File Code 不正確"}, {"0002", "檔案不存在"},
                     {"0003", "檔案無資料"},       {"0004", "檔案非下載屬性"},
                     {"0009", "不明錯誤訊息"},     {"x001", "不明錯誤訊息"}};
    // Each status maps to its reason, and unknown ones, including the non-numeric x001, give
    // 不明錯誤訊息. Every failure enables inputs and stops the timer.
    for (const auto &t : transfers) {
        engine.btnQueryClick("A140101");
        engine.FileDone(std::string(t.status) + "0350FileName");
        EXPECT_EQ(boxes.lastText(), QString::fromUtf8("債券資料查詢：下載檔案錯誤[") + t.status +
                                        "]" + QString::fromUtf8(t.reason));
        EXPECT_TRUE(engine.inputsEnabled());
        EXPECT_FALSE(engine.timer().running());
    }

    // A bad tax rate stops filling partway, so the bond ID already shown stays. The box appears
    // and printing stays off.
    engine.btnQueryClick("A140101");
    env.writeDownload("035", bondLine({{107, "  x.1 "}}) + "\r\n");
    engine.FileDone("0000035"
                    "0FileName");
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8("債券資料查詢\r\r查詢資料揭示異常！"));
    EXPECT_EQ(engine.view().labels["xlBond_ID"], "A140101");
    EXPECT_FALSE(engine.printEnabled());

    // An empty file gets the same box as a malformed one.
    engine.btnQueryClick("A140101");
    env.writeDownload("035", "");
    engine.FileDone("0000035"
                    "0FileName");
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8("債券資料查詢\r\r查詢資料揭示異常！"));

    // One tick of the timer without a reply gives exactly one timeout box and enables inputs, with
    // printing still off.
    const int before = boxes.count();
    engine.btnQueryClick("A140101");
    engine.timer().tick();
    ASSERT_EQ(boxes.count(), before + 1);
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8("債券資料查詢視窗訊息︰\r\r中心端主機未在時間內"
                                                  "回應，\r請檢查網路連線或重新查詢！"));
    EXPECT_TRUE(engine.inputsEnabled());
    EXPECT_FALSE(engine.printEnabled());
}
