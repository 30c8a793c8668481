#pragma once
// The file channel as the file session component holds it: one connection at
// a time, which the transfer thread may replace by a fresh one to the same
// server after a transfer that left answers of its own unread, so that the
// next transfer never takes them for its own.
#include "core/session/FileConnection.h"

#include <functional>
#include <memory>
#include <mutex>

namespace korz
{

class RenewableFileConnection : public FileConnection
{
  public:
    using Open = std::function<std::shared_ptr<FileConnection>()>;

    RenewableFileConnection(std::shared_ptr<FileConnection> first, Open open);

    int send(const std::string &msgName, const std::string &record) override;
    int recv(int bufSize, std::string &out) override;
    // Releases the connection in use (0 when none is open).
    int disconnect() override;

    // Releases the connection in use and opens a new one; false (and none
    // open) when the new one cannot be had, so send and recv fail until a
    // later renew succeeds.
    bool renew();
    int renewals() const;

  private:
    std::shared_ptr<FileConnection> current() const;

    Open open_;
    mutable std::mutex lock_;
    std::shared_ptr<FileConnection> connection_;
    int renewals_ = 0;
};

} // namespace korz
