#pragma once
// Every file the library opens passes through here: the session's settings
// file, the record-layout profile, the company list, the session store, the
// slide journal, the logs, the lock files and Holiday.txt. Each is opened
// without waiting (a FIFO would hold the caller until a writer came), never
// through a link at its name, taken only as a plain file (a device or a
// folder is refused) and, when read whole, read to its bound. A refusal is
// logged with the file's name and why, and noted for the thread: a connect
// that met one ends, and the caller asks which file it was
// (cliRefusedFile). uOwnFiles() lists what the library opens.
#include <stddef.h>
#include <stdio.h>

#include <string>

#include "ut/utdef.h"

// The library's files by what they are.
typedef enum {
    UF_SESSION_INI,  // the session's settings, read
    UF_PROFILE,      // the record-layout profile, read
    UF_COMPANY_LIST, // the company list of an open, read
    UF_SESS_OFFSETS, // the session store's offset file, read and written in place
    UF_SESS_DATA,    // the session store's data file, read and written in place
    UF_SLIDE,        // the day's journal of a session, appended and read
    UF_ENGINE_LOG,   // a session's log, appended
    UF_DEFAULT_LOG,  // the library's default log, appended
    UF_LOCK,         // a lock file between processes, made and locked
    UF_HOLIDAYS,     // Holiday.txt of the date helpers, read
} uFileKind_t;

typedef enum {
    UF_READ,     // read whole, to its bound
    UF_IN_PLACE, // read and written at positions, made when missing
    UF_APPENDED, // appended to, made when missing
    UF_LOCKED,   // made when missing, and locked
} uFileHow_t;

// A file of the library, by where it lies: BASE the session's base folder,
// DAY the local date's folder (yyyy-mm-dd), SENDER and TARGET the session's
// identifiers, N the log's number, PROFILE the path the caller names, LOCKS
// the lock files' folder, CWD the current folder.
typedef struct {
    uFileKind_t kind;
    const char *name;
    uFileHow_t how;
    size_t bound;        // the most read of it (UF_READ), else 0
    int mode;            // the rights it is made with
    const char *refused; // what a refusal does
} uOwnFile_t;

const uOwnFile_t *uOwnFiles(int *count);
const uOwnFile_t *uOwnFile(uFileKind_t kind);

// Why a file was refused.
#define UF_WHY_LINK 1      // a symbolic link stands at its name
#define UF_WHY_FOLDER 2    // a folder
#define UF_WHY_NOT_PLAIN 3 // a FIFO, a device, a socket
#define UF_WHY_TOO_LARGE 4 // larger than its bound (the detail)
#define UF_WHY_SYSTEM 5    // the system refused it (the detail: errno)
#define UF_WHY_HELD 6      // a lock another process holds (the detail: its id, 0 unknown)

// Opens path, a file of that kind, with flags (O_RDONLY, O_RDWR, O_WRONLY,
// O_CREAT, O_EXCL, O_APPEND): the descriptor (never 0, close-on-exec,
// blocking once taken), or -1 with errno set. A missing file opened without
// O_CREAT, and an existing one under O_EXCL, are no refusal; anything else
// that fails is one.
int uFileOpen(uFileKind_t kind, const char *path, int flags);
// A file appended to as a stream: null on refusal (as uFileOpen).
FILE *uFileAppend(uFileKind_t kind, const char *path);

#define UF_READ_OK 0
#define UF_READ_MISSING 1
#define UF_READ_REFUSED -1 // by its kind, its bound or the system at the open
#define UF_READ_FAILED -2  // an error while reading

// The whole file into bytes (empty unless UF_READ_OK).
int uFileRead(uFileKind_t kind, const char *path, std::string *bytes);

// A lock that another process held for all of its wait, noted as a refusal.
void uFileNoteHeld(const char *path, int holder);

// The thread's refusals since uFileForget: how many; the last one's why
// (0 none), path and detail.
void uFileForget(void);
int uFileRefusals(void);
int uFileRefusal(std::string *path, long long *detail);
// The words of a refusal for a log line ("not a plain file").
std::string uFileWhyText(int why, long long detail);
