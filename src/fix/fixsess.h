#pragma once
// Session store: per local day and sender, the sequence numbers of every
// session (key: the target identifier), so a same-day reconnect goes on with
// the day's numbers and a new day starts at 1.
//
//   <base>/sess/<yyyy-mm-dd>/<sender>.off   32-byte omSessOff records
//   <base>/sess/<yyyy-mm-dd>/<sender>.dat   328-byte pairs of omSession slots
//
// Every record carries the same stamp at its head and its tail; a session's
// data record exists twice and saves alternate between the two slots, so a
// write cut short by a crash leaves the previous copy readable. Files are made
// 0600, folders 0700. An empty base folder means the current folder.
//
// Use by the engine: sessInit (lock of sender and target), semaLock, then
// sessOpenFiles, SessLockHandler(.., 'A'), sessOpenSess; sessSaveSess whenever
// Seq/RSeq change; sessCloseSess and sessCloseFiles at the end.
#include <stdint.h>
#include <sys/types.h>

#include "fix/fixs.h"

#define OM_OFF_SIZE 32
#define OM_REC_SIZE 164
#define OM_PAIR_SIZE (2 * OM_REC_SIZE)

#define OM_KIND_NODATA '1'
#define OM_KIND_DATA '2'

#pragma pack(push, 1)
typedef struct {
    int32_t stamp;
    char kind; // OM_KIND_NODATA or OM_KIND_DATA
    char SessID[17];
    char pad1[2];
    int32_t datOff; // pair offset in the data file
    int32_t tail;
} omSessOff_t;

typedef struct {
    int32_t stamp;
    char SessID[17];
    char text[17]; // written as " "
    char kind;     // written as 'A'
    char res1[16];
    char date[11]; // creation date "%Y/%m/%d"
    char pad1[2];
    int32_t Seq;
    int32_t RSeq;
    int32_t LOffset;
    int32_t res2;
    char State; // 'N' created, 'A' repaired, 'L' in use by another program
    char pad2[3];
    int32_t res3[2];
    char Locked; // 'Y' / 'N'
    char EncryptMethod;
    unsigned char key[16];
    char pad3[26];
    char saveTime[20]; // "%Y/%m/%d %H:%M:%S", set when an 'L' session is closed
    int32_t tail;
} omSession_t;
#pragma pack(pop)

static_assert(sizeof(omSessOff_t) == OM_OFF_SIZE, "offset record layout");
static_assert(sizeof(omSession_t) == OM_REC_SIZE, "data record layout");

// 1 when head and tail stamps agree and the kind is known.
int omOffComplete(const omSessOff_t *r);

// Folder "<base>/sess/<today>" made, both files opened (created 0600): 0, or
// -1 with both handles 0.
int sessOpenFiles(const char *baseDir, const char *senderID, int *sessOffHdl, int *sessDatHdl);
void sessCloseFiles(int *sessOffHdl, int *sessDatHdl);
// The lock of sender and target: 0, or -1.
int sessInit(const char *baseDir, const char *senderID, const char *targetID, sema_t **sema);

// 1 found (position and record out), 0 not found, -1 read error. A torn
// record at the end of the file counts as not there.
int findOmSessOff(fixs_t *f, int sessOffHdl, const char *key, off_t *pos, omSessOff_t *rec);
// mode 'r': the current slot of the pair at pairOff (1), or 0 when none is
// complete or its key differs. mode 'w': the slot a save writes (1). -1 on
// error.
int getSessRecOff(int sessDatHdl, char mode, off_t pairOff, const char *key, off_t *slotOff,
                  omSession_t *rec);
// 1 found with data, 2 offset record without data, 0 none, -1 error.
int findOmSession(fixs_t *f, int sessOffHdl, int sessDatHdl, const char *key, off_t *offPos,
                  off_t *pairOff, off_t *slotOff, omSession_t *rec);
int insertInitOmSessOff(fixs_t *f, int sessOffHdl, const char *key, off_t *pos);
int insertInitOmSessRec(fixs_t *f, int sessDatHdl, const char *key, char encryptMethod,
                        const unsigned char *keyMaterial, off_t *pairOff, off_t *slotOff,
                        omSession_t *rec);
int replaceInitOmSess(fixs_t *f, int sessOffHdl, const char *key, off_t pos, off_t pairOff,
                      char kind);

// Reads (or creates) the record of f->targetID; sets Seq, RSeq, LOffset, the
// creation date, datOffset and recStamp. 0, -2000, -2003 (locked or in use),
// -2028, -1.
int sessOpenSess(fixs_t *f, int mode);
// Writes Seq, RSeq, LOffset and the key material into the other slot and
// flushes it to disk: 0 or -1.
int sessSaveSess(fixs_t *f);
// Writes the record back only when another program marked it 'L': 0 or -1.
int sessCloseSess(fixs_t *f, int kill);
// Repair and lock operations 'A', 'I', 'K', 'L', 'S', 'U' on one session
// (key) or all (null): 0, -1, -2028.
int SessLockHandler(int sessOffHdl, int sessDatHdl, const char *key, sema_t *sema, char op);
void sessDump(fixs_t *f, off_t slotOff, const omSession_t *rec, const char *title);
