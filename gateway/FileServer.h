// korzgw's file server: a loopback listener whose connections each run a
// FileSession, served from korzgw's poll loop with non-blocking sockets.
#ifndef KORZGW_FILESERVER_H
#define KORZGW_FILESERVER_H

#include "FileSession.h"

#include <map>
#include <memory>
#include <poll.h>
#include <string>
#include <vector>

namespace korzgw
{

class FileServer
{
  public:
    FileServer(FileCatalog &catalog, FileSession::UserOf userOf, FileSession::Log log);
    ~FileServer();
    FileServer(const FileServer &) = delete;
    FileServer &operator=(const FileServer &) = delete;

    bool start(const std::string &host, int port, std::string &error);
    void stop();
    int port() const { return port_; }

    // Transfers of the code wait until release(), which serves those that
    // waited and returns how many did.
    void hold(const std::string &code) { catalog_.hold(code); }
    size_t release(const std::string &code);
    // Connections whose transfer waits for a release.
    size_t waiting() const;

    void collectPollFds(std::vector<pollfd> &fds) const;
    void handleReady(const std::vector<pollfd> &fds);

  private:
    struct Connection {
        std::unique_ptr<FileSession> session;
        std::string out;
    };
    void accept();
    // False when the connection is to be closed.
    bool readFrom(int fd, Connection &c);
    bool flush(int fd, Connection &c);

    FileCatalog &catalog_;
    FileSession::UserOf userOf_;
    FileSession::Log log_;
    int listenFd_ = -1;
    int port_ = 0;
    std::map<int, Connection> connections_;
};

} // namespace korzgw

#endif
