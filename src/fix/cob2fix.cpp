/*
 * Turns one client record into a packed FIX message. cob2Fix opens the layout of the entry's
 * message name and parses the record into it. cob2FixConv then sets MsgType in the header and adds
 * one body field per layout column. By channel, it next adds F03's variable raw data or the
 * repeated 375 items of the iteration messages, and finally packs the message for the session.
 * Each step logs its failure and returns that code, and once allocated the message is freed on
 * every path.
 */
#include "fix/cob2fix.h"

#include <string.h>

#include "ut/log.h"
#include "ut/ustr.h"

// Width of one item in field 382's repeated block; each item becomes one 375 field.
#define CONTRA_BROKER_LEN 4

int cob2FixAddVarFld(fixmsg_t *fm, const char *msgName, const cobLayout_t *layout,
                     const char *recEnd)
{
    // Only F03 carries the variable block; any other message adds nothing and succeeds.
    if (strcmp(msgName, "F03") != 0)
        return 0;
    int count = 0;
    char *data = NULL;
    if (getCobVarColDef("95", layout, COB_FILE_CHANNEL, &count, &data) != 0) {
        dlogErr("cob2FixAddVarFld(%s), getCobVarColDef error\n", msgName);
        return -1;
    }
    if (count == 0)
        return 0;
    // The count comes from the record: it must not reach past it.
    if (count < 0 || count > recEnd - data) {
        dlogErr("cob2FixAddVarFld(%s), raw data length(%d) passes the record's "
                "end(%d)\n",
                msgName, count, (int)(recEnd - data));
        return -1;
    }
    // The count bytes starting at data become field 96.
    int rc = FixBdyAdd(fm, 96, count, data);
    if (rc < 0) {
        dlogErr("cob2FixAddVarFld(%s), FixBdyAdd(%d) failure, rc(%d)\n", msgName, 96, rc);
        return -1;
    }
    return 0;
}

int cob2FixAddIterFld(fixmsg_t *fm, const char *msgName, const cobLayout_t *layout,
                      const char *recEnd)
{
    if (!isCobIterMsg(msgName))
        return 0;
    int count = 0;
    char *item = NULL;
    if (getCobVarColDef("382", layout, COB_MSG_CHANNEL, &count, &item) != 0) {
        dlogErr("cob2FixAddIterFld(%s), getCobVarColDef error\n", msgName);
        return -1;
    }
    // A zero or negative count adds no 375 field.
    if (count <= 0)
        return 0;
    // Dividing keeps the check from overflowing: with 10 bytes left, at most 2 items of 4 fit, so
    // a count of 3 is refused.
    if (count > (recEnd - item) / CONTRA_BROKER_LEN) {
        dlogErr("cob2FixAddIterFld(%s), %d items of 382 pass the record's end(%d)\n", msgName,
                count, (int)(recEnd - item));
        return -1;
    }
    for (int i = 0; i < count; i++) {
        int rc = FixBdyAdd(fm, 375, CONTRA_BROKER_LEN, item + i * CONTRA_BROKER_LEN);
        if (rc < 0) {
            dlogErr("cob2FixAddIterFld(%s), FixBdyAdd(%d) failure, rc(%d)\n", msgName, 375, rc);
            return -1;
        }
    }
    return 0;
}

static int cob2FixBody(fixmsg_t *fm, const cobLayout_t *layout, const bndConvMap_t *entry)
{
    char text[FLD_CONV_BUF_SIZE];
    char value[FLD_CONV_BUF_SIZE];
    for (int i = 0; i < layout->count; i++) {
        const cobColDef_t *col = &layout->col[i];
        const char *name = col->name;
        int tag = col->tag;
        int rc = 0;
        // A column whose tag is negative takes its tag from its name read as a number; a name that
        // is not a number ends the conversion.
        if (tag < 0 && (rc = uAtoi(name, &tag)) != 0) {
            dlogErr("cob2FixConv(%s), uAtoi(%s) error\n", entry->MsgType, name);
            return rc;
        }
        // A name that stands twice reads the first column of that name.
        const cobColDef_t *src = &layout->col[col->first];
        const char *out = value;
        int len = 0;
        // Any other converter, or a column of FLD_CONV_BUF_SIZE bytes or more, goes through
        // cobColText and the entry's converter instead.
        if (entry->cob2FixFldConvFunc == copyFldConv && src->length < (int)sizeof(text)) {
            // copyFldConv would hand the column's text back unchanged: it goes
            // into the body straight from the record.
            len = src->length > 0 ? src->length : 0;
            // The value ends at the column's length or at its first NUL, whichever comes first: a
            // 6-byte column "AB" followed by four NULs gives 2 bytes.
            const void *nul = memchr(src->pos, '\0', (size_t)len);
            if (nul != NULL)
                len = (int)((const char *)nul - src->pos);
            out = src->pos;
        } else {
            rc = cobColText(src, sizeof(text), text);
            if (rc != 0) {
                dlogErr("cob2FixConv(%s), cobGetTheField(%s) error, rc(%d)\n", entry->MsgType, name,
                        rc);
                return rc;
            }
            len = entry->cob2FixFldConvFunc(name, text, sizeof(value), value);
            if (len < 0) {
                dlogErr("cob2FixConv(%s), cob2FixFldConvFunc(%s=%s) error, rc(%d)\n",
                        entry->MsgType, name, cobLogValue(tag, text), len);
                return len;
            }
        }
        rc = FixBdyAdd(fm, tag, len, out);
        if (rc < 0) {
            dlogErr("cob2FixConv(%s), FixBdyAdd(%s) failure, rc(%d)\n", entry->MsgType, name, rc);
            return rc;
        }
    }
    return 0;
}

int cob2FixConv(char *out, const cobLayout_t *layout, const cobConv_t *cv,
                const bndConvMap_t *entry, int outSize, const char *rec, int recLen)
{
    fixmsg_t fm;
    int rc = FixAllocMsg(&fm);
    if (rc < 0) {
        dlogErr("cob2FixConv(%s), FixAllocMsg failure, rc(%d)\n", entry->MsgType, rc);
        return rc;
    }
    // MsgType is the entry's "U" name, such as "UF03".
    rc = FixHdrSet(&fm, 35, (int)strlen(entry->MsgType), entry->MsgType);
    if (rc < 0) {
        dlogErr("cob2FixConv(%s), FixHdrSet(35) failure, rc(%d)\n", entry->MsgType, rc);
        FixFreeMsg(&fm);
        return rc;
    }
    rc = cob2FixBody(&fm, layout, entry);
    // The channel picks the extra step, and each extra step reads no further than rec + recLen,
    // the end of the record as given.
    if (rc == 0 && cv->channel == COB_FILE_CHANNEL) {
        rc = cob2FixAddVarFld(&fm, entry->msgName, layout, rec + recLen);
        if (rc < 0)
            dlogErr("cob2FixConv(%s), cob2FixAddVarFld failure. rc(%d)\n", entry->MsgType, rc);
    }
    if (rc == 0 && cv->channel == COB_MSG_CHANNEL) {
        rc = cob2FixAddIterFld(&fm, entry->msgName, layout, rec + recLen);
        if (rc < 0)
            dlogErr("cob2FixConv(%s), cob2FixAddIterFld failure. rc(%d)\n", entry->MsgType, rc);
    }
    if (rc == 0) {
        // Success here is a positive packed length; 0 or less is logged and returned unchanged,
        // which is why cob2Fix tests rc <= 0.
        rc = FixPackMsg(cv->sess, &fm, outSize, out);
        if (rc <= 0)
            dlogErr("cob2FixConv(%s), FixPackMsg failure. rc(%d)\n", entry->MsgType, rc);
    }
    FixFreeMsg(&fm);
    return rc;
}

int cob2Fix(const cobConv_t *cv, const bndConvMap_t *entry, int recLen, const char *rec,
            int outSize, char *out)
{
    cobLayout_t layout;
    int rc = cobOpenLayout(cv, entry->msgName, &layout);
    if (rc != 0) {
        dlogErr("cob2Fix, openCobParser error, rc(%d)\n", rc);
        return rc;
    }
    // The layout only reads through its bound positions here.
    rc = cobParseOneMsg(&layout, recLen, (char *)rec);
    if (rc != 0) {
        dlogErr("cob2Fix, cobParseOneMsg error, rc(%d)\n", rc);
        return rc;
    }
    // Returns cob2FixConv's result: the packed length into out, or 0 or a negative code.
    rc = cob2FixConv(out, &layout, cv, entry, outSize, rec, recLen);
    if (rc <= 0)
        dlogErr("cob2Fix, msg(%s) conversion error, rc(%d)\n", entry->msgName, rc);
    return rc;
}
