#include "control/ControlLines.h"

#include <cstring>

namespace korzgw
{

bool ControlLines::next(std::string &line)
{
    if (overLong_)
        return false;
    // The count is of the range searched itself: a search that started
    // further back would show in it.
    const size_t from = scannedTo_;
    const char *data = buffer_.data();
    const void *end = std::memchr(data + from, '\n', buffer_.size() - from);
    if (!end) {
        scanned_ += buffer_.size() - from;
        // The lines taken leave; the line under way moves to the front.
        buffer_.erase(0, start_);
        start_ = 0;
        scannedTo_ = buffer_.size();
        overLong_ = buffer_.size() > maxLine_;
        return false;
    }
    const size_t at = static_cast<size_t>(static_cast<const char *>(end) - data);
    scanned_ += at + 1 - from;
    if (at - start_ > maxLine_) {
        overLong_ = true;
        return false;
    }
    line.assign(buffer_, start_, at - start_);
    start_ = scannedTo_ = at + 1;
    return true;
}

} // namespace korzgw
