#pragma once
// The system calls the gateway test program makes its own (GatewayIoTest.cpp
// defines them), so that a test can make a write fail as a disk may.
#include <atomic>
#include <string>
#include <vector>

namespace korztest
{

// While one lives, the syncs and renames this program makes that succeed, in
// their order: "sync PATH" (a file's fdatasync() or a folder's fsync()),
// "rename FROM TO".
class NotedCalls
{
  public:
    NotedCalls() { noted_ = &calls; }
    ~NotedCalls() { noted_ = nullptr; }
    NotedCalls(const NotedCalls &) = delete;
    NotedCalls &operator=(const NotedCalls &) = delete;

    // Where in calls the call is (calls.size(): nowhere).
    size_t at(const std::string &call) const
    {
        size_t i = 0;
        while (i < calls.size() && calls[i] != call)
            ++i;
        return i;
    }
    static std::vector<std::string> *noted() { return noted_; }

    std::vector<std::string> calls;

  private:
    static std::vector<std::string> *noted_;
};

// While one lives, the first pwrite() of this program to the file (by its
// path) writes only the first half of the bytes it is given, and every one
// after it fails with ENOSPC, as a disk that fills up does.
class HalfWrites
{
  public:
    explicit HalfWrites(const std::string &path)
    {
        path_ = path;
        full_ = false;
    }
    ~HalfWrites() { path_.clear(); }
    HalfWrites(const HalfWrites &) = delete;
    HalfWrites &operator=(const HalfWrites &) = delete;

    static const std::string &path() { return path_; }
    static bool full() { return full_; }
    static void fill() { full_ = true; }

  private:
    static std::string path_;
    static bool full_;
};

// While one lives, every write() of this program to an eventfd (how one
// thread wakes another) fails with EIO, as libfiu's random read and write
// failures make it fail.
class FailingWakeUps
{
  public:
    FailingWakeUps() { on_ = true; }
    ~FailingWakeUps() { on_ = false; }
    FailingWakeUps(const FailingWakeUps &) = delete;
    FailingWakeUps &operator=(const FailingWakeUps &) = delete;

    static bool on() { return on_; }

  private:
    static std::atomic<bool> on_;
};

} // namespace korztest
