#pragma once
// One run of the quote load generator on a thread of its own, which frees
// itself when the run ends. It touches nothing of the client itself: every
// step goes to the user-interface thread through the hub, which finds the
// window's engine there or, once the window closed, none.
#include "admin/engine/QuoteLoadEngine.h"

#include <memory>

namespace korz
{

class TSendQuote1
{
  public:
    TSendQuote1(std::shared_ptr<QuoteLoadHub> hub, int product, int intervalMs, int generation);

    // The run, on the calling thread.
    void Execute();
    // The run on a thread of its own.
    static void Start(std::shared_ptr<QuoteLoadHub> hub, int product, int intervalMs,
                      int generation);

  private:
    // Runs step on the window's engine; false when the run is to end (the
    // window closed, the step did not run).
    bool step(const std::function<bool(QuoteLoadEngine &)> &step);

    std::shared_ptr<QuoteLoadHub> hub_;
    QuoteLoadRun run_;
};

} // namespace korz
