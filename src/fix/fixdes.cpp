/*
 * DES encryption of FIX application message bodies, made of three single-DES passes under keys
 * derived from one 8-byte key. fixenc finds MsgType and CheckSum and packs an 8-byte header (text
 * length and original checksum) plus the fields after MsgType into a space-padded block. It
 * encrypts the block through crypt3 and fixEcbCrypt, then rebuilds the message as the prefix
 * before BodyLength, new BodyLength and MsgType fields, the cipher bytes and a fresh CheckSum.
 * fixdec runs the passes in reverse, bounds the lengths in the header and compares the rebuilt
 * message's checksum with the one the header carried. Session messages are copied unchanged both
 * ways.
 */
#include "fix/fixdes.h"

// The DES_* block calls are deprecated in OpenSSL 3 but stay available without
// the legacy provider that the EVP DES cipher would need.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/crypto.h>
#include <openssl/des.h>
#include <stdio.h>
#include <string.h>

#include "fix/fixcheck.h"
#include "ut/log.h"

#define FIX_DES_BLOCK 4096
// 4084 text bytes plus the 8 header bytes, rounded down to 8 and extended by one padding block,
// give exactly 4096, the size of the block buffer.
#define FIX_DES_MAXTEXT 4084

int fixEcbCrypt(const unsigned char key[8], char *buf, unsigned len, unsigned mode)
{
    // Refuses a null key, a null buffer with data, a partial 8-byte block, or more than
    // FIX_DES_MAXDATA bytes. A len of 0 with a null buffer passes and does nothing.
    if (!key || (!buf && len) || len % 8 != 0 || len > FIX_DES_MAXDATA)
        return FIX_DESERR_BADPARAM;
    DES_cblock k;
    memcpy(k, key, 8);
    DES_key_schedule ks;
    // The unchecked schedule ignores the key's parity bits, as the header states.
    DES_set_key_unchecked(&k, &ks);
    // Only the FIX_DES_DECRYPT bit selects the direction; FIX_DES_SW is accepted and otherwise has
    // no effect.
    int enc = (mode & FIX_DES_DECRYPT) ? DES_DECRYPT : DES_ENCRYPT;
    for (unsigned i = 0; i < len; i += 8) {
        DES_cblock in, out;
        memcpy(in, buf + i, 8);
        DES_ecb_encrypt(&in, &out, &ks, enc);
        memcpy(buf + i, out, 8);
    }
    // Key material is wiped from the stack before returning.
    OPENSSL_cleanse(&ks, sizeof ks);
    OPENSSL_cleanse(k, sizeof k);
    return FIX_DESERR_NONE;
}

namespace
{

// k2 swaps each pair of bytes, and k3 takes the even bytes and then the odd ones. For key bytes
// b0..b7, k2 = b1 b0 b3 b2 b5 b4 b7 b6 and k3 = b0 b2 b4 b6 b1 b3 b5 b7.
void deriveKeys(const unsigned char *k, unsigned char *k2, unsigned char *k3)
{
    for (int i = 0; i < 8; i += 2) {
        k2[i] = k[i + 1];
        k2[i + 1] = k[i];
    }
    for (int i = 0; i < 4; ++i) {
        k3[i] = k[2 * i];
        k3[4 + i] = k[2 * i + 1];
    }
}

const char *findBytes(const char *hay, int hayLen, const char *needle)
{
    return (const char *)memmem(hay, hayLen > 0 ? (size_t)hayLen : 0, needle, strlen(needle));
}

// The MsgType of msg: its start, its length and the SOH after it. -2 when missing.
int findMsgType(const char *msg, int len, const char **type, int *typeLen, const char **soh)
{
    // The pattern includes the leading SOH, so tag 35 is found only after another field.
    const char *p = findBytes(msg, len,
                              "\x01"
                              "35=");
    if (!p)
        return -2;
    // Skips the SOH, '3', '5' and '='.
    p += 4;
    const char *e = (const char *)memchr(p, '\x01', msg + len - p);
    if (!e)
        return -2;
    *type = p;
    *typeLen = (int)(e - p);
    *soh = e;
    return 0;
}

bool sessionType(const char *type, int typeLen)
{
    // strchr also matches the string's terminating NUL, so an empty first character is excluded
    // separately.
    return typeLen == 1 && strchr("012345A", type[0]) && type[0];
}

int copyAs(const char *msg, int len, char *out, int outSz, int *outLen)
{
    if (len > outSz)
        return -5;
    memcpy(out, msg, len);
    *outLen = len;
    return 0;
}

// Runs the three passes in order and stops at the first failure; any DES error is logged and
// becomes -4.
int crypt3(const unsigned char *a, unsigned ma, const unsigned char *b, unsigned mb,
           const unsigned char *c, unsigned mc, char *block, unsigned n, const char *tag)
{
    int rc = fixEcbCrypt(a, block, n, ma | FIX_DES_SW);
    if (rc == 0)
        rc = fixEcbCrypt(b, block, n, mb | FIX_DES_SW);
    if (rc == 0)
        rc = fixEcbCrypt(c, block, n, mc | FIX_DES_SW);
    if (rc != 0) {
        dlogErr("[%s]DES encryption error: [%d].\n", tag, rc);
        return -4;
    }
    return 0;
}

// Writes "9=<n><SOH>35=<type><SOH>" at out; its length.
int lengthAndType(char *out, int bodyLen, const char *type, int typeLen)
{
    return sprintf(out,
                   "9=%d\x01"
                   "35=%.*s\x01",
                   bodyLen, typeLen, type);
}

} // namespace

int fixenc(const unsigned char key[8], const char *msg, int len, char *out, int outSz, int *outLen)
{
    const char *type, *typeEnd;
    int typeLen;
    if (findMsgType(msg, len, &type, &typeLen, &typeEnd) != 0)
        return -2;
    if (sessionType(type, typeLen))
        return copyAs(msg, len, out, outSz, outLen);
    // The 16-character cap keeps lengthAndType inside mid's 48 bytes: 2 + up to 11 digits + 1 + 3
    // + 16 + 1 = 34.
    if (typeLen > 16)
        typeLen = 16;
    const char *text = typeEnd + 1;
    const char *cs = findBytes(typeEnd, (int)(msg + len - typeEnd),
                               "\x01"
                               "10=");
    const char *bl = findBytes(msg, len,
                               "\x01"
                               "9=");
    if (!cs || !bl || msg + len - cs < 7)
        return -2;
    // L counts the fields after MsgType, up to and including the SOH before "10=".
    int L = (int)(cs - text) + 1;
    if (L > FIX_DES_MAXTEXT)
        return -3;
    char block[FIX_DES_BLOCK];
    memset(block, ' ', sizeof block);
    char head[16];
    // The header is L in four digits, the three digits after "10=" (the original checksum) and a
    // space, 8 bytes in all. The NUL that snprintf adds is not copied.
    snprintf(head, sizeof head, "%04d%.3s ", L, cs + 4);
    memcpy(block, head, 8);
    memcpy(block + 8, text, L);
    // B exceeds 8 + L by 1 to 8 padding spaces. For example, L = 20 gives 28 / 8 * 8 + 8 = 32.
    int B = (8 + L) / 8 * 8 + 8;

    unsigned char k2[8], k3[8];
    deriveKeys(key, k2, k3);
    // Encrypt under key, decrypt under k2, encrypt under k3; fixdec applies the inverse order with
    // the inverse directions.
    int rc =
        crypt3(key, FIX_DES_ENCRYPT, k2, FIX_DES_DECRYPT, k3, FIX_DES_ENCRYPT, block, B, "enc");
    if (rc != 0)
        return rc;
    // preLen keeps everything up to and including the SOH before "9=".
    int preLen = (int)(bl - msg) + 1;
    char mid[48];
    // BodyLength counts "35=" (3 bytes), the type, its SOH (1 byte) and the B cipher bytes.
    int midLen = lengthAndType(mid, typeLen + B + 4, type, typeLen);
    int total = preLen + midLen + B + 7;
    if (outSz < total)
        return -5;
    char *p = out;
    memcpy(p, msg, preLen);
    p += preLen;
    memcpy(p, mid, midLen);
    p += midLen;
    memcpy(p, block, B);
    p += B;
    // The new checksum covers the whole rebuilt message ahead of the trailer.
    fixPutCheckSum(p, fixCheckSum(out, (int)(p - out)));
    *outLen = total;
    return 0;
}

int fixdec(const unsigned char key[8], const char *msg, int len, char *out, int outSz, int *outLen)
{
    const char *type, *typeEnd;
    int typeLen;
    if (findMsgType(msg, len, &type, &typeLen, &typeEnd) != 0)
        return -2;
    if (sessionType(type, typeLen))
        return copyAs(msg, len, out, outSz, outLen);
    if (typeLen > 16)
        typeLen = 16;
    const char *bl = findBytes(msg, len,
                               "\x01"
                               "9=");
    const char *cipher = typeEnd + 1;
    // clen covers everything between MsgType's SOH and the 7-byte trailer.
    int clen = (int)(msg + len - 7 - cipher);
    // The cipher bytes run up to the CheckSum field: no SOH need stand before it.
    if (!bl || clen < 0 || memcmp(msg + len - 7, "10=", 3) != 0)
        return -2;

    char block[FIX_DES_BLOCK];
    unsigned char k2[8], k3[8];
    deriveKeys(key, k2, k3);
    // Longer cipher text would overflow block. A clen that is not a multiple of 8 is refused later
    // by fixEcbCrypt and also ends as -4.
    if (clen > FIX_DES_BLOCK) {
        dlogErr("[dec]DES encryption error: [%d].\n", FIX_DESERR_BADPARAM);
        return -4;
    }
    memcpy(block, cipher, clen);
    int rc =
        crypt3(k3, FIX_DES_DECRYPT, k2, FIX_DES_ENCRYPT, key, FIX_DES_DECRYPT, block, clen, "dec");
    if (rc != 0)
        return rc;
    // The block is the peer's word only: every length read from it is bounded.
    int L = 0, stored = 0;
    // All seven header characters must be decimal digits: the first four give L and the next three
    // give the checksum the sender recorded.
    for (int i = 0; i < 7; ++i) {
        if (clen < 8 || block[i] < '0' || block[i] > '9')
            return -7;
        if (i < 4)
            L = L * 10 + (block[i] - '0');
        else
            stored = stored * 10 + (block[i] - '0');
    }
    // L must not reach past the decrypted bytes after the header, so the copy from block + 8 stays
    // inside block.
    if (L > clen - 8)
        return -7;
    int preLen = (int)(bl - msg) + 1;
    char mid[48];
    int midLen = lengthAndType(mid, typeLen + L + 4, type, typeLen);
    int textLen = preLen + midLen + L;
    if (outSz < textLen + 7)
        return -5;
    char *p = out;
    memcpy(p, msg, preLen);
    p += preLen;
    memcpy(p, mid, midLen);
    p += midLen;
    memcpy(p, block + 8, L);
    p += L;
    // The plaintext is wiped once it has been copied out.
    OPENSSL_cleanse(block, sizeof block);
    int sum = fixCheckSum(out, textLen);
    // The rebuilt message must sum to the checksum carried inside the cipher text; otherwise the
    // result is -6 and no trailer is written.
    if (sum != stored)
        return -6;
    fixPutCheckSum(p, sum);
    *outLen = textLen + 7;
    return 0;
}
