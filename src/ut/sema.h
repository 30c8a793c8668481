#pragma once
// The lock between processes where Windows used a named semaphore of count 1:
// flock() on a lock file. The kernel drops the lock when its holder dies, so a
// crashed process never blocks the next one. Within one process a handle also
// behaves like the semaphore: a second semaLock on a held handle waits. No
// wait is without an end: a holder keeps the lock for a whole session, so a
// lock not had within its bound is refused, naming who holds it.
//
// Lock files lie in one private folder: $XDG_RUNTIME_DIR/korzfix, else
// /tmp/korzfix-<uid> (made 0700; refused when another user owns it), named
// after the semaphore's name with ':' -> '%', '\\' and '/' -> '$' and "_S".
#include <stddef.h>

#include "ut/utdef.h"

typedef struct sema_s sema_t;

// Creates or opens the lock of that name; null on failure.
sema_t *semaOpen(const char *name);
void semaClose(sema_t *sema);
// Waits at most SEMA_WAIT_MS on the library's clock: 0; SEMA_HELD when
// another holds it all that time (semaHolder names it); SEMA_STOPPED when
// the waits were stopped (uStopWaits); -1 when the wait failed. The holder
// writes its process id into the lock file.
#define SEMA_WAIT_MS 2000
#define SEMA_HELD -2
#define SEMA_STOPPED -3
int semaLock(sema_t *sema);
// 0, or -1 when the handle was not held.
int semaUnlock(sema_t *sema);
// The lock file's path, and the process id its holder wrote (0 unknown).
const char *semaPath(const sema_t *sema);
int semaHolder(const sema_t *sema);

// The flat name of the lock file for a semaphore name ("C%$base$sess$S1.T1.
// semaSess_S"); over-long names keep their tail and a hash of the whole.
// 0, or -1 when out is too small.
int semaFileName(const char *name, char *out, size_t outSize);
// Folder of the lock files (tests); null returns to the default.
void semaSetDir(const char *dir);
