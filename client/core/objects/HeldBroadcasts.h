#pragma once
// The broadcasts that change what a file fills (a product's book, a market
// board, a window's list). The host makes the file before broadcasts that
// arrive while it is on its way, and loading it replaces what they changed;
// so from the file's request until it is loaded they are kept, and then
// applied in arrival order. Each owner names its files as it likes; with
// several asked for, the broadcasts wait for the last of them.
#include <deque>
#include <functional>
#include <set>
#include <string>

namespace korz
{

class HeldBroadcasts
{
  public:
    using Apply = std::function<void(const std::string &Rec)>;

    explicit HeldBroadcasts(Apply apply) : apply_(std::move(apply)) {}
    HeldBroadcasts(const HeldBroadcasts &) = delete;
    HeldBroadcasts &operator=(const HeldBroadcasts &) = delete;

    // The file is asked for: from now on broadcasts are kept. Asked twice, it
    // is waited for twice.
    void FileAsked(const std::string &File = std::string());
    // A broadcast: applied now, or kept while a file is outstanding.
    void Receive(const std::string &Rec);
    // The file is loaded, or will not come (refused, failed): once no file is
    // outstanding, the kept broadcasts are applied in arrival order. A file
    // that was not asked for changes nothing.
    void FileDone(const std::string &File = std::string());
    // Every outstanding file is given up (its wait expired): the kept
    // broadcasts are applied.
    void GiveUp();
    // Nothing outstanding, nothing kept: a logout, whose broadcasts the next
    // login's files make stale.
    void Forget();

    bool Holding() const { return !outstanding_.empty(); }
    size_t Kept() const { return kept_.size(); }

  private:
    void applyKept();

    Apply apply_;
    std::multiset<std::string> outstanding_;
    std::deque<std::string> kept_;
    // Broadcasts that arrive while the kept ones are applied (an apply that
    // lets the event loop run) queue behind them.
    bool applying_ = false;
};

} // namespace korz
