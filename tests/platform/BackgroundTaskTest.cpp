/*
 * Checks that BackgroundTask runs the work on another thread while the caller's event loop goes
 * on, then runs the continuation on the calling thread; that Start refuses while a task is
 * running; that exceptions from either part stay inside, the continuation's being logged; and that
 * destroying the task drops a pending continuation.
 */
#include "platform/BackgroundTask.h"
#include "LogRecorder.h"
#include "platform/Big5Text.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

using namespace korz;

namespace
{

// Handles events until done() holds; false after a few seconds.
bool processUntil(const std::function<bool()> &done)
{
    // Polls with 10 ms event passes for up to 5000 ms; the final done() lets a condition met on
    // the last pass count.
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

} // namespace

TEST(BackgroundTask, EventsGoOnWhileTheWorkBlocksAndTheContinuationRunsHere)
{
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    QThread *workThread = nullptr;
    QThread *thenThread = nullptr;
    BackgroundTask task;
    ASSERT_TRUE(task.Start(
        [&] {
            workThread = QThread::currentThread();
            released.wait();
        },
        [&] { thenThread = QThread::currentThread(); }));
    EXPECT_TRUE(task.Running());
    // A second Start while work is pending returns false.
    EXPECT_FALSE(task.Start([] {}, [] {})); // one at a time

    bool ticked = false;
    // A zero-delay timer that fires proves events are handled while the work still blocks.
    QTimer::singleShot(0, [&] { ticked = true; });
    EXPECT_TRUE(processUntil([&] { return ticked; }));
    EXPECT_TRUE(task.Running());
    EXPECT_EQ(thenThread, nullptr);

    release.set_value();
    ASSERT_TRUE(processUntil([&] { return !task.Running(); }));
    EXPECT_EQ(thenThread, QThread::currentThread());
    EXPECT_NE(workThread, QThread::currentThread());

    // The next one may start now.
    bool again = false;
    ASSERT_TRUE(task.Start([] {}, [&] { again = true; }));
    EXPECT_TRUE(processUntil([&] { return again; }));
}

TEST(BackgroundTask, ExceptionsStayInsideAndATaskDestroyedMeanwhileDropsItsContinuation)
{
    korztest::LogRecorder log;
    {
        BackgroundTask task;
        bool then = false;
        ASSERT_TRUE(task.Start([] { throw std::runtime_error("work"); }, [&] { then = true; }));
        // The continuation still runs after the work throws.
        EXPECT_TRUE(processUntil([&] { return then; })); // work's exception is dropped
        ASSERT_TRUE(task.Start([] {}, [] { throw std::runtime_error("then failed"); }));
        EXPECT_TRUE(processUntil([&] { return !task.Running(); }));
        EXPECT_TRUE(log.has(big5("背景工作的處理失敗：then failed"), 1));
    }

    auto ran = std::make_shared<bool>(false);
    std::promise<void> release;
    {
        BackgroundTask task;
        std::shared_future<void> released = release.get_future().share();
        // The work and the continuation hold copies of the future and the shared flag, so both
        // outlive the task's scope.
        ASSERT_TRUE(task.Start([released] { released.wait(); }, [ran] { *ran = true; }));
        release.set_value(); // the destructor waits for the work
    }
    // Posted events are handled after the task is gone, and the continuation stays unrun.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(*ran);
}
