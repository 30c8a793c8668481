#pragma once
// The program's end waits for no peer: while one of these lives, no call into
// the trading library waits on the network or on the session lock (a connect
// under way or begun fails at once, a read waits for no rest of a message, a
// disconnect gives the gateway's Logout answer a quarter of a second). The
// exit holds one from its forced logout to the end of the shared objects, so
// that it joins no thread that waits for a gateway that never answers or a
// lock that another client holds.
namespace korz
{

class LibraryWaitsStopped
{
  public:
    LibraryWaitsStopped();
    ~LibraryWaitsStopped();
    LibraryWaitsStopped(const LibraryWaitsStopped &) = delete;
    LibraryWaitsStopped &operator=(const LibraryWaitsStopped &) = delete;
};

} // namespace korz
