#pragma once
// One flush of the library's session store, made as its session thread makes
// it before a message leaves or a received one is handed on: the message's
// line appended to the day's journal, the session record's pair read and the
// next slot written in place, and the store flushed to disk (fdatasync). The
// files lie in the folder of the store being measured, so that the flush
// meets the same file system. (A lone in-place write and its flush leaves out
// the journal, whose growth the file system has to carry too.)
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/vfs.h>
#include <time.h>
#include <unistd.h>

#include <string>

namespace korzbench
{

class LibraryFlush
{
  public:
    static const char *what()
    {
        return "a journal line appended, the store's record written in place, fdatasync";
    }

    explicit LibraryFlush(const std::string &dir)
        : journalPath_(dir + "/flush-probe.sl"), storePath_(dir + "/flush-probe.dat")
    {
        journal_ = open(journalPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0600);
        store_ = open(storePath_.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
        char pair[2 * kRecord];
        memset(pair, 0, sizeof pair);
        ok_ = journal_ >= 0 && store_ >= 0 &&
              pwrite(store_, pair, sizeof pair, 0) == (ssize_t)sizeof pair && fsync(store_) == 0;
        memset(line_, 'L', sizeof line_);
        line_[sizeof line_ - 1] = '\n';
        struct statfs fs;
        tmpfs_ = statfs(dir.c_str(), &fs) == 0 && fs.f_type == 0x01021994;
    }
    ~LibraryFlush()
    {
        if (journal_ >= 0)
            close(journal_);
        if (store_ >= 0)
            close(store_);
        unlink(journalPath_.c_str());
        unlink(storePath_.c_str());
    }
    LibraryFlush(const LibraryFlush &) = delete;
    LibraryFlush &operator=(const LibraryFlush &) = delete;

    bool ok() const { return ok_; }
    // The folder is a tmpfs: a flush there costs nothing.
    bool onTmpfs() const { return tmpfs_; }

    // One flush: its microseconds, or -1 when a step failed.
    double once()
    {
        char pair[2 * kRecord], record[kRecord];
        memset(record, (char)++count_, sizeof record);
        timespec a, b;
        clock_gettime(CLOCK_MONOTONIC, &a);
        const bool done = write(journal_, line_, sizeof line_) == (ssize_t)sizeof line_ &&
                          pread(store_, pair, sizeof pair, 0) == (ssize_t)sizeof pair &&
                          pwrite(store_, record, sizeof record, (count_ % 2) * kRecord) ==
                              (ssize_t)sizeof record &&
                          fdatasync(store_) == 0;
        clock_gettime(CLOCK_MONOTONIC, &b);
        if (!done)
            return -1;
        return (b.tv_sec - a.tv_sec) * 1e6 + (b.tv_nsec - a.tv_nsec) / 1e3;
    }

  private:
    // The library's session record, and a journal line of a record the size
    // the benches send.
    static constexpr int kRecord = 164;
    std::string journalPath_, storePath_;
    int journal_ = -1, store_ = -1;
    bool ok_ = false, tmpfs_ = false;
    long count_ = 0;
    char line_[262];
};

} // namespace korzbench
