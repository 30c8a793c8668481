// The answers of one connection that the peer has not taken yet. Written
// without blocking; a peer that stops reading is recognised by the time its
// answers have waited without progress.
#ifndef KORZGW_SENDBUFFER_H
#define KORZGW_SENDBUFFER_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace korzgw
{

class SendBuffer
{
  public:
    void append(const std::string &bytes, int64_t now);
    // Writes what the socket takes now (held: of what was released); false
    // on a socket error.
    bool flush(int fd, int64_t now);
    // From now on the bytes added wait for release() before they are written.
    void hold() { held_ = true; }
    // What was added so far may be written.
    void release() { free_ = bytes_.size(); }
    // Bytes wait that flush() would write.
    bool sendable() const { return held_ ? free_ > 0 : !bytes_.empty(); }
    // Bytes wait for release().
    bool waitsRelease() const { return held_ && bytes_.size() > free_; }

    bool empty() const { return bytes_.empty(); }
    size_t size() const { return bytes_.size(); }
    // Bytes have waited for timeoutMs and none of them went out meanwhile.
    bool stalled(int64_t now, int64_t timeoutMs) const
    {
        return !bytes_.empty() && now - progress_ >= timeoutMs;
    }
    // The unsent bytes themselves (file sessions add their answers here).
    std::string &bytes() { return bytes_; }
    // Records that answers were added directly to bytes().
    void touch(int64_t now);

  private:
    std::string bytes_;
    int64_t progress_ = 0;
    bool held_ = false;
    // Held: the leading bytes that were released.
    size_t free_ = 0;
};

} // namespace korzgw

#endif
