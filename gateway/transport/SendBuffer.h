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
    // Writes what the socket takes now; false on a socket error.
    bool flush(int fd, int64_t now);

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
};

} // namespace korzgw

#endif
