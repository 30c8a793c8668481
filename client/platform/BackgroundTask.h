#pragma once
// One piece of blocking work at a time on a thread of its own, so that the
// user-interface thread keeps handling its events meanwhile; the work's
// continuation then runs from the event loop of the thread that started it.
#include <QObject>
#include <functional>
#include <thread>

namespace korz
{

class BackgroundTask
{
  public:
    BackgroundTask() = default;
    // Waits for work under way; its continuation is dropped.
    ~BackgroundTask();
    BackgroundTask(const BackgroundTask &) = delete;
    BackgroundTask &operator=(const BackgroundTask &) = delete;

    // From Start until the continuation has run.
    bool Running() const { return running_; }

    // Runs work on the thread, then then() here. False, and nothing started,
    // while a task is running. Neither lets an exception out: work's is
    // dropped, then()'s logged.
    bool Start(std::function<void()> work, std::function<void()> then);

  private:
    void finish(const std::function<void()> &then);

    QObject context_; // what the continuation is posted to
    std::thread thread_;
    bool running_ = false;
};

} // namespace korz
