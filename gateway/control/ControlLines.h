// The command lines of one control connection as its bytes come in: each
// byte is looked at once for the end of its line, however the line is cut
// into reads, and no line is longer than the bound.
#ifndef KORZGW_CONTROLLINES_H
#define KORZGW_CONTROLLINES_H

#include <cstddef>
#include <string>

namespace korzgw
{

class ControlLines
{
  public:
    explicit ControlLines(size_t maxLine) : maxLine_(maxLine) {}

    void append(const char *data, size_t size) { buffer_.append(data, size); }
    // The next whole line, without its end; false when none is whole yet or
    // the line under way is longer than the bound (overLong()).
    bool next(std::string &line);
    // A line is longer than the bound: what the peer sends is no command.
    bool overLong() const { return overLong_; }
    // Bytes received and not yet taken as lines.
    size_t pending() const { return buffer_.size() - start_; }
    // Bytes wait that next() has not looked at (whole lines may be among
    // them).
    bool unread() const { return !overLong_ && scannedTo_ < buffer_.size(); }
    // Bytes looked at for a line's end so far.
    size_t scanned() const { return scanned_; }

  private:
    size_t maxLine_;
    std::string buffer_;
    // Where the line under way begins, and how far it is known to hold no
    // end.
    size_t start_ = 0;
    size_t scannedTo_ = 0;
    size_t scanned_ = 0;
    bool overLong_ = false;
};

} // namespace korzgw

#endif
