// A terminal's message channel to korzgw, spoken by hand over a socket: a
// FIX 4.3 logon, then host records as korzgw's own converter turns them into
// application messages and back. Lets a test log a user in so that the file
// channel serves his own files, independent of the library's message channel.
#ifndef KORZTEST_RAWFIXTERMINAL_H
#define KORZTEST_RAWFIXTERMINAL_H

#include "RecordConverter.h"

#include <string>

namespace korztest
{

class RawFixTerminal
{
  public:
    explicit RawFixTerminal(const korzgw::RecordConverter &converter) : converter_(converter) {}
    ~RawFixTerminal();
    RawFixTerminal(const RawFixTerminal &) = delete;
    RawFixTerminal &operator=(const RawFixTerminal &) = delete;

    // Connects to korzgw's message port and logs the terminal on; false with
    // the reason in error().
    bool logon(int port, const std::string &senderID);
    // Sends a host record (without the system identifier).
    bool send(const std::string &record);
    // The next host record korzgw sent (admin messages skipped); empty when
    // none came within five seconds.
    std::string next();
    const std::string &error() const { return error_; }

  private:
    bool sendMessage(const std::string &msgType, const std::string &body);
    // The next whole message, SOH-separated; empty on a timeout.
    std::string nextMessage();

    const korzgw::RecordConverter &converter_;
    int fd_ = -1;
    int seq_ = 1;
    std::string sender_;
    std::string buffer_;
    std::string error_;
};

} // namespace korztest

#endif
