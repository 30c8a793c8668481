/*
 * Queues broadcasts while any requested file is outstanding and replays them in arrival order once
 * none is. outstanding_ counts requests, kept_ holds queued records, and applying_ stops replay
 * from re-entering itself. Every record reaches apply_ exactly once, either directly or later
 * through applyKept.
 */
#include "core/objects/HeldBroadcasts.h"

namespace korz
{

void HeldBroadcasts::FileAsked(const std::string &File)
{
    outstanding_.insert(File);
}

void HeldBroadcasts::Receive(const std::string &Rec)
{
    // A record that arrives during a replay goes behind the records still queued, so arrival order
    // is preserved.
    if (Holding() || applying_) {
        kept_.push_back(Rec);
        return;
    }
    apply_(Rec);
}

void HeldBroadcasts::FileDone(const std::string &File)
{
    // Only one copy is erased, so a file that was asked for twice must finish twice.
    const auto it = outstanding_.find(File);
    if (it != outstanding_.end())
        outstanding_.erase(it);
    // Replay is attempted every time, but it applies nothing while any other file is still
    // outstanding.
    applyKept();
}

void HeldBroadcasts::GiveUp()
{
    outstanding_.clear();
    applyKept();
}

void HeldBroadcasts::Forget()
{
    outstanding_.clear();
    kept_.clear();
}

void HeldBroadcasts::applyKept()
{
    if (applying_)
        return;
    // The guard clears applying_ when the scope ends, including when apply_ throws.
    struct Applying {
        bool &flag;
        explicit Applying(bool &f) : flag(f) { flag = true; }
        ~Applying() { flag = false; }
    } applying(applying_);
    // A file asked for again meanwhile keeps the rest for after it.
    while (!kept_.empty() && !Holding()) {
        // The record is moved out before it is popped, so apply_ works on a copy that stays valid
        // if kept_ grows meanwhile.
        const std::string rec = std::move(kept_.front());
        kept_.pop_front();
        apply_(rec);
    }
}

} // namespace korz
