/*
 * Builds a fixed-layout record from one FIX message. fix2Cob parses the message, opens the layout
 * for the message name, blank-fills buf and lets fix2CobFields store every field whose tag has a
 * column. A variable part then goes behind the fixed part. On the file channel it is the raw data
 * after tag 95, read from the same parsed message. On the message channel it is the items of a
 * repeating group, found by searching the raw message text. The result is the fixed length plus
 * the bytes of that variable part.
 */
#include "fix/fix2cob.h"

#include <stdio.h>
#include <string.h>

#include "fix/fixcheck.h"
#include "ut/log.h"

// Upper bound on one value: FixMsgGet is handed a buffer of this size, and a group value is cut to
// it before its width is checked.
#define FIX_VALUE_MAX 2048
#define SOH '\x01'

// SOH, the tag's digits and "=": what a group field is searched by.
typedef struct fieldPat_s {
    char text[16];
    int len;
} fieldPat_t;

// Writes SOH, the tag's decimal digits and '='; the digits come out last first and are reversed
// while copied. For tag 448, digits holds "844" and text becomes SOH "448=" with len 5. The nd ==
// 0 test makes tag 0 give "0". A negative tag becomes its unsigned value, at most 10 digits, so
// text needs 12 of its 16 bytes.
static void makeFieldPat(int tag, fieldPat_t *pat)
{
    char digits[12];
    int nd = 0;
    for (unsigned v = (unsigned)tag; nd == 0 || v != 0; v /= 10)
        digits[nd++] = (char)('0' + v % 10);
    pat->len = 0;
    pat->text[pat->len++] = SOH;
    while (nd > 0)
        pat->text[pat->len++] = digits[--nd];
    pat->text[pat->len++] = '=';
}

// Start of the next SOH tag "=" at or after from, within [msg, end); null when
// there is none. The next item's field mostly starts right at from.
static const char *findField(const char *from, const char *end, const fieldPat_t *pat)
{
    // Fewer bytes left than the pattern holds means no match, and memmem is never called with a
    // haystack shorter than the needle.
    size_t plen = (size_t)pat->len;
    if (from >= end || (size_t)(end - from) < plen)
        return NULL;
    // Cheap check for the common case before the full search.
    if (memcmp(from, pat->text, plen) == 0)
        return from;
    return (const char *)memmem(from, (size_t)(end - from), pat->text, plen);
}

static int fix2CobGroup(const fixGrpDef_t *grp, const char *msg, int msgLen,
                        const cobLayout_t *layout, int bufSize, char *buf)
{
    const char *name = grp->msgName;
    int count = 0;
    char *place = NULL;
    if (getCobVarColDef(grp->countCol, layout, COB_MSG_CHANNEL, &count, &place) != 0) {
        dlogErr("%s(%s), tag=%s, getCobVarColDef error\n", grp->handler, name, grp->countCol);
        return -1;
    }
    if (count < 0) {
        dlogErr("%s(%s), tag=%s with wrong value(%d)\n", grp->handler, name, grp->countCol, count);
        return -2;
    }
    if (count == 0)
        return 0;
    // Every item's slots must lie inside the buffer, not just the values.
    int itemWidth = fixGrpItemWidth(grp);
    // The space from the count column's place to the buffer end, divided by the item width and
    // rounded down. With bufSize 1000, place at offset 400 and itemWidth 60, at most 10 items fit,
    // and a count of 11 fails before any byte is written.
    if (count > (buf + bufSize - place) / itemWidth) {
        dlogErr("%s(%s), FIX msg is longer than inernal buffer size(%d).\n", grp->handler, name,
                bufSize);
        return grp->fld[0].noRoom;
    }

    const char *end = msg + msgLen;
    // The first search skips firstSkip bytes, clamped to the message length so search never passes
    // end.
    const char *search = msg + (grp->firstSkip < msgLen ? grp->firstSkip : msgLen);
    fieldPat_t pats[FIX_GRP_MAX_FLDS];
    for (int f = 0; f < grp->nFld; f++)
        makeFieldPat(grp->fld[f].tag, &pats[f]);
    char *slot = place;
    for (int item = 0; item < count; item++) {
        for (int f = 0; f < grp->nFld; f++) {
            const fixGrpFld_t *fld = &grp->fld[f];
            const char *at = findField(search, end, &pats[f]);
            if (at == NULL) {
                dlogErr("%s(%s), FIX msg is not complete.\n", grp->handler, name);
                return -3;
            }
            const char *value = at + pats[f].len; // right after the "="
            const char *stop = fixFindSoh(value, end);
            // A value at the end of the message with no closing SOH runs to end.
            int len = (int)((stop != NULL ? stop : end) - value);
            if (len > FIX_VALUE_MAX)
                len = FIX_VALUE_MAX;
            // Only the value's length is checked here; the slot always advances by the full width,
            // so a shorter value leaves the blanks that fix2Cob wrote.
            if (len > fld->width) {
                dlogErr("%s(%s), value of tag(%d) is longer than its max len(%d).\n", grp->handler,
                        name, fld->tag, fld->width);
                return fld->tooLong;
            }
            memcpy(slot, value, (size_t)len);
            slot += fld->width;
            // skip moves the next search past this field, clamped to end so findField sees an
            // empty range rather than a pointer past the message.
            search = at + grp->skip < end ? at + grp->skip : end;
            // With no skip the next search starts at this field, where only
            // the same tag could match; for another tag the first place to
            // look is the SOH that ends this value.
            const fixGrpFld_t *next = f + 1 < grp->nFld ? fld + 1 : &grp->fld[0];
            if (grp->skip == 0 && next->tag != fld->tag)
                search = stop != NULL ? stop : end;
        }
    }
    // Bytes of all items, which fix2Cob adds to the fixed length.
    return count * itemWidth;
}

int fix2CobAddIterFld(const char *msg, int msgLen, const bndConvMap_t *entry,
                      const cobLayout_t *layout, int bufSize, char *buf)
{
    const fixGrpDef_t *grp = fixGrpDefOf(entry->msgName);
    // A message name with no group definition adds nothing.
    if (grp == NULL)
        return 0;
    return fix2CobGroup(grp, msg, msgLen, layout, bufSize, buf);
}

int fix2CobAddVarFld(fixmsg_t *fm, const cobLayout_t *layout, const char *msgName, int room,
                     char *place)
{
    if (strcmp(msgName, "F13") != 0)
        return 0;
    int count = 0;
    char *after = NULL;
    // The count column "95" holds the declared length of the raw data.
    if (getCobVarColDef("95", layout, COB_FILE_CHANNEL, &count, &after) != 0) {
        dlogErr("fix2CobAddVarFld(%s), getCobVarColDef error\n", msgName);
        return -1;
    }
    // A zero length returns before the message is read, so no raw data is expected.
    if (count == 0)
        return 0;
    if (count < 0) {
        dlogErr("fix2CobAddVarFld(%s), invalid varDataLen(%d)\n", msgName, count);
        return -1;
    }
    char value[FIX_VALUE_MAX];
    int tag = 0;
    int binary = 0;
    // fix2CobFields stopped right after tag 95, so this reads the field that follows it. With 95=5
    // the value must be 5 bytes long, or the record fails.
    int len = FixMsgGet(fm, &tag, sizeof(value), value, &binary);
    if (len == 0) {
        dlogErr("fix2CobAddVarFld(%s), lack one variant-length field at the end of "
                "FIX msg.\n",
                msgName);
        return -1;
    }
    if (len < 0) {
        dlogErr("fix2CobAddVarFld, FixMsgGet error, rc(%d).\n", len);
        return -1;
    }
    if (count > room) {
        dlogErr("fix2CobAddVarFld(%s), length of Variant-Length Field in FIX msg "
                "(%d) is longer "
                "than User Buffer Size (%d).\n",
                msgName, count, room);
        return -1;
    }
    if (len != count) {
        dlogErr("fix2CobAddVarFld(%s), varDataLen(%d) <> fixValLen(%d).\n", msgName, count, len);
        return -1;
    }
    memcpy(place, value, (size_t)len);
    return len;
}

// Stores every field that has a column; the file channel stops after 95,
// whose raw data follows.
namespace
{

// The columns by tag for one message: every field of the message is looked
// up, and most have no column; a mask of the columns' tags turns those away.
class colsByTag
{
  public:
    // Tags 0 and 64 set the same bit: the mask only rules columns out, and find still confirms
    // each hit with cobFindTag. Negative tags name no column and set no bit.
    explicit colsByTag(const cobLayout_t *layout) : layout(layout)
    {
        for (int i = 0; i < layout->count; i++) {
            if (layout->col[i].tag >= 0)
                mask |= bit(layout->col[i].tag);
        }
    }

    const cobColDef_t *find(int tag) const
    {
        return (mask & bit(tag)) != 0 ? cobFindTag(layout, tag) : NULL;
    }

  private:
    static uint64_t bit(int tag) { return (uint64_t)1 << (tag & 63); }

    const cobLayout_t *layout;
    uint64_t mask = 0;
};

} // namespace

static int fix2CobFields(fixmsg_t *fm, const bndConvMap_t *entry, const cobConv_t *cv,
                         const cobLayout_t *layout, int bufSize, char *buf)
{
    char value[FIX_VALUE_MAX];
    char conv[FLD_CONV_BUF_SIZE];
    const colsByTag cols(layout);
    // One pass over the parsed fields in message order, until FixMsgGet returns 0 at the end.
    for (;;) {
        int tag = 0;
        int binary = 0;
        int len = FixMsgGet(fm, &tag, sizeof(value), value, &binary);
        if (len == 0)
            return 0;
        if (len < 0) {
            dlogErr("fix2Cob, FixMsgGet error, rc(%d).\n", len);
            return len;
        }
        // The column named by the tag's decimal text.
        const cobColDef_t *col = cols.find(tag);
        if (col == NULL)
            continue;
        const char *out = conv;
        int clen = 0;
        size_t text = strnlen(value, (size_t)len);
        // For copyFldConv the value is stored straight from value, without a copy into conv, as
        // long as its text up to the first zero byte is shorter than conv.
        if (entry->fix2CobFldConvFunc == copyFldConv && text < sizeof(conv)) {
            // copyFldConv would hand back the value up to its first zero byte.
            clen = (int)text;
            out = value;
        } else {
            clen = entry->fix2CobFldConvFunc(col->name, value, sizeof(conv), conv);
        }
        // A converter result of 0 is an error too; it is reported as -1 so the caller sees a
        // negative code.
        if (clen <= 0) {
            dlogErr("fix2Cob, fix2CobFldConvFunc error, rc(%d).\n", clen);
            return clen < 0 ? clen : -1;
        }
        int rc = cobSetCol(col, clen, out, bufSize, buf);
        if (rc != 0) {
            // cobLogValue may hand back other text for the log; only when it returns out itself is
            // clen used as the length, otherwise strlen of what it returned.
            const char *shown = cobLogValue(tag, out);
            dlogErr("fix2Cob, cobSetTheField error, rc(%d), tag(%s) [%.*s]\n", rc, col->name,
                    shown == out ? clen : (int)strlen(shown), shown);
            return rc;
        }
        // The data after 95 is left in fm for fix2CobAddVarFld.
        if (cv->channel == COB_FILE_CHANNEL && tag == 95)
            return 0;
    }
}

int fix2Cob(const bndConvMap_t *entry, char *buf, const cobConv_t *cv, int msgLen, const char *msg,
            int bufSize)
{
    fixmsg_t fm;
    cobLayout_t layout;
    // count 0 lets cobFixedLen run at the end even when the layout was never opened.
    layout.count = 0;
    if (bufSize < 1) {
        dlogErr("fix2Cob, no room in a buffer of %d bytes\n", bufSize);
        return -1;
    }
    int rc = FixAllocMsg(&fm);
    if (rc < 0) {
        dlogErr("fix2Cob, FixAllocMsg failure, rc(%d)\n", rc);
        return rc;
    }
    // Only the file channel names 95 and 96 as a pair to the parser.
    const char *pairs = cv->channel == COB_FILE_CHANNEL ? "(95,96)" : NULL;
    rc = FixParseMsg(&fm, pairs, msgLen, msg);
    // Each step runs only when the one before succeeded, and rc carries the first failure's code.
    if (rc < 0) {
        dlogErr("fix2Cob, FixParseMsg failure, rc(%d)\n", rc);
    } else if ((rc = cobOpenLayout(cv, entry->msgName, &layout)) != 0) {
        dlogErr("cob2Fix, openCobParser error, rc(%d)\n", rc);
    } else if ((rc = cobParseOneMsg(&layout, bufSize, buf)) != 0) {
        dlogErr("cob2Fix, cobParseOneMsg error, rc(%d)\n", rc);
    } else {
        // Blank-filled before fields are stored, so columns and group slots that get no value read
        // as spaces.
        memset(buf, ' ', (size_t)bufSize);
        rc = fix2CobFields(&fm, entry, cv, &layout, bufSize, buf);
    }
    int fixedLen = cobFixedLen(&layout);
    if (rc == 0 && cv->channel == COB_FILE_CHANNEL) {
        // room is what is left after the fixed part; with bufSize 4096 and fixedLen 300 the raw
        // data may take up to 3796 bytes.
        rc = fix2CobAddVarFld(&fm, &layout, entry->msgName, bufSize - fixedLen, buf + fixedLen);
    } else if (rc == 0) {
        rc = fix2CobAddIterFld(msg, msgLen, entry, &layout, bufSize, buf);
        if (rc < 0)
            dlogErr("fix2Cob, fix2CobAddIterFld, msgName(%s), rc(%d)\n", entry->msgName, rc);
    }
    FixFreeMsg(&fm);
    // With fixedLen 300 and 120 bytes of group items the record is 420 bytes long.
    return rc < 0 ? rc : fixedLen + rc;
}
