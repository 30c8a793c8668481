// Record <-> FIX over a small profile fixture: plain columns, the 382/375
// items, raw data, every group family, values too long, buffers too short.
#include <gtest/gtest.h>

#include <string>

#include "ConvTestUtil.h"

using namespace convtest;

namespace
{

// KORZ_TEST_DATA_DIR is a compile-time path; the fixture profile is read fresh by each Converter.
const std::string fixture = std::string(KORZ_TEST_DATA_DIR) + "/conv.ini";

// A 24-byte record header: 2 + 4 (funCode) + 8 + 6 + 4. With an 8-byte column it makes the 32-byte
// C14 record used below. Its pieces are the values that headerFields gives for tags 80001 to
// 80005.
std::string header(const char *funCode)
{
    return std::string("02") + funCode + "00000001" + "093000" + "0000";
}

// Body fields of a packed message: everything after 52, before 10.
Fields bodyOf(const std::string &msg)
{
    // Fields up to and including 52 are the session's header, and 10 is the trailer; only the
    // fields between them are kept.
    Fields all = splitFix(msg), body;
    bool inBody = false;
    for (const auto &f : all) {
        if (f.first == 10)
            break;
        if (inBody)
            body.push_back(f);
        if (f.first == 52)
            inBody = true;
    }
    return body;
}

Fields headerFields(const char *funCode)
{
    return {
        {80001, "02"}, {80002, funCode}, {80003, "00000001"}, {80004, "093000"}, {80005, "0000"}};
}

// gtest builds a new fixture for each test, so every test opens the fixture profile again in its
// own Converter.
class Conversion : public ::testing::Test
{
  protected:
    Converter conv{fixture};
};

TEST_F(Conversion, RecordToFixSendsEveryColumnAsItStands)
{
    std::string msg;
    ASSERT_GT(conv.toFix("C14", header("0514") + "AB  CD  ", msg), 0);
    Fields want = headerFields("0514");
    want.push_back({80030, "AB  CD  "});
    EXPECT_EQ(want, bodyOf(msg));
    // The third field of the framed message, after the two that fixFrame puts before it, is
    // MsgType.
    EXPECT_EQ("UC14", splitFix(msg).at(2).second);

    std::string back;
    // A 100-byte buffer still gets a 32-byte result. The record is blank-filled to 100 (24 header
    // + 8 column + 68 blanks), and the 16 guard bytes after it stay '#'.
    ASSERT_EQ(32, conv.toRecord("C14", msg, 100, back));
    EXPECT_EQ(header("0514") + "AB  CD  " + std::string(68, ' '), back.substr(0, 100));
    EXPECT_EQ(std::string(16, '#'), back.substr(100));
}

TEST_F(Conversion, RecordToFixRefusals)
{
    struct Case {
        const char *name;
        std::string record;
    } cases[] = {
        {"C14", header("0514") + std::string(1, '\0') + "BCDEFGH"}, // empty value
        {"C14", header("0514") + "ABCDEFG"},                        // shorter than its layout
        {"C11", header("0511") + "???"},                            // column "ABC" is no tag
        {"FQ01", header("1001") + "Q001" + "03" + "A001B002"},      // 3 items promised, 2 held
        {"FQ01", header("1001") + "Q001" + "x1" + "A001"},          // count is no number
    };
    for (const Case &c : cases) {
        std::string msg;
        EXPECT_LE(conv.toFix(c.name, c.record, msg), 0) << c.name << " " << c.record;
    }
    // A profile with no count column refuses FQ01 even with a record that holds only a header's
    // first 8 bytes.
    Converter noCount(std::string(KORZ_TEST_DATA_DIR) + "/conv_nocount.ini");
    std::string msg;
    EXPECT_LE(noCount.toFix("FQ01", "02100100", msg), 0);
}

// A blank or zero count in 382 sends no 375 items. FQ02 carries the 382 count but never the items
// behind it.
TEST_F(Conversion, ContraBrokersFollowTheColumnsOfTheEightQuoteAndInquiryMessages)
{
    struct Case {
        const char *name;
        const char *funCode;
        std::string body;
        Fields extra;
    } cases[] = {
        {"FQ01", "1001", "Q001  ", {{80030, "Q001"}, {382, "  "}}},
        {"FQ01", "1001", "Q00100", {{80030, "Q001"}, {382, "00"}}},
        {"FQ01",
         "1001",
         "Q00102A001B002C003",
         {{80030, "Q001"}, {382, "02"}, {375, "A001"}, {375, "B002"}}},
        {"FQ02", "1002", "Q00102A001B002", {{80030, "Q001"}, {382, "02"}}},
    };
    for (const Case &c : cases) {
        std::string msg;
        ASSERT_GT(conv.toFix(c.name, header(c.funCode) + c.body, msg), 0) << c.body;
        Fields want = headerFields(c.funCode);
        want.insert(want.end(), c.extra.begin(), c.extra.end());
        EXPECT_EQ(want, bodyOf(msg)) << c.name << " " << c.body;
    }
}

// The five data bytes include SOH and NUL, so this shows that the raw data is sent by its counted
// length and not cut at a separator. The trailing "zz" lies beyond the count and is not sent.
TEST_F(Conversion, UploadChunkCarriesExactlyItsCountedRawData)
{
    std::string data("a\x01"
                     "b\0c",
                     5);
    std::string msg;
    ASSERT_GT(conv.toFix("F03", header("0103") + "00000005" + data + "zz", msg), 0);
    Fields body = bodyOf(msg);
    // The 5 header fields, 95 and 96.
    ASSERT_EQ(7u, body.size());
    EXPECT_EQ((std::pair<int, std::string>{95, "00000005"}), body[5]);
    EXPECT_EQ((std::pair<int, std::string>{96, data}), body[6]);

    // A blank length sends one body field fewer than a counted chunk. A length of 6 with only 5
    // bytes behind it is refused.
    ASSERT_GT(conv.toFix("F03", header("0103") + "        ", msg), 0);
    EXPECT_EQ(6u, bodyOf(msg).size());
    EXPECT_LE(conv.toFix("F03", header("0103") + "00000006" + data, msg), 0);
}

TEST_F(Conversion, FixToRecordStoresFieldsLeftAlignedAndRefusesTooLongOnes)
{
    std::string rec;
    Fields fields = headerFields("0514");
    fields.push_back({80030, "ABCDE"});
    // "ABCDE" is padded to the 8-byte column, giving 24 + 8 = 32. The same fields converted as C12
    // give -2.
    EXPECT_EQ(32, conv.toRecord("C14", fixText("UC14", fields), 40, rec));
    EXPECT_EQ(header("0514") + "ABCDE   ", rec.substr(0, 32));
    EXPECT_EQ(-2, conv.toRecord("C12", fixText("UC12", fields), 40, rec));

    // No field has a column: blanks as long as the fixed part.
    EXPECT_EQ(32, conv.toRecord("C14", fixText("UC14", {{58, "hello"}}), 32, rec));
    EXPECT_EQ(std::string(32, ' '), rec.substr(0, 32));

    // A buffer shorter than the layout: refused, nothing written.
    EXPECT_LT(conv.toRecord("C14", fixText("UC14", fields), 31, rec), 0);
    // A 31-byte buffer is one byte short of the 32-byte layout: the call fails before writing, so
    // all 31 + 16 bytes are still '#'.
    EXPECT_EQ(std::string(31 + 16, '#'), rec);
}

TEST_F(Conversion, ColumnsAreFoundByTheirExactName)
{
    // "0375" is not the text of tag 375; 80031 stands twice.
    std::string msg;
    ASSERT_GT(conv.toFix("C15", header("0515") + "A001" + "xy" + "zw", msg), 0);
    Fields want = headerFields("0515");
    want.push_back({375, "A001"});
    want.push_back({80031, "xy"});
    want.push_back({80031, "xy"}); // a name looked up finds its first column
    EXPECT_EQ(want, bodyOf(msg));

    std::string rec;
    ASSERT_EQ(32, conv.toRecord("C15", msg, 32, rec));
    // Back in a record, the "0375" column gets blanks because tag 375 does not match its name, and
    // the second 80031 column also stays blank.
    EXPECT_EQ(header("0515") + "    " + "xy" + "  ", rec.substr(0, 32));
}

TEST_F(Conversion, EachProfileGivesItsOwnLayoutOfAName)
{
    Converter other(std::string(KORZ_TEST_DATA_DIR) + "/conv_other.ini");
    Fields fields = headerFields("0514");
    fields.push_back({80030, "ABCD"});
    std::string msg = fixText("UC14", fields);
    std::string rec;
    // Two rounds with both converters alternating show that each keeps its own C14 layout (32
    // against 28 bytes) after the other has been used.
    for (int round = 0; round < 2; round++) {
        EXPECT_EQ(32, conv.toRecord("C14", msg, 40, rec));
        EXPECT_EQ(28, other.toRecord("C14", msg, 40, rec));
        EXPECT_EQ(header("0514") + "ABCD", rec.substr(0, 28));
        std::string out;
        EXPECT_LE(other.toFix("C14", header("0514") + "ABC", out), 0); // one byte short
        EXPECT_GT(conv.toFix("C14", header("0514") + "ABCDEFGH", out), 0);
    }
}

// One message per group family with two items whose values are a byte
// shorter than their slots (but never empty).
std::string groupMessage(const fixGrpDef_t *grp, int count, int items, std::string &expected)
{
    // The count field's tag is read from the group's countCol text. Each value is width - 1 copies
    // of a letter picked by (i * 7 + f) % 26, so the item and the field change it. For width 4,
    // item 0, field 0, the value "aaa" is expected as "aaa ".
    std::string name = grp->msgName;
    Fields body;
    body.push_back({atoi(grp->countCol), std::to_string(count)});
    expected.clear();
    for (int i = 0; i < items; i++) {
        for (int f = 0; f < grp->nFld; f++) {
            int w = grp->fld[f].width;
            std::string v(w > 1 ? w - 1 : 1, (char)('a' + (i * 7 + f) % 26));
            body.push_back({grp->fld[f].tag, v});
            expected += v + std::string(w - v.size(), ' ');
        }
    }
    return fixText("U" + name, body);
}

TEST_F(Conversion, EveryGroupFamilyLaysItsItemsBehindTheCountColumn)
{
    int n = 0;
    const fixGrpDef_t *grps = fixGrpDefs(&n);
    for (int g = 0; g < n; g++) {
        const fixGrpDef_t *grp = &grps[g];
        std::string items;
        std::string msg = groupMessage(grp, 2, 2, items);
        cobLayout_t layout;
        ASSERT_EQ(0, openCobParser(fixture.c_str(), grp->msgName, &layout)) << grp->msgName;
        int fixedLen = cobFixedLen(&layout);
        int width = fixGrpItemWidth(grp);
        std::string rec;
        // The record is the fixed part plus two whole item slots; the 1501-byte buffer leaves room
        // to spare.
        ASSERT_EQ(fixedLen + 2 * width, conv.toRecord(grp->msgName, msg, 1501, rec))
            << grp->msgName;
        EXPECT_EQ(items, rec.substr(fixedLen, 2 * width)) << grp->msgName;

        // The items must fit into the buffer as whole slots.
        EXPECT_EQ(grp->fld[0].noRoom,
                  conv.toRecord(grp->msgName, msg, fixedLen + 2 * width - 1, rec))
            << grp->msgName;
        EXPECT_EQ(std::string(16, '#'), rec.substr(fixedLen + 2 * width - 1)) << grp->msgName;

        // A count that promises more items than the message holds.
        msg = groupMessage(grp, 2, 1, items);
        EXPECT_EQ(-3, conv.toRecord(grp->msgName, msg, 1501, rec)) << grp->msgName;

        // A zero count with no items gives just the fixed part.
        msg = groupMessage(grp, 0, 0, items);
        EXPECT_EQ(fixedLen, conv.toRecord(grp->msgName, msg, 1501, rec)) << grp->msgName;
    }
}

// One fixed message per group family, its record written out by hand from
// the record layouts: the header columns, the count, then each item's fields
// side by side in their slots (values left-aligned, blank-filled). Values of
// fields of one width differ, so two fields in each other's places show.
TEST(GroupRecords, EachFamilysItemsStandInTheirLayoutsPlaces)
{
    // Row keeps a reference to its profile string; real and fixture both outlive rows.
    const std::string real = std::string(KORZ_SOURCE_DIR) + "/data/ziravor.ini";
    const std::string hdr = "80003=00000000|80004=093015|80005=0000|";
    struct Row {
        const std::string &profile;
        const char *name;
        std::string fields; // '|' stands for SOH
        std::string record;
    } rows[] = {
        {real, "C13",
         "80001=02|80002=0513|" + hdr +
             "80020=X|80021=0306|80022=B|80023=TB|80090=2|"
             "117=Q0001|375=0001|223=001.7500|80107=050|117=Q02|375=0002|223=1.80|80107=5|",
         "020513000000000930150000X0306BTB2Q00010001001.7500050Q02  00021.80    5  "},
        {real, "C33",
         "80001=02|80002=0533|" + hdr +
             "80020=X|80024=05|80025=03|80022=S|80023=TB|80090=1|"
             "117=Q0003|375=0003|223=002.1250|80107=100|",
         "020533000000000930150000X0503STB1Q00030003002.1250100"},
        {real, "C53",
         "80001=02|80002=0553|" + hdr +
             "80020=X|55=A03101|80025=03|80022=B|80090=1|"
             "117=Q0005|375=0005|223=098.5000|80107=010|",
         "020553000000000930150000XA03101 03B1Q00050005098.5000010"},
        {real, "C73",
         "80001=02|80002=0573|" + hdr +
             "80020=X|55=A03101|80026=04|80027=02|201=C|80022=S|80090=1|"
             "117=Q0007|375=0007|223=012.5000|80107=020|",
         "020573000000000930150000XA03101 0402CS1Q00070007012.5000020"},
        {real, "C43",
         "80001=02|80002=0543|" + hdr +
             "80020=X|80024=02|80025=05|80022=B|80023=CP|80090=3|"
             "223=001.5000|223=1.55|223=001.6000|",
         "020543000000000930150000X0205BCP3001.50001.55    001.6000"},
        {real, "C85",
         "80001=02|80002=0585|" + hdr +
             "55=A03101|80028=Y|80090=03|80305=03.900|80305=3.91|80305=03.920|",
         "020585000000000930150000A03101 Y0303.9003.91  03.920"},
        // Families whose desks have no layout in the real profile yet: the
        // test profile gives them the header and the count column.
        {fixture, "Y10",
         "80001=02|80002=1010|" + hdr +
             "80090=2|375=0001|80311=AAA|80312=BBB|80313=CCC|80314=DDD|"
             "375=02|80311=E|80312=FF|80313=G|80314=HH|",
         "0210100000000009301500002"
         "0001AAABBBCCCDDD"
         "02  E  FF G  HH "},
        {fixture, "FI15",
         "80001=02|80002=1115|" + hdr +
             "296=1|80016=I0001|375=0001|80018=2026031001|131=R0001|80300=03|80301=06|"
             "38=0050|80015=001.75|80361=TB|",
         "0211150000000009301500001 I000100012026031001R000103060050001.75TB"},
        {fixture, "II15",
         "80001=02|80002=2115|" + hdr +
             "296=1|80016=I0002|375=0002|80018=2026031002|131=R0002|80302=05|80303=03|"
             "38=0100|80015=002.10|80361=CP|",
         "0221150000000009301500001 I000200022026031002R000205030100002.10CP"},
        {fixture, "WI15",
         "80001=02|80002=3115|" + hdr +
             "296=1|80016=I0003|375=0003|80018=2026031003|131=R0003|55=A03101|"
             "80109=20260410|38=0200|80015=1.9000|",
         "0231150000000009301500001 I000300032026031003R0003A03101 2026041002001.9000"},
        {fixture, "OI15",
         "80001=02|80002=4115|" + hdr +
             "296=1|80016=I0004|375=0004|80018=2026031004|131=R0004|55=A03102|"
             "80109=20260417|80306=03.900|80356=E|201=P|38=0300|80015=12.500|",
         "0241150000000009301500001 I000400042026031004R0004A03102 2026041703.900EP030012.500"},
    };
    // Rows use two different profiles, so each row opens its own Converter.
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        Converter conv(r.profile);
        ASSERT_TRUE(conv.loaded());
        std::string msg = fixFrame(soh(std::string("35=U") + r.name + "|" + r.fields));
        std::string rec;
        ASSERT_EQ((int)r.record.size(), conv.toRecord(r.name, msg, 1501, rec));
        EXPECT_EQ(r.record, rec.substr(0, r.record.size()));
    }
}

// Inserting width 'x' bytes in front of the value, which is already width - 1 bytes, makes it 2 *
// width - 1 bytes, longer than its slot for any width. rfind finds the tag in the only item. The
// expected code is the one listed for that field index.
TEST_F(Conversion, AGroupValueTooLongForItsSlotGivesThatFieldsCode)
{
    struct Case {
        const char *name;
        int field;
        int rc;
    } cases[] = {{"FI15", 2, -13}, {"FI15", 8, -27}, {"Y10", 1, -5},
                 {"WI15", 4, -9},  {"OI15", 8, -5},  {"C85", 0, -5}};
    for (const Case &c : cases) {
        const fixGrpDef_t *grp = fixGrpDefOf(c.name);
        std::string items;
        std::string msg = groupMessage(grp, 1, 1, items);
        std::string tag = "\x01" + std::to_string(grp->fld[c.field].tag) + "=";
        size_t at = msg.rfind(tag);
        msg.insert(at + tag.size(), std::string(grp->fld[c.field].width, 'x'));
        std::string rec;
        EXPECT_EQ(c.rc, conv.toRecord(c.name, msg, 1501, rec)) << c.name << " " << c.field;
    }
    Converter noCount(std::string(KORZ_TEST_DATA_DIR) + "/conv_nocount.ini");
    std::string rec;
    // With no count column in the profile, a Y10 message is refused with -1.
    EXPECT_EQ(-1, noCount.toRecord("Y10", fixText("UY10", {{80001, "02"}}), 100, rec));
}

// Each third byte of the data is SOH, so the copy has to follow 95's count. The record is 24
// header + "100" blank-padded to 8 + 100 data bytes = 132.
TEST_F(Conversion, DownloadChunkCarriesItsRawDataBehindTheFixedPart)
{
    std::string data;
    for (int i = 0; i < 100; i++)
        data += (char)(i % 3 == 0 ? '\x01' : 'a' + i % 26);
    Fields fields = headerFields("0113");
    fields.push_back({95, "100"});
    fields.push_back({96, data});
    std::string msg = fixText("UF13", fields);
    std::string rec;
    ASSERT_EQ(132, conv.toRecord("F13", msg, 2048, rec));
    EXPECT_EQ(header("0113") + "100     " + data, rec.substr(0, 132));

    // 131 bytes is one short of 132: the result is -1 and the guard bytes from byte 131 stay
    // untouched.
    EXPECT_EQ(-1, conv.toRecord("F13", msg, 131, rec));
    EXPECT_EQ(std::string(16, '#'), rec.substr(131));

    // With 96 removed and 95 set to "0", only the 32-byte fixed part comes back. A count of "5"
    // with no data behind it is refused.
    fields.pop_back();
    fields.back().second = "0";
    EXPECT_EQ(32, conv.toRecord("F13", fixText("UF13", fields), 2048, rec));
    fields.back().second = "5";
    EXPECT_EQ(-1, conv.toRecord("F13", fixText("UF13", fields), 2048, rec));
}

} // namespace
