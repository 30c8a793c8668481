#pragma once
// Folders of the library: creation with missing parents, directory search and
// path normalisation. Paths may be as long as the system allows (PATH_MAX);
// a longer one fails with -ENAMETOOLONG instead of being cut.
#include <limits.h>
#include <stddef.h>

#include "ut/utdef.h"

// The Windows separator of stored paths becomes this one.
#define U_PATH_SEP '/'

// 0, or minus the system error number; an existing folder counts as made.
int uMkdir(const char *path);
// Non-zero when path is an existing directory.
int uIsDir(const char *path);
// Makes path and every missing parent: 0, or the result of the failing mkdir.
int uMakePath(const char *path);
// Copies path into out turning every '\\' into '/': 0, or -1 when it does not
// fit into outSize bytes (out is then empty).
int uNormPath(const char *path, char *out, size_t outSize);

// One entry of a directory search: a flag and the entry's name.
typedef struct {
    int isDir;
    char name[NAME_MAX + 1];
} uDirEnt_t;

typedef struct uFind_s uFind_t;

// First entry of folder (".", "..", included), or null when there is none or
// the folder cannot be read; *handle is set for uFindNext when an entry came.
// The entry record belongs to the handle and is overwritten by the next call.
uDirEnt_t *uFindFirst(const char *folder, uFind_t **handle);
uDirEnt_t *uFindNext(uFind_t *handle);
// 0, or -1 for a null handle.
int uFindClose(uFind_t *handle);
