/*
 * Runs one work function at a time on thread_ and hands its continuation back through context_, a
 * QObject of the thread that made the task, with a queued call, so finish and then() run in that
 * thread's event loop.
 */
#include "platform/BackgroundTask.h"

#include "platform/Big5Text.h"
#include "platform/Guarded.h"

#include <QMetaObject>
#include <exception>

namespace korz
{

BackgroundTask::~BackgroundTask()
{
    if (thread_.joinable())
        thread_.join();
}

bool BackgroundTask::Start(std::function<void()> work, std::function<void()> then)
{
    if (running_)
        return false;
    if (thread_.joinable())
        thread_.join();
    running_ = true;
    thread_ = std::thread([this, work = std::move(work), then = std::move(then)]() mutable {
        try {
            if (work)
                work();
        } catch (...) {
        }
        // Queued to the context, so a task destroyed meanwhile drops it.
        QMetaObject::invokeMethod(
            &context_, [this, then = std::move(then)] { finish(then); }, Qt::QueuedConnection);
    });
    return true;
}

void BackgroundTask::finish(const std::function<void()> &then)
{
    if (thread_.joinable())
        thread_.join();
    // Cleared before then() runs, so the continuation may Start the next task.
    running_ = false;
    if (then)
        guarded(big5("背景工作的處理失敗"), then);
}

} // namespace korz
