// Conversion tables and the field converter.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "fix/bndconv.h"

namespace
{

std::string nameOf(const bndConvMap_t *e)
{
    return e ? e->msgName : "<none>";
}

// Lookups match the text exactly: case ("ufq01"), length ("UFQ1") and a trailing space all miss.
// Each table is searched only by itself, so "UF13" is found in the file table and not in the
// message table.
TEST(BndConv, LookupsFindExactlyTheirOwnTable)
{
    struct Case {
        int table;
        int by;
        const char *text;
        const char *name;
    } cases[] = {
        {BND_MSG_TABLE, BND_BY_FUNCID, "1001", "FQ01"},
        {BND_MSG_TABLE, BND_BY_FUNCID, "0101", "<none>"},
        {BND_FILE_TABLE, BND_BY_FUNCID, "0101", "F01"},
        {BND_FILE_TABLE, BND_BY_FUNCID, "0105", "<none>"},
        {BND_MSG_TABLE, BND_BY_MSGTYPE, "UFQ01", "FQ01"},
        {BND_MSG_TABLE, BND_BY_MSGTYPE, "ufq01", "<none>"},
        {BND_MSG_TABLE, BND_BY_MSGTYPE, "UFQ1", "<none>"},
        {BND_MSG_TABLE, BND_BY_MSGTYPE, "UFQ01 ", "<none>"},
        {BND_MSG_TABLE, BND_BY_MSGTYPE, "UC85", "C85"},
        {BND_MSG_TABLE, BND_BY_FUNCID, "3115", "WI15"},
        {BND_MSG_TABLE, BND_BY_FUNCID, "0298", "L98"},
        {BND_FILE_TABLE, BND_BY_MSGTYPE, "UF13", "F13"},
        {BND_MSG_TABLE, BND_BY_MSGTYPE, "UF13", "<none>"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.name, nameOf(getBndConvEntry(c.table, c.by, c.text))) << c.text;
}

// Checks every entry of both tables against its name. For "FQ01" the letters "FQ" map to "10", so
// funcId must be "1001" and MsgType "UFQ01". Letters missing from the classes list leave digits
// empty, and the funcId check fails.
TEST(BndConv, TablesHoldUniqueEntriesDerivedFromTheirNames)
{
    static const std::pair<const char *, const char *> classes[] = {
        {"F", "01"},  {"L", "02"},  {"Y", "04"},  {"C", "05"},  {"FQ", "10"}, {"FI", "11"},
        {"FT", "12"}, {"IQ", "20"}, {"II", "21"}, {"IT", "22"}, {"WQ", "30"}, {"WI", "31"},
        {"WT", "32"}, {"OQ", "40"}, {"OI", "41"}, {"OT", "42"}};
    // The sets are shared by both tables, so a funcId or MsgType is unique across the file and
    // message tables together, not only within one.
    std::set<std::string> ids, types;
    int total = 0;
    for (int table : {BND_FILE_TABLE, BND_MSG_TABLE}) {
        int count = 0;
        const bndConvMap_t *tab = bndConvTable(table, &count);
        EXPECT_EQ(table == BND_FILE_TABLE ? 8 : 197, count);
        for (int i = 0; i < count; i++) {
            std::string name = tab[i].msgName;
            std::string letters = name.substr(0, name.size() - 2);
            std::string digits;
            for (const auto &c : classes) {
                if (letters == c.first)
                    digits = c.second;
            }
            EXPECT_EQ(digits + name.substr(name.size() - 2), tab[i].funcId) << name;
            EXPECT_EQ("U" + name, tab[i].MsgType);
            EXPECT_TRUE(ids.insert(tab[i].funcId).second) << name;
            EXPECT_TRUE(types.insert(tab[i].MsgType).second) << name;
            EXPECT_EQ(&copyFldConv, tab[i].cob2FixFldConvFunc);
            EXPECT_EQ(&copyFldConv, tab[i].fix2CobFldConvFunc);
            total++;
        }
    }
    // The 8 file entries plus the 197 message entries.
    EXPECT_EQ(205, total);
    int count = 0;
    // The first and last message entries pin down the table's order, beyond its count.
    EXPECT_STREQ("F05", bndConvTable(BND_MSG_TABLE, &count)[0].msgName);
    EXPECT_STREQ("C88", bndConvTable(BND_MSG_TABLE, &count)[count - 1].msgName);
}

// FLD_CONV_BUF_SIZE - 1 characters plus the terminator exactly fill out, and the result is the
// copied length. One more character leaves no room for the terminator, and the call returns -1.
TEST(BndConv, CopyFldConvRefusesAValueThatFillsTheOutput)
{
    char out[FLD_CONV_BUF_SIZE];
    std::string fits(FLD_CONV_BUF_SIZE - 1, 'x');
    EXPECT_EQ(FLD_CONV_BUF_SIZE - 1, copyFldConv("80001", fits.c_str(), sizeof(out), out));
    EXPECT_EQ(fits, out);
    std::string tooLong(FLD_CONV_BUF_SIZE, 'x');
    EXPECT_EQ(-1, copyFldConv("80001", tooLong.c_str(), sizeof(out), out));
}

} // namespace
