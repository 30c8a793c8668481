/*
 * Tests the window message layer: each `MessageReceiver` owns a `WindowHandle`, `SendMessage`
 * calls its `handleMessage` at once and returns the result, and `PostMessage` queues the message
 * for the Qt event loop, which `drain` runs here. Closed or released handles take nothing more,
 * and an exception in a receiver is logged instead of thrown. Posts from another thread arrive on
 * this thread in order, while a send from another thread returns 0.
 */
#include "platform/WindowHandles.h"
#include "platform/AppLog.h"
#include "platform/WindowMessages.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace korz;

namespace
{

// Command codes as the client's windows exchange them; any number serves here.
constexpr int kShowSystemLog = 859;
constexpr int kLoginMenu = 855;
constexpr int kTCPData = 240;
constexpr int kFileDone = 600;
constexpr int kInitQuery = 857;

// Records every message and then runs the optional `during` hook; it returns `100 + wParam`, so a
// delivered send (340 for `kTCPData`) differs from the 0 a refused one gives.
struct Recorder : MessageReceiver {
    std::vector<WindowMessage> got;
    std::function<void(const WindowMessage &)> during;
    std::intptr_t handleMessage(const WindowMessage &m) override
    {
        got.push_back(m);
        if (during)
            during(m);
        return 100 + m.wParam;
    }
};

void drain()
{
    // Delivers every posted event at once on this thread, so queued messages are handled before
    // the next check.
    QCoreApplication::sendPostedEvents();
}

} // namespace

TEST(WindowMessages, SentRunsAtOncePostedAfterInOrder)
{
    Recorder r;
    PostMessage(r.Handle(), WM_CHILDREQUEST, kShowSystemLog);
    PostMessage(r.Handle(), WM_CHILDREQUEST, kLoginMenu);
    // The send is handled before the two earlier posts, so `got[0]` is this message and the posts
    // follow in posting order.
    EXPECT_EQ(SendMessage(r.Handle(), WM_DISPATCHDATA, kTCPData, std::string("rec")),
              100 + kTCPData);
    ASSERT_EQ(r.got.size(), 1u);
    drain();
    ASSERT_EQ(r.got.size(), 3u);
    EXPECT_EQ(r.got[0].wParam, kTCPData);
    EXPECT_TRUE(r.got[0].hasText);
    EXPECT_EQ(r.got[0].text, "rec");
    EXPECT_EQ(r.got[1].wParam, kShowSystemLog);
    EXPECT_EQ(r.got[2].wParam, kLoginMenu);
    EXPECT_FALSE(r.got[2].hasText);
}

TEST(WindowMessages, PostedTextIsACopyWithAllBytes)
{
    Recorder r;
    std::string buf("0202VQR     ");
    // 12 characters, the NUL and "tail" make 17 bytes; the length-17 literal below keeps the NUL.
    buf.push_back('\0');
    buf += "tail";
    ASSERT_TRUE(PostMessage(r.Handle(), WM_DISPATCHDATA, kTCPData, buf));
    // Changed after posting, so the delivered text shows the queue holds its own copy.
    buf.assign("overwritten");
    drain();
    ASSERT_EQ(r.got.size(), 1u);
    EXPECT_EQ(r.got[0].text, std::string("0202VQR     \0tail", 17));
}

TEST(WindowMessages, MessageToAClosedWindowIsDropped)
{
    WindowHandle gone;
    int handledAfterClose = 0;
    {
        Recorder r;
        gone = r.Handle();
        ASSERT_TRUE(PostMessage(gone, WM_DISPATCHDATA, kFileDone));
        // The hook is set before `r` closes, so a count above 0 would mean the queued message
        // reached a closed window.
        r.during = [&](const WindowMessage &) { ++handledAfterClose; };
    } // closes with one message still queued
    drain();
    EXPECT_EQ(handledAfterClose, 0);
    EXPECT_FALSE(IsWindow(gone));
    // Once the window is gone, a send returns 0 and a post returns false.
    EXPECT_EQ(SendMessage(gone, WM_DISPATCHDATA, kTCPData, std::string("x")), 0);
    EXPECT_FALSE(PostMessage(gone, WM_DISPATCHDATA, kTCPData));

    // A new window never inherits the old handle.
    Recorder next;
    EXPECT_NE(next.Handle(), gone);
    // Handle 0 names no window, so the post is refused.
    EXPECT_FALSE(PostMessage(0, WM_CHILDREQUEST, kLoginMenu));
}

TEST(WindowMessages, ReleasedHandleStopsDeliveryBeforeDestruction)
{
    Recorder r;
    const WindowHandle h = r.Handle();
    PostMessage(h, WM_DISPATCHDATA, kInitQuery);
    // The receiver is still alive, yet the message queued for its released handle is dropped, and
    // `Handle()` reads 0 from then on.
    r.releaseHandle();
    drain();
    EXPECT_TRUE(r.got.empty());
    EXPECT_EQ(r.Handle(), 0);
}

TEST(WindowMessages, ReceiverMayCloseAnotherWindowWhileHandling)
{
    auto *victim = new Recorder;
    Recorder r;
    PostMessage(r.Handle(), WM_DISPATCHDATA, 1);
    PostMessage(victim->Handle(), WM_DISPATCHDATA, 2);
    // The first handler deletes `victim` before its queued message is delivered; that message must
    // be dropped, which leaves `r`'s single message.
    r.during = [&](const WindowMessage &) {
        delete victim;
        victim = nullptr;
    };
    drain();
    EXPECT_EQ(r.got.size(), 1u);
    EXPECT_EQ(victim, nullptr);
}

TEST(WindowMessages, ReceiverFailureIsLoggedNotThrown)
{
    std::vector<std::pair<std::string, int>> lines;
    // `setLogSink` returns the previous sink, put back after the checks.
    auto prev = setLogSink([&](const std::string &t, int l) { lines.emplace_back(t, l); });
    Recorder r;
    r.during = [](const WindowMessage &) { throw std::runtime_error("bad record"); };
    EXPECT_EQ(SendMessage(r.Handle(), WM_DISPATCHDATA, kTCPData, std::string("x")), 0);
    PostMessage(r.Handle(), WM_DISPATCHDATA, kTCPData);
    EXPECT_NO_THROW(drain());
    setLogSink(prev);
    // One line for the failed send and one for the failed post.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].second, 1);
    EXPECT_NE(lines[0].first.find("bad record"), std::string::npos);
}

TEST(WindowMessages, WorkerThreadPostsArriveOnTheUiThreadInOrder)
{
    Recorder r;
    std::vector<Qt::HANDLE> threads;
    // Records the thread each message is handled on, compared with this thread below.
    r.during = [&](const WindowMessage &) { threads.push_back(QThread::currentThreadId()); };
    std::intptr_t sendResult = -1;
    std::thread worker([&] {
        for (int i = 0; i < 50; ++i)
            PostMessage(r.Handle(), WM_FIXRECEIVEDATA, i, std::to_string(i));
        sendResult = SendMessage(r.Handle(), WM_FIXRECEIVEDATA, 99);
    });
    worker.join();
    EXPECT_EQ(sendResult, 0); // sending across threads is refused
    drain();
    ASSERT_EQ(r.got.size(), 50u);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(r.got[i].wParam, i);
        EXPECT_EQ(r.got[i].text, std::to_string(i));
        EXPECT_EQ(threads[i], QThread::currentThreadId());
    }
}
