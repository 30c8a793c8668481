#pragma once
// A file server on loopback whose every answer the test writes itself: it
// accepts one connection, reads the client's messages frame by frame and
// sends whatever bytes it is given, at once or a little later from a thread.
#include <string>
#include <thread>
#include <vector>

class ScriptedGateway
{
  public:
    ScriptedGateway();
    ~ScriptedGateway();
    int port() const { return port_; }
    // The accepted connection (-1 before acceptOne), for a peer that writes
    // to it on its own.
    int connection() const { return conn_; }
    // Takes the client's connection (already queued by its connect, or
    // coming within waitMs).
    bool acceptOne(int waitMs = 5000);
    void send(const std::string &bytes);
    // Sends from a thread after delayMs, so the bytes reach the client in a
    // read of their own.
    void sendLater(const std::string &bytes, int delayMs);
    // One whole FIX message from the client; empty after 5 s without one.
    std::string readMessage();
    void closeClient();

  private:
    int listenFd_ = -1;
    int conn_ = -1;
    int port_ = 0;
    std::string in_;
    std::vector<std::thread> senders_;
};
