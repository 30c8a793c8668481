/*
 * Builds outgoing FIX messages from parts, and walks received ones field by field. A fixmsg_t
 * carries MsgType, a pool-backed hash table of optional header and trailer fields made on first
 * use, and a body of tag=value<SOH> fields appended in order. FixPackMsg joins BeginString and
 * BodyLength, the generated header (35, 49, 56, 34, 52), the optional header fields, the body, the
 * trailer and the CheckSum. FixParseMsg loads a received body together with a list of length/data
 * tag pairs. FixMsgGet then returns one field per call from a cursor, reading binary data by the
 * length given in the field before it. The "FMSG" magic from FixAllocMsg or FixParseMsg is
 * required by FixHdrSet and FixPackMsg; FixFreeMsg writes "DEST".
 */
#include "fix/fixmsg.h"

#include <stdarg.h>
#include <stddef.h>
#include <stdio.h>
#include <string.h>

#include "fix/fixcheck.h"
#include "ut/ustr.h"

namespace
{

// An optional field; it begins with its key, the tag.
struct fmField_t {
    // The tag comes first because fmHash and fmCmp read the first int32 of both the lookup key and
    // the stored record.
    int32_t tag;
    char kind; // 'h' header, 't' trailer
    int32_t len;
    // FixHdrSet allocates offsetof(value) + len + 1 bytes, so value holds len bytes.
    char value[1];
};

unsigned int fmHash(const void *keyOrSym)
{
    // The tag itself is the hash.
    return (unsigned int)*(const int32_t *)keyOrSym;
}

int fmCmp(const void *key, const void *sym)
{
    // Returns 0 on a match and nonzero otherwise.
    return *(const int32_t *)key != *(const int32_t *)sym;
}

// Error line on the default log, repeated on standard output.
void fmErr(const char *fmt, ...) UT_PRINTF(1, 2);
void fmErr(const char *fmt, ...)
{
    // Longer messages are cut to 511 characters.
    char text[512];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    dlogErr("%s", text);
    logConsole(NULL, "[ERR] %s", text);
}

bool validMagic(const fixmsg_t *m)
{
    return memcmp(m->magic, "FMSG", 4) == 0;
}

// Decimal digits of v.
int digitCount(unsigned int v)
{
    int n = 1;
    // n < 10 caps the count at the 10 digits of a 32-bit value, and also ends the loop before
    // limit's wrap can matter. For example, v = 999 gives 3.
    for (unsigned int limit = 10; n < 10 && v >= limit; limit *= 10)
        n++;
    return n;
}

// Written from the last digit back, two at a time: every field's tag goes
// through here.
int digitsOf(unsigned int v, char *out)
{
    static const char pairs[] = "00010203040506070809101112131415161718192021222324"
                                "25262728293031323334353637383940414243444546474849"
                                "50515253545556575859606162636465666768697071727374"
                                "75767778798081828384858687888990919293949596979899";
    // Digits are written backward from out + n, with no NUL. For 1234: n = 4, "34" goes to out +
    // 2, then "12" to out.
    int n = digitCount(v);
    char *p = out + n;
    while (v >= 100) {
        unsigned int rest = v % 100;
        v /= 100;
        p -= 2;
        memcpy(p, pairs + 2 * rest, 2);
    }
    if (v >= 10) {
        p -= 2;
        memcpy(p, pairs + 2 * v, 2);
    } else {
        *--p = (char)('0' + v);
    }
    return n;
}

int intText(int v, char *out)
{
    if (v < 0) {
        *out = '-';
        // The negation is done in unsigned arithmetic, so INT_MIN becomes 2147483648 without
        // overflow.
        return 1 + digitsOf(0u - (unsigned)v, out + 1);
    }
    return digitsOf((unsigned)v, out);
}

// Appends "tag=value<SOH>" to area[*len] when it fits into cap bytes.
bool putField(char *area, int *len, int cap, int tag, const char *value, int vlen)
{
    // The tag's width is computed without writing, using intText's sign rule.
    int tl = tag < 0 ? 1 + digitCount(0u - (unsigned)tag) : digitCount((unsigned)tag);
    // The +2 is for '=' and SOH. Tag 58 with a 5-byte value needs 9 bytes.
    if (*len + tl + vlen + 2 > cap)
        return false;
    char *p = area + *len;
    intText(tag, p);
    p[tl] = '=';
    memcpy(p + tl + 1, value, vlen);
    p[tl + 1 + vlen] = '\x01';
    *len += tl + vlen + 2;
    return true;
}

// The area being filled, its used length and capacity, and which kind of field a pass writes.
struct dumpCtx {
    char *area;
    int len;
    int cap;
    char kind;
};

int dumpField(void *sym, void *arg)
{
    fmField_t *f = (fmField_t *)sym;
    dumpCtx *c = (dumpCtx *)arg;
    if (f->kind != c->kind)
        return 0;
    // Signature fields are skipped here because fmPackTrailer writes SignatureLength and Signature
    // first, in that order.
    if (c->kind == 't' && (f->tag == 93 || f->tag == 89))
        return 0;
    // A field with no value is logged and skipped; the pass goes on.
    if (f->len < 1) {
        dlogErr(c->kind == 'h' ? "dumpField, wrong pnode->dataLen(%d)\n"
                               : "dumpTrlField, wrong pnode->dataLen(%d)\n",
                f->len);
        return 0;
    }
    if (!putField(c->area, &c->len, c->cap, f->tag, f->value, f->len)) {
        fmErr("msg body len exceeds the max len(%d)\n", FM_MAX_BODY);
        return -1;
    }
    return 0;
}

// hsPtab gives no early stop, so a failure is remembered and later entries skipped.
struct dumpRun {
    dumpCtx c;
    int rc;
};

int dumpVisit(void *sym, void *arg)
{
    dumpRun *r = (dumpRun *)arg;
    // Once a field has failed, later entries are only walked over.
    if (r->rc == 0)
        r->rc = dumpField(sym, &r->c);
    return 0;
}

int fmPackHeader(fixs_t *s, fixmsg_t *m, char *area, int cap)
{
    if (!m->MsgType[0]) {
        fmErr("You have to call FixHdrSet() to set MsgType(35), before FixSend\n");
        return -1;
    }
    // Only emptiness is checked; both IDs are cut to 16 bytes below.
    if (!s->senderID[0] || !s->targetID[0]) {
        fmErr("fixs_t might have not been intiated. senderID(%.*s) targetID(%.*s)\n", 16,
              s->senderID, 16, s->targetID);
        return -1;
    }
    // "35=%s 49=%.16s 56=%.16s 34=%d 52=%s", written without printf: it is sent
    // with every message.
    char now[18];
    char text[128];
    char *p = text;
    // Each field takes 4 + n bytes: the 3-byte tag prefix, the value, and SOH.
    auto put = [&p](const char *tag, const char *value, size_t n) {
        memcpy(p, tag, 3);
        memcpy(p + 3, value, n);
        p[3 + n] = '\x01';
        p += 4 + n;
    };
    put("35=", m->MsgType, strnlen(m->MsgType, FM_MAX_MSGTYPE));
    put("49=", s->senderID, strnlen(s->senderID, 16));
    put("56=", s->targetID, strnlen(s->targetID, 16));
    char seq[12];
    int seqLen = intText(s->Seq, seq);
    put("34=", seq, (size_t)seqLen);
    fixUtcNow(now);
    // strnlen caps the timestamp at 17 characters.
    put("52=", now, strnlen(now, sizeof now - 1));
    int len = (int)(p - text);
    // The generated header must leave room under cap, which is FM_MAX_BODY when called from
    // FixPackMsg.
    if (len >= cap)
        return -1;
    memcpy(area, text, (size_t)len);
    if (m->opt == NULL || m->opt->nSyms == 0)
        return len;
    dumpRun r = {{area, len, cap, 'h'}, 0};
    // The optional fields follow in the table's walk order, with kind 'h' only.
    hsPtab(m->opt, dumpVisit, &r);
    if (r.rc != 0) {
        fmErr("fmPackHeader, hsPtab, error during dumping optional header fields, rc(%d)\n", r.rc);
        return -1;
    }
    return r.c.len;
}

int fmPackTrailer(fixmsg_t *m, char *area, int cap)
{
    int len = 0;
    if (m->opt == NULL || m->opt->nSyms == 0)
        return 0;
    int32_t key = 93;
    fmField_t *sl = (fmField_t *)hsFindSym(m->opt, &key);
    if (sl) {
        char num[16];
        int n = -1;
        // The value must be 1 to 10 digits; "12" gives n = 12, while an empty, longer or non-digit
        // value fails.
        if (sl->len <= 10) {
            memcpy(num, sl->value, sl->len);
            num[sl->len] = '\0';
            bool digits = sl->len > 0;
            for (int i = 0; i < sl->len; ++i)
                digits = digits && num[i] >= '0' && num[i] <= '9';
            if (!digits || uAtoi(num, &n) != 0)
                n = -1;
        }
        if (n < 0) {
            fmErr("invalid SignatureLength(93) value[%.*s]\n", sl->len, sl->value);
            return -1;
        }
        key = 89;
        fmField_t *sg = (fmField_t *)hsFindSym(m->opt, &key);
        if (!sg) {
            fmErr("has SignatureLength(93) without Signature(89)\n");
            return -1;
        }
        // "93=" + value + SOH + "89=" + value + SOH. For SignatureLength "3" with a 3-byte
        // Signature, that is 12 bytes.
        int need = 3 + sl->len + 1 + 3 + sg->len + 1;
        if (need > cap) {
            fmErr("bufSz(%d) too small. SignatureLength plus Signature is %d in size\n", cap, need);
            return -1;
        }
        if (n != sg->len) {
            fmErr("SignatureLength(93)=%d, but Signature(89) is %d in size\n", n, sg->len);
            return -1;
        }
        // The results are not checked because need already fits cap from length 0.
        putField(area, &len, cap, 93, sl->value, sl->len);
        putField(area, &len, cap, 89, sg->value, sg->len);
    }
    dumpRun r = {{area, len, cap, 't'}, 0};
    hsPtab(m->opt, dumpVisit, &r);
    // -1 on any failure, otherwise the trailer's length.
    return r.rc != 0 ? -1 : r.c.len;
}

} // namespace

// Clears every field; of the body only the bytes in use, which is all a reader
// can see (2 KB per message would otherwise dominate small messages).
static void clearMsg(fixmsg_t *msg)
{
    // A bodyLen outside 1..FM_MAX_BODY clears none of the body, so an unknown length never drives
    // the memset.
    memset(msg->body, 0, msg->bodyLen > 0 && msg->bodyLen <= FM_MAX_BODY ? msg->bodyLen : 0);
    memset(msg, 0, offsetof(fixmsg_t, body));
    msg->cursor = 0;
    msg->binList[0] = '\0';
    msg->binTag = 0;
    msg->binLen = 0;
    msg->binMask = 0;
}

int FixAllocMsg(fixmsg_t *msg)
{
    if (!msg)
        return -1;
    // bodyLen is set to 0 first, so clearMsg leaves the body bytes of fresh memory alone.
    msg->bodyLen = 0;
    clearMsg(msg);
    // The table of optional fields comes with the first one: most messages
    // have none, and received ones never do.
    memcpy(msg->magic, "FMSG", 4);
    return 0;
}

void FixFreeMsg(fixmsg_t *msg)
{
    if (!msg)
        return;
    // The table of optional fields was allocated from this pool.
    hpFree(msg->pool);
    memcpy(msg->magic, "DEST", 4);
    clearMsg(msg);
}

int FixHdrSet(fixmsg_t *msg, int tag, int len, const char *value)
{
    if (!msg) {
        fmErr("fixHeaderSet, first argument should not be NULL\n");
        return -1;
    }
    if (!validMagic(msg)) {
        fmErr("fixHeaderSet, invalid fixmsg_t data. may be function sequence error.\n");
        return -1;
    }
    switch (tag) {
    case 8:
    case 9:
    case 34:
    case 49:
    case 52:
    case 56:
        // 1 tells the caller the value was ignored.
        return 1; // the packer writes these
    case 35:
        if (len < 1 || !value) {
            fmErr("fixHeaderSet, wrong dataLen(%d) argument\n", len);
            return -1;
        }
        // MsgType is cut to FM_MAX_MSGTYPE bytes, with its NUL at that index.
        if (len > FM_MAX_MSGTYPE)
            len = FM_MAX_MSGTYPE;
        memcpy(msg->MsgType, value, len);
        msg->MsgType[len] = '\0';
        return 0;
    default:
        break;
    }
    if (len < 1 || !value) {
        fmErr("fixHeaderSet, wrong dataLen(%d)\n", len);
        return -1;
    }
    if (!msg->opt)
        msg->opt = hsMakeTab(&msg->pool, FM_BUCKETS, fmHash, fmCmp);
    if (!msg->opt) {
        fmErr("fixHeaderSet, hsNewSym error\n");
        return -1;
    }
    fmField_t *f = (fmField_t *)hsNewSym(msg->opt, (int)offsetof(fmField_t, value) + len + 1);
    if (!f) {
        fmErr("fixHeaderSet, hsNewSym error\n");
        return -1;
    }
    f->tag = tag;
    // These two are marked as trailer so the packer places them after the body.
    f->kind = (tag == 93 || tag == 89) ? 't' : 'h';
    f->len = len;
    memcpy(f->value, value, len);
    hsAddSym(msg->opt, f);
    return 0;
}

int FixBdyAdd(fixmsg_t *msg, int tag, int len, const char *value)
{
    if (!msg)
        return -1;
    if (len < 1 || !value) {
        fmErr("FixBdyAdd, wrong dataLen(%d) argument\n", len);
        return -1;
    }
    int start = msg->bodyLen;
    if (!putField(msg->body, &msg->bodyLen, FM_MAX_BODY, tag, value, len)) {
        fmErr("msg body len exceeds the max len(%d)\n", FM_MAX_BODY);
        return -1;
    }
    if (tag == 58) {
        // Text may hold any byte; these three would break the frame or the log line.
        char *v = msg->body + msg->bodyLen - 1 - len;
        (void)start;
        // The body is scanned first and rewritten only when one of the three bytes occurs.
        bool dirty = memchr(v, '\x01', len) || memchr(v, '\n', len) || memchr(v, '\0', len);
        for (int i = 0; dirty && i < len; ++i) {
            if ((unsigned char)v[i] > '\n')
                continue;
            // SOH becomes 0x02, newline 0x03 and NUL 0x04, in the stored body itself.
            if (v[i] == '\x01')
                v[i] = '\x02';
            else if (v[i] == '\n')
                v[i] = '\x03';
            else if (v[i] == '\0')
                v[i] = '\x04';
        }
    }
    return 0;
}

int FixPackMsg(fixs_t *sess, fixmsg_t *msg, int bufSz, char *buf)
{
    if (!sess || !msg || !buf || !validMagic(msg))
        return -1;
    char hdr[FM_MAX_BODY];
    char trl[FM_MAX_BODY];
    int hdrLen = fmPackHeader(sess, msg, hdr, sizeof hdr);
    if (hdrLen < 0) {
        fmErr("FixPackMsg, fmPackHeader error, rc(%d)\n", hdrLen);
        return -1;
    }
    // The header and body together are limited to FM_MAX_BODY before the trailer is even built.
    if (hdrLen + msg->bodyLen > FM_MAX_BODY) {
        fmErr("FixPackMsg, msg too long. hdrLen2 + msgBdyLen = (%d) exceeds %d\n",
              hdrLen + msg->bodyLen, FM_MAX_BODY);
        return -1;
    }
    if (msg->bodyLen < 1) {
        fmErr("FixPackMsg, wrong fm->msgBdyLen(%d)\n", msg->bodyLen);
        return -1;
    }
    int trlLen = fmPackTrailer(msg, trl, sizeof trl);
    if (trlLen < 0) {
        fmErr("FixPackMsg, fmPackTrailer error, rc(%d)\n", trlLen);
        return -1;
    }
    // BodyLength runs from after the "9=" field's SOH up to, but not including, the CheckSum
    // field.
    int bodyLength = hdrLen + msg->bodyLen + trlLen;
    // "8=FIX.%d.%d 9=%d"
    char pre[48];
    int preLen = 6;
    memcpy(pre, "8=FIX.", 6);
    // fixVer holds two digits, so 42 gives "8=FIX.4.2".
    preLen += intText(sess->fixVer / 10, pre + preLen);
    pre[preLen++] = '.';
    preLen += intText(sess->fixVer % 10, pre + preLen);
    memcpy(pre + preLen,
           "\x01"
           "9=",
           3);
    preLen += 3;
    preLen += intText(bodyLength, pre + preLen);
    pre[preLen++] = '\x01';
    if (preLen + bodyLength > bufSz) {
        fmErr("FixPackMsg, msg too long. hdrLen1 + iBodyLength = (%d) exceeds given msgBufSz(%d)\n",
              preLen + bodyLength, bufSz);
        return -1;
    }
    int len = preLen + bodyLength;
    // The CheckSum field "10=nnn<SOH>" takes 7 bytes.
    if (len + 7 > bufSz) {
        fmErr(
            "FixPackMsg, msg too long. len + checkSumFieldLen = (%d) exceeds given msgBufSz(%d)\n",
            len + 7, bufSz);
        return -1;
    }
    char *p = buf;
    memcpy(p, pre, preLen);
    p += preLen;
    memcpy(p, hdr, hdrLen);
    p += hdrLen;
    memcpy(p, msg->body, msg->bodyLen);
    p += msg->bodyLen;
    memcpy(p, trl, trlLen);
    // The sum covers every byte before the CheckSum field; the returned length includes it.
    fixPutCheckSum(buf + len, fixCheckSum(buf, len));
    return len + 7;
}

int FixParseMsg(fixmsg_t *msg, const char *binList, int len, const char *text)
{
    if (!msg || len < 1)
        return -1;
    // msg is marked as set up before the checks below, so it carries the magic even when they
    // fail.
    memcpy(msg->magic, "FMSG", 4);
    // -2 leaves the old body in place.
    if (len > FM_MAX_BODY) {
        fmErr("msg too long. msgLen(%d) > %d\n", len, FM_MAX_BODY);
        return -2;
    }
    if (!text)
        return -1;
    memcpy(msg->body, text, len);
    msg->bodyLen = len;
    msg->cursor = 0;
    msg->MsgType[0] = '\0';
    msg->binList[0] = '\0';
    msg->binTag = 0;
    msg->binLen = 0;
    msg->binMask = 0;
    // With no list, FixMsgGet reads every value up to its SOH.
    if (!binList)
        return 0;
    size_t n = strlen(binList);
    if (n > FM_MAX_BINLIST) {
        fmErr("binFldList too long. msgLen(%d) > %d\n", (int)n, FM_MAX_BINLIST);
        return -3;
    }
    const char *p = binList;
    uint64_t mask = 0;
    // The list's form is "(len,data)" repeated with nothing between, each number 1 to 10 digits,
    // for example "(95,96)(93,89)". Each check names its own error from -4 to -8.
    while (*p) {
        if (*p != '(') {
            fmErr("binFldList format error at offset(%ld)\n", (long)(p - binList));
            return -4;
        }
        ++p;
        int d = 0;
        uint64_t lengthTag = 0;
        // At most 10 digits are taken, so an 11th digit then fails the ',' check.
        while (*p >= '0' && *p <= '9' && d < 10)
            lengthTag = lengthTag * 10 + uint64_t(*p - '0'), ++p, ++d;
        if (d == 0) {
            fmErr("binFldList format error at offset(%ld)\n", (long)(p - binList));
            return -5;
        }
        // One bit per length tag, modulo 64: tag 95 sets bit 31. Two tags sharing a bit only cost
        // an extra search in FixMsgGet.
        mask |= uint64_t(1) << (lengthTag % 64);
        if (*p != ',') {
            fmErr("binFldList format error at offset(%ld)\n", (long)(p - binList));
            return -6;
        }
        ++p;
        d = 0;
        while (*p >= '0' && *p <= '9' && d < 10)
            ++p, ++d;
        if (d == 0) {
            fmErr("binFldList format error at offset(%ld)\n", (long)(p - binList));
            return -7;
        }
        if (*p != ')') {
            fmErr("binFldList format error at offset(%ld)\n", (long)(p - binList));
            return -8;
        }
        ++p;
    }
    // The list and mask are stored only after the whole list has parsed.
    memcpy(msg->binList, binList, n + 1);
    msg->binMask = mask;
    return 0;
}

int FixMsgGet(fixmsg_t *msg, int *tag, int bufSz, char *buf, int *isBinary)
{
    if (!msg || !tag || !buf || !isBinary || bufSz < 1)
        return -1;
    const char *body = msg->body;
    int end = msg->bodyLen;
    int p = msg->cursor;
    // The cursor at the end means no more fields, and 0 is returned.
    if (p >= end)
        return 0;
    long off = p;

    int64_t t64 = 0;
    // The tag scan stops after 10 digits or at the end of the body.
    int digitsEnd = end - p < 10 ? end : p + 10; // at most 10 digits
    // The unsigned subtraction makes any non-digit compare 10 or more.
    while (p < digitsEnd && (unsigned char)(body[p] - '0') < 10)
        t64 = t64 * 10 + (body[p++] - '0');
    int nd = p - (int)off;
    // The tag's text, for log lines and the binary pairs: written only when
    // needed, the common field needs neither.
    char digits[12];
    auto tagText = [&]() -> const char * {
        memcpy(digits, body + off, (size_t)nd);
        digits[nd] = '\0';
        return digits;
    };
    // The body ends right after the digits: the message is incomplete. On this and every error
    // path the cursor stays where it was.
    if (p >= end)
        return -2;
    if (nd == 0) {
        fmErr("lack tag near msg offset(%ld)\n", off);
        return -4;
    }
    int t = (int)t64;
    // A tag above INT32_MAX is rejected before *tag is written.
    if (t64 > INT32_MAX) {
        fmErr("invalid tag(%s) near msg offset(%ld)\n", tagText(), off);
        return -4;
    }
    *tag = t;

    // A tag whose number is no pair's first (the mask says so for most)
    // needs no search of the list.
    bool lengthTag = false;
    // The key "(95," matches tag 95 only as a pair's first number: "(" rules out "(195," and ","
    // rules out a second number.
    if (msg->binList[0] && (msg->binMask >> (uint64_t(t64) % 64) & 1)) {
        char key[14];
        key[0] = '(';
        memcpy(key + 1, tagText(), nd);
        key[nd + 1] = ',';
        key[nd + 2] = '\0';
        const char *hit = strstr(msg->binList, key);
        if (hit) {
            lengthTag = true;
            const char *q = hit + nd + 2;
            char second[12];
            int ns = 0;
            while (ns < 10 && q[ns] >= '0' && q[ns] <= '9') {
                second[ns] = q[ns];
                ++ns;
            }
            second[ns] = '\0';
            if (ns == 0) {
                fmErr("lack second tag in pairs of binFldList near %s\n", hit);
                return -7;
            }
            int dt = 0;
            if (uAtoi(second, &dt) != 0) {
                msg->binTag = 0;
                fmErr("invalid second tag(%s) in binFldList near %s\n", second, hit);
                return -4;
            }
            // The data tag is armed now. Its length stays 0 until this field's value is parsed
            // below.
            msg->binTag = dt;
            msg->binLen = 0;
        }
    }

    if (body[p] != '=') {
        fmErr("no '=' at correct position, near msg offset(%ld)\n", (long)p);
        return -3;
    }
    ++p;
    if (p > end)
        return -2;

    int vlen;
    // The binary path is taken when this tag is the data tag named by the last length field and
    // that length is at least 1.
    if (t == msg->binTag && msg->binTag >= 1 && msg->binLen >= 1) {
        *isBinary = 1;
        vlen = msg->binLen;
        if (bufSz < vlen) {
            fmErr("bufSz(%d) is smaller than previously specified binary data length(%d)\n", bufSz,
                  vlen);
            return -5;
        }
        // The value must be exactly vlen bytes followed by SOH within the body. With a length of
        // 5, "96=ab<SOH>cd<SOH>" yields "ab<SOH>cd".
        if (vlen > end - p - 1 || body[p + vlen] != '\x01') {
            fmErr("binary data is longer than previously specified data length(%d)\n", vlen);
            return -5;
        }
        // Binary data gets no NUL, so bufSz may equal vlen.
        memcpy(buf, body + p, vlen);
        // The pair is disarmed, so a later field with the same tag is read as text.
        msg->binTag = 0;
        msg->binLen = 0;
        msg->cursor = p + vlen + 1;
        return vlen;
    }

    *isBinary = 0;
    const char *v = body + p;
    int room = end - p;
    // lim keeps one byte of buf for the NUL.
    int lim = room < bufSz - 1 ? room : bufSz - 1;
    const char *soh = fixFindSoh(v, v + lim);
    if (!soh) {
        // With no SOH within lim: if the whole rest of the body was searched, the message is cut
        // short (-2); otherwise buf is too small (-5). For bufSz 4 and "12345<SOH>", lim is 3 and
        // the result is -5.
        if (room <= bufSz - 1)
            return -2; // the message ends inside the value
        fmErr("bufSz is too small\n");
        return -5;
    }
    vlen = (int)(soh - v);
    memcpy(buf, v, vlen);
    buf[vlen] = '\0';
    // "58=<SOH>" gives -8, with the cursor unmoved.
    if (vlen == 0) {
        fmErr("tag(%s) with no value\n", tagText());
        return -8;
    }
    // This value is the length of the data field that follows; a value that does not parse gives
    // -6 and clears binLen.
    if (lengthTag) {
        int n = 0;
        if (uAtoi(buf, &n) != 0) {
            msg->binLen = 0;
            fmErr("invalid data[%s] near msg offset(%ld)\n", buf, (long)p);
            return -6;
        }
        msg->binLen = n;
    }
    // The cursor moves past the SOH, to the next tag.
    msg->cursor = p + vlen + 1;
    return vlen;
}
