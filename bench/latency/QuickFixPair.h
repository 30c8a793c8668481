#pragma once
// A QuickFIX/C++ acceptor and initiator on loopback, both with file stores in
// a folder: the acceptor sends numbered messages to the initiator, the
// initiator sends requests to the acceptor. No QuickFIX type shows here, so
// a bench of another C++ standard can use it (QuickFIX's headers need C++14).
#include <functional>
#include <memory>
#include <string>

namespace korzbench
{

class QuickFixPair
{
  public:
    // onReceived is called on the initiator's thread with the number of each
    // message of the acceptor it receives.
    QuickFixPair(const std::string &dir, std::function<void(int)> onReceived);
    ~QuickFixPair();
    QuickFixPair(const QuickFixPair &) = delete;
    QuickFixPair &operator=(const QuickFixPair &) = delete;

    // Starts both and waits until they are logged on: false with the reason.
    bool start(std::string &error);
    // The acceptor sends message n to the initiator (any thread).
    bool acceptorSend(int n);
    // The initiator sends a request to the acceptor (any thread).
    bool initiatorSend(int n);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace korzbench
