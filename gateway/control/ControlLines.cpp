#include "control/ControlLines.h"

#include <cstring>

namespace korzgw
{

bool ControlLines::next(std::string &line)
{
    if (overLong_)
        return false;
    const char *data = buffer_.data();
    const void *end = std::memchr(data + scannedTo_, '\n', buffer_.size() - scannedTo_);
    if (!end) {
        scanned_ += buffer_.size() - scannedTo_;
        // The lines taken leave; the line under way moves to the front.
        buffer_.erase(0, start_);
        start_ = 0;
        scannedTo_ = buffer_.size();
        overLong_ = buffer_.size() > maxLine_;
        return false;
    }
    const size_t at = static_cast<size_t>(static_cast<const char *>(end) - data);
    scanned_ += at + 1 - scannedTo_;
    if (at - start_ > maxLine_) {
        overLong_ = true;
        return false;
    }
    line.assign(buffer_, start_, at - start_);
    start_ = scannedTo_ = at + 1;
    return true;
}

} // namespace korzgw
