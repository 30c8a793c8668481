// Repair and lock operations on the session records of a day's files.
#include <errno.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "fix/fixfile.h"
#include "fix/fixsess.h"
#include "ut/log.h"
#include "ut/sema.h"
#include "ut/uclock.h"

namespace
{

// Gives the log name of an operation; null for any other letter, which SessLockHandler uses to
// reject the op before it takes any lock or reads a file.
const char *opName(char op)
{
    switch (op) {
    case 'A':
        return "Unlock & Repair State";
    case 'I':
        return "KILL";
    case 'K':
        return "LOCK & KILL";
    case 'L':
        return "LOCK";
    case 'S':
        return "Repair State";
    case 'U':
        return "UNLOCK";
    }
    return nullptr;
}

// Applies op to rec: true when the record changed; *killed when the state was
// repaired by a kill operation.
bool applyOp(char op, omSession_t *rec, bool *killed)
{
    // changed stays false when the op leaves every byte as it was, so the caller skips the write;
    // for example 'U' on a record already 'N' returns false.
    bool changed = false;
    auto setLocked = [&](char v) {
        if (rec->Locked != v) {
            rec->Locked = v;
            changed = true;
        }
    };
    // States 'N' and 'A' are left alone; any other state, such as 'L', becomes 'A' and reports
    // true, which is what sets *killed for 'I' and 'K'.
    auto repair = [&]() {
        if (rec->State == 'N' || rec->State == 'A')
            return false;
        rec->State = 'A';
        changed = true;
        return true;
    };
    switch (op) {
    case 'A':
        setLocked('N');
        repair();
        break;
    case 'I':
        *killed = repair();
        break;
    // Example: Locked 'N', State 'L' becomes Locked 'Y', State 'A', killed true, and the call
    // returns true.
    case 'K':
        setLocked('Y');
        *killed = repair();
        break;
    case 'L':
        setLocked('Y');
        break;
    case 'S':
        repair();
        break;
    case 'U':
        setLocked('N');
        break;
    }
    return changed;
}

} // namespace

int SessLockHandler(int sessOffHdl, int sessDatHdl, const char *key, sema_t *sema, char op)
{
    const char *name = opName(op);
    if (!name) {
        dlogErr("SessLockHandler, invalid argument op(%c)\n", op);
        return -1;
    }
    // held is true while this call owns the semaphore, so the end of the function knows whether to
    // release it.
    bool held = false;
    int rc = 0;
    int count = 0;
    // With no key, the lock is taken once for the whole pass; with a key, it is taken only once a
    // matching record is found.
    if (!key) {
        dlogMsg("start to %s all possible sessions...\n", name);
        if (sema) {
            dlogMsg("ENTER CRITICAL SECTION for process all sessions...\n");
            if (semaLock(sema) != 0) {
                dlogErr("SessLockHandler, semaLock failure\n");
                return -2028;
            }
            held = true;
            dlogMsg("...locked\n");
        }
    } else {
        dlogMsg("start to %s the specified session...\n", name);
    }

    off_t size = 0;
    // A size failure sets rc, so the loop never runs, but the sync and unlock at the end still
    // happen.
    if (fixFileSize(sessOffHdl, &size) != 0) {
        dlogErr("SessLockHandler, fail to seek file end. errno(%d)\n", errno);
        rc = -1;
    }
    int64_t lastPause = uNowMs();
    // Only whole 32-byte records are read: with a size of 70, records at 0 and 32 are read and the
    // 6 trailing bytes are ignored.
    for (off_t at = 0; rc == 0 && at + OM_OFF_SIZE <= size; at += OM_OFF_SIZE) {
        // After each second of scanning, the loop sleeps for a second, so a long pass uses at most
        // about half the time.
        if (uNowMs() - lastPause > 1000) {
            dlogMsg("search up to off(%ld)\n", (long)at);
            uSleepMs(1000);
            lastPause = uNowMs();
        }
        omSessOff_t off;
        ssize_t n = fixPread(sessOffHdl, &off, sizeof off, at);
        if (n != (ssize_t)sizeof off) {
            if (n < 0)
                dlogErr("SessLockHandler, lseek offset file, errno(%d)\n", errno);
            else
                dlogErr("SessLockHandler, file access error while reading offset record\n");
            rc = -1;
            break;
        }
        // Torn records, records without data and other keys are skipped; the key is compared on 16
        // characters.
        if (!omOffComplete(&off) || off.kind != OM_KIND_DATA ||
            (key && strncmp(off.SessID, key, 16) != 0))
            continue;
        bool tookHere = false;
        if (key && sema && !held) {
            dlogMsg("ENTER CRITICAL SECTION before read [%s]...\n", key);
            if (semaLock(sema) != 0) {
                dlogErr("SessLockHandler, semaLock failure\n");
                rc = -2028;
                break;
            }
            held = tookHere = true;
            dlogMsg("... locked\n");
        }
        off_t slotOff = -1;
        omSession_t rec;
        // SessID need not end in NUL within its 16 bytes, so strnlen bounds the copy.
        std::string keyText = std::string(off.SessID, strnlen(off.SessID, 16));
        const char *sessKey = keyText.c_str();
        // Mode 'r' finds the slot that holds the current copy; the change is written back into
        // that same slot.
        int got = getSessRecOff(sessDatHdl, 'r', off.datOff, sessKey, &slotOff, &rec);
        bool killed = false;
        if (got < 0) {
            dlogErr("SessLockHandler, error when read record for targetID(%s)\n", sessKey);
            rc = -1;
        } else if (got == 0) {
            dlogErr("%s SessLockHandler, internal error. has offset record, but no data record -- "
                    "should not happen here.\n",
                    sessKey);
            rc = -1;
        } else if (slotOff < 0) {
            dlogErr("%s SessLockHandler, internal error. offDataSpecific < 0\n", sessKey);
            rc = -1;
        } else if (applyOp(op, &rec, &killed)) {
            dlogMsg("SessID(%s), start to %s session...\n", sessKey, name);
            if (fixPwrite(sessDatHdl, &rec, sizeof rec, slotOff) != (ssize_t)sizeof rec) {
                dlogErr("%s SessLockHandler, fail to write session data record. errno(%d)\n",
                        sessKey, errno);
                rc = -1;
            } else {
                ++count;
                dlogMsg("SessID(%s), ... %s session, OK!\n", sessKey, name);
            }
        }
        // A lock taken for a single key is released here, right after its one record is handled.
        if (tookHere) {
            dlogMsg("LEAVES CRITICAL SECTION (Session Semaphore)...\n");
            held = false;
            if (semaUnlock(sema) != 0) {
                dlogErr("SessLockHandler, semaUnlock failure\n");
                rc = -1;
            } else {
                dlogMsg("...unlocked\n");
            }
        }
        // The record holds no process id: 0 stands for "unknown".
        if (killed)
            dlogMsg("Please manully kill the proces whose proces ID is %d\n", 0);
        // With a key, the loop stops after the first matching record.
        if (key)
            break;
    }
    if (rc == 0)
        dlogMsg("... %s %d session.\n", name, count);

    if (fdatasync(sessDatHdl) != 0) {
        dlogErr("SessLockHandler(), fsync(sessDatHdl) failure\n");
        // Only a non-negative rc is replaced, so an earlier -2028 or -1 survives a failed sync.
        if (rc >= 0)
            rc = -1;
    }
    // At this point held can only be the lock taken for all sessions, since a per-key lock is
    // released inside the loop.
    if (held) {
        dlogMsg("LEAVES CRITICAL SECTION before exit...\n");
        if (semaUnlock(sema) != 0) {
            dlogErr("SessLockHandler, semaUnlock failure\n");
            rc = -1;
        } else {
            dlogMsg("...unlocked\n");
        }
    }
    return rc;
}
