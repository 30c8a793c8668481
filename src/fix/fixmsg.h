#pragma once
// The FIX message object: built field by field and packed with BeginString,
// BodyLength and CheckSum, or filled with a received message and walked field
// by field (binary data fields included). The caller owns the object; the
// body lives inside it, optional header and trailer fields in its own arena.
//
// Build:  FixAllocMsg, FixHdrSet (35 and optional header fields), FixBdyAdd,
//         FixPackMsg (reads senderID, targetID, Seq and the version of the
//         session), FixFreeMsg.
// Parse:  FixAllocMsg, FixParseMsg (list of binary pairs "(95,96)" or null),
//         FixMsgGet until it returns 0, FixFreeMsg.
// Every operation returns 0 or a length, negative on failure.
#include "fix/fixs.h"
#include "ut/hash.h"
#include "ut/heap.h"

#define FM_MAX_BODY 2048
#define FM_MAX_MSGTYPE 16
#define FM_MAX_BINLIST 1023
#define FM_BUCKETS 127

typedef struct fixmsg_s {
    char magic[4];                    // "FMSG" while valid
    char MsgType[FM_MAX_MSGTYPE + 1]; // empty until set
    heap_t *pool;                     // owns every optional-field entry
    hsTab_t *opt;                     // optional fields keyed by tag
    int32_t bodyLen;
    char body[FM_MAX_BODY];           // when parsing: the whole message
    int32_t cursor;                   // next field to read
    char binList[FM_MAX_BINLIST + 1]; // "(length tag,data tag)..."
    int32_t binTag;                   // data tag announced; 0 none
    int32_t binLen;                   // its announced length; 0 none
    uint64_t binMask;                 // bit (n % 64) of every length tag n of binList
} fixmsg_t;

int FixAllocMsg(fixmsg_t *msg);
void FixFreeMsg(fixmsg_t *msg);
int FixHdrSet(fixmsg_t *msg, int tag, int len, const char *value);
int FixBdyAdd(fixmsg_t *msg, int tag, int len, const char *value);
// The whole message into buf (no NUL appended); its length or -1.
int FixPackMsg(fixs_t *sess, fixmsg_t *msg, int bufSz, char *buf);
// binList may be null; 0 or -1 to -8.
int FixParseMsg(fixmsg_t *msg, const char *binList, int len, const char *text);
// The next field: value length (NUL-terminated unless binary), 0 at the end,
// negative on error (the message is then to be abandoned).
int FixMsgGet(fixmsg_t *msg, int *tag, int bufSz, char *buf, int *isBinary);
