/*
 * Checks DES against known-answer vectors, the length rules of fixEcbCrypt, and the fixenc/fixdec
 * message transforms. The transforms are checked for round trips, for leaving a heartbeat
 * unchanged, and for the layout of an encrypted message: fields up to MsgType stay in clear, a
 * whole number of 8-byte blocks follows, and BodyLength and checksum are recomputed. They are also
 * checked for their negative codes on a short output buffer, a damaged cipher text, an odd block
 * length, an oversized body, a malformed input and an announced length larger than the block
 * carries. `crypt` runs either transform with the shared key and reports its code through rc.
 */
#include <gtest/gtest.h>

#include <string>

#include "FixTestSupport.h"
#include "fix/fixcheck.h"
#include "fix/fixdes.h"

namespace
{

const unsigned char kKey[8] = {0x13, 0x34, 0x57, 0x79, 0x9b, 0xbc, 0xdf, 0xf1};

// Uppercase hex of each byte, high nibble first.
std::string hex(const char *p, int n)
{
    static const char d[] = "0123456789ABCDEF";
    std::string s;
    for (int i = 0; i < n; ++i) {
        s += d[(unsigned char)p[i] >> 4];
        s += d[p[i] & 15];
    }
    return s;
}

// Runs fixenc or fixdec into an outSz-byte buffer (4097 by default) and returns the output trimmed
// to the reported length. On a nonzero code it returns an empty string, and *rc holds the code.
std::string crypt(int (*fn)(const unsigned char *, const char *, int, char *, int, int *),
                  const std::string &in, int *rc, int outSz = 4097)
{
    std::string out(outSz, '\0');
    int len = 0;
    *rc = fn(kKey, in.data(), (int)in.size(), &out[0], outSz, &len);
    return *rc == 0 ? out.substr(0, len) : std::string();
}

} // namespace

TEST(FixDes, StandardVectors)
{
    // Each plain block is written twice into 16 bytes. In ECB mode both blocks must come out as
    // the same cipher text, and the decrypt is checked on the first block.
    struct Vec {
        const char *key, *plain, *cipher;
    } vecs[] = {
        {"\x13\x34\x57\x79\x9B\xBC\xDF\xF1", "\x01\x23\x45\x67\x89\xAB\xCD\xEF",
         "85E813540F0AB405"},
        {"\x0E\x32\x92\x32\xEA\x6D\x0D\x73", "\x87\x87\x87\x87\x87\x87\x87\x87",
         "0000000000000000"},
        {"\x01\x01\x01\x01\x01\x01\x01\x01", "\x95\xF8\xA5\xE5\xDD\x31\xD9\x00",
         "8000000000000000"},
    };
    for (const Vec &v : vecs) {
        char buf[16];
        memcpy(buf, v.plain, 8);
        memcpy(buf + 8, v.plain, 8);
        const unsigned char *key = (const unsigned char *)v.key;
        ASSERT_EQ(FIX_DESERR_NONE, fixEcbCrypt(key, buf, 16, FIX_DES_ENCRYPT | FIX_DES_SW));
        EXPECT_EQ(std::string(v.cipher) + v.cipher, hex(buf, 16));
        ASSERT_EQ(FIX_DESERR_NONE, fixEcbCrypt(key, buf, 16, FIX_DES_DECRYPT | FIX_DES_SW));
        EXPECT_EQ(hex(v.plain, 8), hex(buf, 8));
    }
    // The length must be a multiple of 8 and at most 8192: 7 and 8200 are refused, and 8192 is
    // accepted.
    char buf[8200] = {};
    EXPECT_EQ(FIX_DESERR_BADPARAM, fixEcbCrypt(kKey, buf, 7, FIX_DES_ENCRYPT));
    EXPECT_EQ(FIX_DESERR_BADPARAM, fixEcbCrypt(kKey, buf, 8200, FIX_DES_ENCRYPT));
    EXPECT_EQ(FIX_DESERR_NONE, fixEcbCrypt(kKey, buf, 8192, FIX_DES_ENCRYPT));
}

TEST(FixDes, RoundTripAndBlockLayout)
{
    const std::string heartbeat = fixFrame(soh("35=0|49=A|56=B|34=1|52=20260310-01:30:05|"));
    // Field text after MsgType: 24 bytes, so 8 + 24 is a whole number of blocks.
    const std::string order = fixFrame(soh("35=D|49=A|56=B|34=2|11=ABCDEFGH|"));
    const std::string big = fixFrame(soh("35=U1|58=") + std::string(1500, 'q') + "\x01");
    int rc;
    // A heartbeat comes out of both fixenc and fixdec byte for byte unchanged.
    EXPECT_EQ(heartbeat, crypt(fixenc, heartbeat, &rc));
    EXPECT_EQ(heartbeat, crypt(fixdec, heartbeat, &rc));

    std::string enc = crypt(fixenc, order, &rc);
    ASSERT_EQ(0, rc);
    size_t cipherAt = enc.find("35=D\x01") + 5;
    EXPECT_EQ(40u, enc.size() - 7 - cipherAt);
    // BodyLength 45 is the 5 bytes of "35=D" plus SOH, plus the 40 cipher bytes.
    EXPECT_EQ(soh("8=FIX.4.3|9=45|35=D|"), enc.substr(0, cipherAt));
    // The checksum is recomputed over the cipher text.
    EXPECT_EQ(1, fixCheckSumOk(enc.data(), (int)enc.size()));
    EXPECT_EQ(order, crypt(fixdec, enc, &rc));

    std::string encBig = crypt(fixenc, big, &rc);
    ASSERT_EQ(0, rc);
    EXPECT_EQ(big, crypt(fixdec, encBig, &rc));
    // An output buffer one byte short of the result gives -5 in either direction.
    crypt(fixenc, big, &rc, (int)encBig.size() - 1);
    EXPECT_EQ(-5, rc);
    crypt(fixdec, encBig, &rc, (int)big.size() - 1);
    EXPECT_EQ(-5, rc);

    std::string corrupt = enc;
    corrupt[cipherAt + 20] ^= 0x40; // a byte of the text: the stored checksum no longer holds
    crypt(fixdec, corrupt, &rc);
    EXPECT_EQ(-6, rc);
    corrupt = enc;
    corrupt[cipherAt] ^= 0x01; // the length header itself
    crypt(fixdec, corrupt, &rc);
    EXPECT_TRUE(rc == -7 || rc == -6) << rc;
    // Dropping the last cipher byte leaves 39 bytes, which is not a multiple of 8, so fixdec
    // returns -4.
    std::string odd = enc.substr(0, cipherAt + 39) + enc.substr(enc.size() - 7);
    crypt(fixdec, odd, &rc);
    EXPECT_EQ(-4, rc);
    // A 4082-byte text field is refused with -3, while the 1500-byte one above fits.
    crypt(fixenc, fixFrame(soh("35=U1|58=") + std::string(4082, 'x') + "\x01"), &rc);
    EXPECT_EQ(-3, rc);
    // Input with no MsgType field is refused with -2.
    crypt(fixenc, soh("8=FIX.4.3|9=5|58=x|10=000|"), &rc);
    EXPECT_EQ(-2, rc);
}

TEST(FixDes, DecryptBoundsTheAnnouncedLength)
{
    // A block that claims more text than it carries is refused, not read past.
    char block[16];
    memcpy(block, "9999123 abcdefgh", 16);
    unsigned char k2[8] = {0x34, 0x13, 0x79, 0x57, 0xbc, 0x9b, 0xf1, 0xdf};
    unsigned char k3[8] = {0x13, 0x57, 0x9b, 0xdf, 0x34, 0x79, 0xbc, 0xf1};
    // These three passes with kKey, k2 and k3 make the cipher text that fixdec is expected to turn
    // back into "9999123 abcdefgh". Its leading digits announce far more text than the 16 bytes
    // present, so the result is -7.
    fixEcbCrypt(kKey, block, 16, FIX_DES_ENCRYPT);
    fixEcbCrypt(k2, block, 16, FIX_DES_DECRYPT);
    fixEcbCrypt(k3, block, 16, FIX_DES_ENCRYPT);
    std::string msg = soh("8=FIX.4.3|9=22|35=D|") + std::string(block, 16);
    msg = msg + "10=" + "000" + "\x01";
    int rc;
    crypt(fixdec, msg, &rc);
    EXPECT_EQ(-7, rc);
}
