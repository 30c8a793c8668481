/*
 * Runs one quote load run: BeginRun, then SendOne for each instrument, group, k from 1 to 4 and
 * strike from 1 to run_.strikes, then EndRun, each step handed to the hub to run on its engine.
 * The loop ends when the hub reports this product and generation stopped, a step returns Stop or
 * finds no engine, or the pause after a sent quote returns false. Start runs it on a detached
 * thread between workerStarted and workerEnded.
 */
#include "admin/engine/TSendQuote1.h"

#include "admin/engine/QuoteLoadHub.h"

#include <thread>

namespace korz
{

TSendQuote1::TSendQuote1(std::shared_ptr<QuoteLoadHub> hub, int product, int intervalMs,
                         int generation)
    : hub_(std::move(hub))
{
    run_.product = product;
    run_.intervalMs = intervalMs;
    run_.generation = generation;
}

bool TSendQuote1::step(const std::function<bool(QuoteLoadEngine &)> &step)
{
    // going stays false when the hub has no engine, which ends the run.
    bool going = false;
    hub_->handOver([&] {
        if (QuoteLoadEngine *engine = hub_->engine())
            going = step(*engine);
    });
    return going;
}

void TSendQuote1::Execute()
{
    if (!step([this](QuoteLoadEngine &e) { return e.BeginRun(run_); }))
        return;
    // The lists and strikes are read only after BeginRun has had run_.
    const QuoteTestLists &lists = run_.lists;
    const int product = run_.product, generation = run_.generation;
    bool going = true;
    for (size_t i = 0; going && i < lists.instruments.size(); ++i)
        for (size_t g = 0; going && g < lists.groups.size(); ++g)
            for (int k = 1; going && k <= 4; ++k)
                for (int s = 1; going && s <= run_.strikes; ++s) {
                    if (hub_->stopped(product, generation)) {
                        going = false;
                        break;
                    }
                    QuoteLoadEngine::Step result = QuoteLoadEngine::Step::Stop;
                    going = step([&](QuoteLoadEngine &e) {
                        result = e.SendOne(run_, i, g, k, s);
                        return result != QuoteLoadEngine::Step::Stop;
                    });
                    // Only a sent quote is followed by the pause; other non-Stop results go
                    // straight to the next step.
                    if (going && result == QuoteLoadEngine::Step::Sent)
                        going = hub_->pause(run_.intervalMs, product, generation);
                }
    // EndRun comes after any stop, but not when BeginRun declined.
    step([this](QuoteLoadEngine &e) {
        e.EndRun(run_);
        return true;
    });
}

void TSendQuote1::Start(std::shared_ptr<QuoteLoadHub> hub, int product, int intervalMs,
                        int generation)
{
    // Counted before the thread exists: a failed thread creation balances it and rethrows, and the
    // thread itself always calls workerEnded, so each start has exactly one end.
    hub->workerStarted();
    try {
        std::thread([hub, product, intervalMs, generation] {
            try {
                TSendQuote1(hub, product, intervalMs, generation).Execute();
            } catch (...) {
                // Nothing may leave a thread: the run just ends.
            }
            hub->workerEnded();
        }).detach();
    } catch (...) {
        hub->workerEnded();
        throw;
    }
}

} // namespace korz
