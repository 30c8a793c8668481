/*
 * Holds the two fixed tables that pair each client message name with its FIX MsgType and function
 * code, and finds an entry by function code or by MsgType. Every entry is built by BND, so its
 * MsgType is "U" before the name and both of its converters are copyFldConv. getBndConvEntry
 * builds four hash indexes from bndConvTable's arrays on its first call and answers every later
 * lookup from them. The indexes hold pointers into the static arrays, so a returned entry stays
 * valid for the whole process.
 */
#include "fix/bndconv.h"

#include <stdlib.h>
#include <string.h>

#include <string_view>
#include <unordered_map>

#include "fix/passwordtags.h"
#include "ut/log.h"

// The value needs room for its NUL as well: with outSize 8, a 7-byte value is copied and 7
// returned, while an 8-byte value gives -1 and leaves out untouched. colName is read only as a
// number, to decide whether the refused value may appear in the log or must be shown as asterisks.
int copyFldConv(const char *colName, const char *in, int outSize, char *out)
{
    int len = (int)strlen(in);
    if (len >= outSize) {
        dlogErr("field value too large. [%s]\n", isPasswordTag(atoi(colName)) ? "********" : in);
        return -1;
    }
    memcpy(out, in, (size_t)len + 1);
    return len;
}

// Expands to one table entry by literal concatenation: BND("F01", "0101") gives msgName "F01",
// MsgType "UF01", funcId "0101", and copyFldConv in both directions.
#define BND(name, code)                                                                            \
    {                                                                                              \
        name, "U" name, code, copyFldConv, copyFldConv                                             \
    }

static const bndConvMap_t fileConvTab[] = {
    BND("F01", "0101"), BND("F02", "0102"), BND("F03", "0103"), BND("F04", "0104"),
    BND("F11", "0111"), BND("F12", "0112"), BND("F13", "0113"), BND("F14", "0114"),
};

// Message-channel entries; a text that stands twice in a table is found only at its first entry.
static const bndConvMap_t msgConvTab[] = {
    BND("F05", "0105"),  BND("F06", "0106"),  BND("F15", "0115"),  BND("F16", "0116"),
    BND("F21", "0121"),  BND("F22", "0122"),  BND("L01", "0201"),  BND("L02", "0202"),
    BND("L03", "0203"),  BND("L04", "0204"),  BND("L98", "0298"),  BND("L99", "0299"),
    BND("Y01", "0401"),  BND("Y02", "0402"),  BND("Y03", "0403"),  BND("Y04", "0404"),
    BND("Y05", "0405"),  BND("Y06", "0406"),  BND("Y07", "0407"),  BND("Y08", "0408"),
    BND("Y09", "0409"),  BND("Y10", "0410"),  BND("Y11", "0411"),  BND("Y12", "0412"),
    BND("Y15", "0415"),  BND("Y16", "0416"),  BND("FQ01", "1001"), BND("FQ20", "1020"),
    BND("FQ02", "1002"), BND("FQ03", "1003"), BND("FI01", "1101"), BND("FI02", "1102"),
    BND("FI10", "1110"), BND("FI03", "1103"), BND("FI04", "1104"), BND("FI05", "1105"),
    BND("FI18", "1118"), BND("FI06", "1106"), BND("FI07", "1107"), BND("FI08", "1108"),
    BND("FI13", "1113"), BND("FI16", "1116"), BND("FI17", "1117"), BND("FI19", "1119"),
    BND("FI09", "1109"), BND("FI11", "1111"), BND("FI12", "1112"), BND("FI14", "1114"),
    BND("FI15", "1115"), BND("FT01", "1201"), BND("FT02", "1202"), BND("FT20", "1220"),
    BND("FT21", "1221"), BND("IQ01", "2001"), BND("IQ20", "2020"), BND("IQ02", "2002"),
    BND("IQ03", "2003"), BND("II01", "2101"), BND("II02", "2102"), BND("II10", "2110"),
    BND("II03", "2103"), BND("II04", "2104"), BND("II05", "2105"), BND("II18", "2118"),
    BND("II06", "2106"), BND("II07", "2107"), BND("II08", "2108"), BND("II13", "2113"),
    BND("II16", "2116"), BND("II17", "2117"), BND("II19", "2119"), BND("II09", "2109"),
    BND("II11", "2111"), BND("II12", "2112"), BND("II14", "2114"), BND("II15", "2115"),
    BND("IT01", "2201"), BND("IT02", "2202"), BND("IT20", "2220"), BND("IT21", "2221"),
    BND("WQ01", "3001"), BND("WQ20", "3020"), BND("WQ02", "3002"), BND("WQ03", "3003"),
    BND("WI01", "3101"), BND("WI02", "3102"), BND("WI10", "3110"), BND("WI03", "3103"),
    BND("WI04", "3104"), BND("WI05", "3105"), BND("WI18", "3118"), BND("WI06", "3106"),
    BND("WI07", "3107"), BND("WI08", "3108"), BND("WI13", "3113"), BND("WI16", "3116"),
    BND("WI17", "3117"), BND("WI19", "3119"), BND("WI09", "3109"), BND("WI11", "3111"),
    BND("WI12", "3112"), BND("WI14", "3114"), BND("WI15", "3115"), BND("WT01", "3201"),
    BND("WT02", "3202"), BND("WT20", "3220"), BND("WT21", "3221"), BND("OQ01", "4001"),
    BND("OQ20", "4020"), BND("OQ02", "4002"), BND("OQ03", "4003"), BND("OI01", "4101"),
    BND("OI02", "4102"), BND("OI10", "4110"), BND("OI03", "4103"), BND("OI04", "4104"),
    BND("OI05", "4105"), BND("OI18", "4118"), BND("OI06", "4106"), BND("OI07", "4107"),
    BND("OI08", "4108"), BND("OI13", "4113"), BND("OI16", "4116"), BND("OI17", "4117"),
    BND("OI19", "4119"), BND("OI09", "4109"), BND("OI11", "4111"), BND("OI12", "4112"),
    BND("OI14", "4114"), BND("OI15", "4115"), BND("OT01", "4201"), BND("OT02", "4202"),
    BND("OT20", "4220"), BND("OT21", "4221"), BND("C11", "0511"),  BND("C12", "0512"),
    BND("C13", "0513"),  BND("C14", "0514"),  BND("C15", "0515"),  BND("C16", "0516"),
    BND("C17", "0517"),  BND("C18", "0518"),  BND("C20", "0520"),  BND("C21", "0521"),
    BND("C22", "0522"),  BND("C31", "0531"),  BND("C32", "0532"),  BND("C33", "0533"),
    BND("C34", "0534"),  BND("C35", "0535"),  BND("C36", "0536"),  BND("C37", "0537"),
    BND("C38", "0538"),  BND("C40", "0540"),  BND("C41", "0541"),  BND("C42", "0542"),
    BND("C43", "0543"),  BND("C44", "0544"),  BND("C45", "0545"),  BND("C51", "0551"),
    BND("C52", "0552"),  BND("C53", "0553"),  BND("C54", "0554"),  BND("C55", "0555"),
    BND("C56", "0556"),  BND("C57", "0557"),  BND("C58", "0558"),  BND("C60", "0560"),
    BND("C61", "0561"),  BND("C62", "0562"),  BND("C71", "0571"),  BND("C72", "0572"),
    BND("C73", "0573"),  BND("C74", "0574"),  BND("C75", "0575"),  BND("C76", "0576"),
    BND("C77", "0577"),  BND("C78", "0578"),  BND("C80", "0580"),  BND("C81", "0581"),
    BND("C82", "0582"),  BND("C83", "0583"),  BND("C84", "0584"),  BND("C85", "0585"),
    BND("C91", "0591"),  BND("C92", "0592"),  BND("C93", "0593"),  BND("C94", "0594"),
    BND("C95", "0595"),  BND("C96", "0596"),  BND("C97", "0597"),  BND("C98", "0598"),
    BND("C99", "0599"),  BND("C90", "0590"),  BND("C86", "0586"),  BND("C87", "0587"),
    BND("C88", "0588"),
};

// The count comes from the array's own size, so an added entry needs no other change; count must
// not be null.
const bndConvMap_t *bndConvTable(int table, int *count)
{
    // Any other table value, not only BND_MSG_TABLE, yields the message table.
    if (table == BND_FILE_TABLE) {
        *count = (int)(sizeof(fileConvTab) / sizeof(fileConvTab[0]));
        return fileConvTab;
    }
    *count = (int)(sizeof(msgConvTab) / sizeof(msgConvTab[0]));
    return msgConvTab;
}

namespace
{

// Keys view the entries' static char arrays, so no key outlives the text it points at.
typedef std::unordered_map<std::string_view, const bndConvMap_t *> bndIndex_t;

// Indexes by function code when by is BND_BY_FUNCID, by MsgType for any other value.
bndIndex_t bndBuildIndex(int table, int by)
{
    int count = 0;
    const bndConvMap_t *tab = bndConvTable(table, &count);
    bndIndex_t index;
    for (int i = 0; i < count; i++) {
        // A string_view made from the char array stops at its NUL, so a key is the field's text
        // alone.
        const char *field = by == BND_BY_FUNCID ? tab[i].funcId : tab[i].MsgType;
        index.emplace(field, &tab[i]); // keeps the first entry of a text
    }
    return index;
}

} // namespace

// Every message sent or received looks its entry up; the tables never change,
// so each is indexed once.
const bndConvMap_t *getBndConvEntry(int table, int by, const char *text)
{
    // A null text finds nothing instead of building a string_view from null.
    if (text == NULL)
        return NULL;
    // A function-local static is built once, on the first call, even when threads arrive together;
    // later calls only read it.
    static const bndIndex_t index[2][2] = {
        {bndBuildIndex(BND_FILE_TABLE, BND_BY_FUNCID),
         bndBuildIndex(BND_FILE_TABLE, BND_BY_MSGTYPE)},
        {bndBuildIndex(BND_MSG_TABLE, BND_BY_FUNCID), bndBuildIndex(BND_MSG_TABLE, BND_BY_MSGTYPE)},
    };
    // Same fallback as bndConvTable: a table other than BND_FILE_TABLE, or a by other than
    // BND_BY_FUNCID, picks the message table or the MsgType index.
    const bndIndex_t &idx = index[table == BND_FILE_TABLE ? 0 : 1][by == BND_BY_FUNCID ? 0 : 1];
    // The match is exact: "UF01" finds the F01 entry, while "uf01" or "UF01 " find nothing.
    auto it = idx.find(std::string_view(text));
    return it == idx.end() ? NULL : it->second;
}
