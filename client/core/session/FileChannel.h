#pragma once
// The file channel as the transfer thread sees it: one send and one receive
// call of the library, each answering as the library does (0 or a length,
// negative on failure). Tests put a scripted server behind it.
#include <string>

namespace korz
{

class FileChannel
{
  public:
    virtual ~FileChannel() = default;
    virtual int send(const std::string &msgName, const std::string &record) = 0;
    // Length of the record written to out, 0 when nothing arrived, negative
    // on failure.
    virtual int recv(int bufSize, std::string &out) = 0;
};

} // namespace korz
