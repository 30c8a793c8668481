/*
 * Tests RecordLayouts, which reads column rules from a profile file and password tags from a tag
 * list, and RecordConverter. The converter turns fixed-width host records into FIX fields with
 * toFix and back with toRecord, covering group items, counterparty lists and masking of password
 * columns for logs. Most tests use fixtureConverter, which loads the test profile, the secret tags
 * and the item layouts from the source tree. One test loads only the profile, to show that groups
 * are then refused. Records start with the system identifier "02" followed by the four-digit
 * function code.
 */
#include "stores/RecordConverter.h"

#include <cstdio>
#include <gtest/gtest.h>

using namespace korzgw;

namespace
{

// Uses EXPECT because gtest's ASSERT cannot be used in a function that returns a value. A failed
// load is reported, but a converter is still returned.
RecordConverter fixtureConverter()
{
    RecordLayouts layouts;
    std::string error;
    EXPECT_TRUE(layouts.loadFile(KORZ_TEST_DATA_DIR "/profile.ini", error)) << error;
    EXPECT_TRUE(layouts.loadSecretTags(KORZ_SOURCE_DIR "/data/layouts/tags.csv", error)) << error;
    // The items of the groups are the layouts' own.
    EXPECT_TRUE(layouts.loadFields(KORZ_SOURCE_DIR "/data/layouts", error)) << error;
    return RecordConverter(layouts);
}

const std::string kLogin = "020201VQR     0929590000dealer1 pw1     000102100";

TEST(RecordLayoutsTest, ReadsTheProfileRules)
{
    RecordLayouts layouts;
    std::string error;
    ASSERT_TRUE(layouts.loadFile(KORZ_TEST_DATA_DIR "/profile.ini", error)) << error;
    // Blank-separated offsets, a key in capitals, the first of two sections.
    const RecordLayout *l02 = layouts.find("L02");
    ASSERT_NE(l02, nullptr);
    ASSERT_EQ(l02->columns.size(), 7u);
    EXPECT_EQ(l02->columns[5].tag, 80010);
    EXPECT_EQ(l02->columns[6].first, 25u);
    EXPECT_EQ(l02->fixedLength(), 30u);
    // The first definition of a key wins.
    EXPECT_EQ(layouts.find("L03")->columns.size(), 5u);

    // Each text breaks one rule: name and offset counts that differ in either direction, a tag
    // that is not a number, a missing colName, and a backwards range (5-1).
    const char *bad[] = {
        "[A]\ncolName = 1,2\ncobOffset = 0-1\n", "[A]\ncolName = 1\ncobOffset = 0-1,2-3\n",
        "[A]\ncolName = ABC\ncobOffset = 0-1\n", "[A]\ncobOffset = 0-1\n",
        "[A]\ncolName = 1\ncobOffset = 5-1\n",
    };
    for (const char *text : bad) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(layouts.parse(text, error));
    }
}

TEST(RecordConverterTest, MessageNamesFollowTheFunctionClass)
{
    // The first two digits choose the prefix (02 L, 10 FQ, 42 OT, 05 C) and the last two are kept.
    // 03 has no prefix, and a code shorter than four digits gives "".
    EXPECT_EQ(RecordConverter::msgName("0201"), "L01");
    EXPECT_EQ(RecordConverter::msgName("1001"), "FQ01");
    EXPECT_EQ(RecordConverter::msgName("4215"), "OT15");
    EXPECT_EQ(RecordConverter::msgName("0585"), "C85");
    EXPECT_EQ(RecordConverter::msgName("0301"), "");
    EXPECT_EQ(RecordConverter::msgName("02"), "");
}

TEST(RecordConverterTest, ColumnsBecomeFieldsAsTheyStand)
{
    RecordConverter conv = fixtureConverter();
    std::string type, error;
    std::vector<FixField> fields;
    // The type is "U" plus the layout name, and column values keep their blanks, e.g. "VQR     ".
    ASSERT_TRUE(conv.toFix(kLogin, type, fields, error)) << error;
    EXPECT_EQ(type, "UL01");
    std::vector<FixField> want = {{80001, "02"},       {80002, "0201"}, {80003, "VQR     "},
                                  {80004, "092959"},   {80005, "0000"}, {80006, "dealer1 "},
                                  {80007, "pw1     "}, {80008, "0001"}, {80009, "02100"}};
    EXPECT_EQ(fields, want);

    std::string back;
    // The round trip gives back the same bytes.
    ASSERT_TRUE(conv.toRecord(type, fields, back, error)) << error;
    EXPECT_EQ(back, kLogin);

    // A short record is taken as if blanks followed.
    ASSERT_TRUE(conv.toFix("020202VQR     0930050000", type, fields, error));
    // The record is 24 bytes. L02's last column (5 bytes from offset 25) lies past its end and
    // comes out as blanks.
    EXPECT_EQ(fields.back(), (FixField{80009, "     "}));

    // 0301 has no message name, and "020" is too short to hold a function code.
    EXPECT_FALSE(conv.toFix("020301VQR     0930050000", type, fields, error));
    EXPECT_FALSE(conv.toFix("020", type, fields, error));
    // A zero byte where the library would read an empty text.
    EXPECT_FALSE(
        conv.toFix(std::string("0202") + '\0' + "1VQR     0930050000", type, fields, error));
    // A SOH byte, FIX's field separator, inside a record is refused as well.
    EXPECT_FALSE(conv.toFix("020202VQR     0930050000\x01", type, fields, error));
}

TEST(RecordConverterTest, FieldsFillTheirColumns)
{
    RecordConverter conv = fixtureConverter();
    std::string line, error;
    // Fields without a column are skipped; a repeated tag keeps the last value.
    ASSERT_TRUE(conv.toRecord(
        "UL02",
        {{80002, "0202"}, {58, "text"}, {80010, "F"}, {80010, "N"}, {80001, "02"}, {80005, "10"}},
        line, error))
        << error;
    // Trace: "02" and "0202" make 6 bytes, 14 blanks follow for the unset columns, then "10"
    // padded to 4, "N" for 80010 (the last of its two values) and 5 blanks: 30 bytes. Tag 58 has
    // no column and is dropped.
    EXPECT_EQ(line, "020202              10  N     ");
    // "FF" is too wide for 80010's one byte, UL77 has no layout, and a type without the leading U
    // is refused.
    EXPECT_FALSE(conv.toRecord("UL02", {{80010, "FF"}}, line, error));
    EXPECT_FALSE(conv.toRecord("UL77", {{80010, "F"}}, line, error));
    EXPECT_FALSE(conv.toRecord("L02", {{80010, "F"}}, line, error));
}

TEST(RecordConverterTest, GroupItemsFollowTheColumnsInItemOrder)
{
    RecordConverter conv = fixtureConverter();
    // The fixed part of 0513 is followed by a one-byte count, then 20-byte items: 117 (5), 375
    // (4), 223 (8), 80107 (3).
    const std::string head = "020513000000000930050000 1001B01";
    const std::string items = "Q0001AAAA00001.50010Q0002BB  00001.75  5";
    std::string type, error;
    std::vector<FixField> fields;
    ASSERT_TRUE(conv.toFix(head + "2" + items, type, fields, error)) << error;
    // 9 fixed fields plus the count make 10, and the two items add 4 fields each; the tail starts
    // at the count, 80090.
    ASSERT_EQ(fields.size(), 10u + 8u);
    std::vector<FixField> tail(fields.begin() + 9, fields.end());
    std::vector<FixField> want = {{80090, "2"},      {117, "Q0001"},    {375, "AAAA"},
                                  {223, "00001.50"}, {80107, "010"},    {117, "Q0002"},
                                  {375, "BB  "},     {223, "00001.75"}, {80107, "  5"}};
    EXPECT_EQ(tail, want);

    // No items, and a count that promises more items than the record holds.
    ASSERT_TRUE(conv.toFix(head + "0", type, fields, error));
    EXPECT_EQ(fields.size(), 10u);
    EXPECT_FALSE(conv.toFix(head + "3" + items, type, fields, error));
    EXPECT_FALSE(conv.toFix(head + "x" + items, type, fields, error));

    // Two-byte count of strikes of six bytes.
    ASSERT_TRUE(conv.toFix("020585000000000930050000A01234 Y02100.00099.50", type, fields, error))
        << error;
    EXPECT_EQ(fields[fields.size() - 2], (FixField{80305, "100.00"}));
    EXPECT_EQ(fields.back(), (FixField{80305, "099.50"}));
}

TEST(RecordConverterTest, CounterpartyListFollowsTheFixedPart)
{
    RecordConverter conv = fixtureConverter();
    const std::vector<FixField> head = {{80001, "02"},     {80002, "1001"}, {80003, "00000007"},
                                        {80004, "093005"}, {80005, "0000"}, {80021, "1001"}};
    std::vector<FixField> fields = head;
    fields.push_back({382, "02"});
    fields.push_back({375, "0002"});
    fields.push_back({375, "03"});
    std::string line, error;
    ASSERT_TRUE(conv.toRecord("UFQ01", fields, line, error)) << error;
    // The 28-byte fixed part plus the 2-byte count (382) is 30 bytes. Each 375 follows in 4 bytes,
    // with "03" padded to "03  ".
    EXPECT_EQ(line, "021001000000070930050000100102"
                    "0002"
                    "03  ");

    fields = head;
    fields.push_back({382, "00"});
    ASSERT_TRUE(conv.toRecord("UFQ01", fields, line, error));
    EXPECT_EQ(line.size(), 30u);

    fields = head;
    fields.push_back({382, "03"});
    fields.push_back({375, "0002"});
    // A count of 3 with one item is refused, and so is a 5-byte "00002" in a 4-byte item.
    EXPECT_FALSE(conv.toRecord("UFQ01", fields, line, error));
    fields.back() = {375, "00002"};
    EXPECT_FALSE(conv.toRecord("UFQ01", fields, line, error));
}

// The items of a group are the layouts' (items.csv): without them korzgw
// converts no record of a group rather than guess the items.
TEST(RecordConverterTest, WithoutTheLayoutsItemsNoGroupIsConverted)
{
    RecordLayouts layouts;
    std::string error, type, line;
    ASSERT_TRUE(layouts.loadFile(KORZ_TEST_DATA_DIR "/profile.ini", error)) << error;
    RecordConverter conv(layouts);
    std::vector<FixField> fields;
    // Without loadFields the group has no item width: toFix fails, and groupItemWidth is 0 here
    // but 20 with the fixture.
    EXPECT_FALSE(conv.toFix("020513000000000930050000 1001B010", type, fields, error));
    EXPECT_EQ(error, "C13: the layouts state no item of its group");
    EXPECT_EQ(conv.groupItemWidth("C13"), 0u);
    EXPECT_FALSE(conv.toRecord("UFQ01", {{80002, "1001"}, {382, "00"}}, line, error));
    EXPECT_EQ(error, "FQ01: the layouts state no counterparty item");
    EXPECT_EQ(fixtureConverter().groupItemWidth("C13"), 20u);
}

TEST(RecordConverterTest, PasswordsAreMaskedInLogs)
{
    RecordConverter conv = fixtureConverter();
    // Only the 8-byte password column is replaced, one asterisk per byte.
    EXPECT_EQ(conv.maskRecord(kLogin), "020201VQR     0929590000dealer1 ********000102100");
    // A record cut inside the password column.
    EXPECT_EQ(conv.maskRecord(kLogin.substr(0, 35)), "020201VQR     0929590000dealer1 ***");
    // L02 has no password column, so nothing changes.
    EXPECT_EQ(conv.maskRecord("020202VQR     0930050000 02100"), "020202VQR     0930050000 02100");
    // In FIX text SOH is shown as '|' and each secret tag's value is replaced.
    EXPECT_EQ(conv.maskFix("35=UL01\x01"
                           "80006=dealer1 \x01"
                           "80007=pw1     \x01"),
              "35=UL01|80006=dealer1 |80007=********|");
}

// korzgw learns its password tags from the layouts' tag list, as the library's
// list is checked against the same file. A row it cannot read might be a
// password's: the list is refused with its line, never read without it.
TEST(RecordLayoutsTest, SecretTagsComeFromTheTagList)
{
    RecordLayouts layouts;
    std::string error;
    // Accepted: CRLF and LF endings, a '#' comment line, a blank line, commas inside the meaning,
    // and a row without a meaning. Y marks a tag secret.
    ASSERT_TRUE(layouts.parseSecretTags("tags.csv",
                                        "# tag,name,secret,meaning\r\n"
                                        "80006,UserID,N,the user\r\n"
                                        "80007,Password,Y,the password, with a comma\r\n"
                                        "\r\n"
                                        "80017,NewPassword,Y,a new password\n"
                                        "80019,Short,Y\n",
                                        error))
        << error;
    for (int tag : {80007, 80017, 80019})
        EXPECT_TRUE(layouts.isSecretTag(tag)) << tag;
    for (int tag : {80006, 8})
        EXPECT_FALSE(layouts.isSecretTag(tag)) << tag;
    for (const char *bad :
         {"8x018,Broken,Y,not a number\n", "80018,Broken,y,a mark of neither Y nor N\n",
          "80018,,Y,no name\n", "80018,Broken\n", "80018,Broken,Y,the last line cut"}) {
        RecordLayouts refused;
        EXPECT_FALSE(refused.parseSecretTags("tags.csv",
                                             std::string("80007,Password,Y,kept\n") + bad, error))
            << bad;
        EXPECT_NE(error.find("tags.csv line 2"), std::string::npos) << error;
        EXPECT_FALSE(refused.hasSecretTags()) << bad;
    }

    // The real list marks 80007 and 80017 secret and leaves 80006 unmarked.
    ASSERT_TRUE(layouts.loadSecretTags(KORZ_SOURCE_DIR "/data/layouts/tags.csv", error)) << error;
    EXPECT_TRUE(layouts.isSecretTag(80007));
    EXPECT_TRUE(layouts.isSecretTag(80017));
    EXPECT_FALSE(layouts.isSecretTag(80006));
    // A list that marks nothing would let passwords into the log.
    EXPECT_FALSE(layouts.loadSecretTags(KORZ_SOURCE_DIR "/data/ziravor.ini", error));
}

} // namespace
