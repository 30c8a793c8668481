#pragma once
// The system calls the gateway test program makes its own (GatewayIoTest.cpp
// defines them), so that a test can make a write fail as a disk may.
#include <string>

namespace korztest
{

// While one lives, every pwrite() of this program to the file (by its path)
// writes only the first half of the bytes it is given and says so, as a
// disk that fills up does.
class HalfWrites
{
  public:
    explicit HalfWrites(const std::string &path) { path_ = path; }
    ~HalfWrites() { path_.clear(); }
    HalfWrites(const HalfWrites &) = delete;
    HalfWrites &operator=(const HalfWrites &) = delete;

    static const std::string &path() { return path_; }

  private:
    static std::string path_;
};

} // namespace korztest
