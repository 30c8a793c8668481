#pragma once
// Optional DES encryption of application messages (EncryptMethod 2). Session
// messages pass both ways unchanged.
#include <stdint.h>

// The block routine keeps the contract of the Sun RPC ecb_crypt: mode is
// FIX_DES_ENCRYPT or FIX_DES_DECRYPT, or-ed with FIX_DES_SW; len a multiple of
// 8 and at most FIX_DES_MAXDATA; the key's parity bits are ignored.
#define FIX_DES_ENCRYPT 0
#define FIX_DES_DECRYPT 1
#define FIX_DES_SW 2
#define FIX_DES_MAXDATA 8192
#define FIX_DESERR_NONE 0
#define FIX_DESERR_NOHWDEVICE 1
#define FIX_DESERR_HWERROR 2
#define FIX_DESERR_BADPARAM 3

int fixEcbCrypt(const unsigned char key[8], char *buf, unsigned len, unsigned mode);

// Results: 0; -2 the message lacks 35, the SOH after MsgType, 10 or 9; -3 the
// field text is longer than 4084 bytes; -4 the DES routine failed; -5 the
// output is too small; -6 the checksum of the decrypted message is wrong; -7
// the decrypted block announces more text than it holds.
int fixenc(const unsigned char key[8], const char *msg, int len, char *out, int outSz, int *outLen);
int fixdec(const unsigned char key[8], const char *msg, int len, char *out, int outSz, int *outLen);
