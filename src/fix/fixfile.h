#pragma once
// File helpers shared by the session store and the slide files; both open
// their files through ut/ufile.
#include <stdint.h>
#include <sys/types.h>

#include <string>

// "<base>/<sub>/<yyyy-mm-dd>" of the local day that begins at midnight (an
// empty base: "./<sub>/..."); the folder and its missing parents are made
// (0700). 0, or minus the system error number (-ENAMETOOLONG beyond PATH_MAX).
int fixDayDir(const char *baseDir, const char *sub, int64_t midnight, std::string *dir);

// The file's size: 0, or -1 (errno set).
int fixFileSize(int fd, off_t *size);

// Whole reads and writes at a position, retried after signals: the byte count
// (less only at the end of the file for reads), or -1.
ssize_t fixPread(int fd, void *buf, size_t n, off_t pos);
ssize_t fixPwrite(int fd, const void *buf, size_t n, off_t pos);
