/*
 * Wraps one replaceable file connection behind a mutex-guarded shared pointer. Send and recv work
 * on a copy of the pointer, disconnect moves the pointer out, and renew disconnects and then
 * installs whatever the opener yields.
 */
#include "core/session/RenewableFileConnection.h"

#include <exception>
#include <utility>

namespace korz
{

RenewableFileConnection::RenewableFileConnection(std::shared_ptr<FileConnection> first, Open open)
    : open_(std::move(open)), connection_(std::move(first))
{
}

// The lock guards only the pointer: a read that waits must not keep a
// disconnect from another thread waiting too.
std::shared_ptr<FileConnection> RenewableFileConnection::current() const
{
    std::lock_guard<std::mutex> g(lock_);
    return connection_;
}

int RenewableFileConnection::send(const std::string &msgName, const std::string &record)
{
    const std::shared_ptr<FileConnection> c = current();
    // -2 here and -1 in recv are this wrapper's own answers when no connection is open, as after a
    // failed renew.
    return c ? c->send(msgName, record) : -2;
}

int RenewableFileConnection::recv(int bufSize, std::string &out)
{
    out.clear();
    const std::shared_ptr<FileConnection> c = current();
    return c ? c->recv(bufSize, out) : -1;
}

int RenewableFileConnection::disconnect()
{
    std::shared_ptr<FileConnection> c;
    {
        std::lock_guard<std::mutex> g(lock_);
        // Because the pointer is moved out under the lock, a second disconnect finds nothing and
        // answers 0.
        c = std::move(connection_);
    }
    return c ? c->disconnect() : 0;
}

bool RenewableFileConnection::renew()
{
    disconnect();
    std::shared_ptr<FileConnection> fresh;
    try {
        if (open_)
            fresh = open_();
    } catch (const std::exception &) {
        // An opener that throws counts as a failed open, and the slot then stays empty.
        fresh.reset();
    }
    std::lock_guard<std::mutex> g(lock_);
    connection_ = fresh;
    if (fresh)
        ++renewals_;
    return fresh != nullptr;
}

int RenewableFileConnection::renewals() const
{
    std::lock_guard<std::mutex> g(lock_);
    return renewals_;
}

} // namespace korz
