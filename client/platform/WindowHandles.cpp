/*
 * Maps integer handles to live MessageReceiver objects in one process-wide table guarded by a
 * mutex. Constructing a receiver registers it under the next handle, and releaseHandle or
 * destruction removes it. SendMessage delivers at once, and only on the application's thread.
 * PostMessage wraps the message in a custom QEvent posted to a single pump object on that thread.
 * The pump looks the handle up again when the event arrives, so a receiver gone in the meantime
 * gets nothing.
 */
#include "platform/WindowHandles.h"

#include "platform/Big5Text.h"
#include "platform/Guarded.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEvent>
#include <QObject>
#include <QThread>
#include <mutex>
#include <unordered_map>

namespace korz
{
namespace
{

// Worker threads post, so the table is locked; it is never held while a
// receiver runs.
struct HandleTable {
    std::mutex lock;
    std::unordered_map<WindowHandle, MessageReceiver *> live;
    // Handles only grow, so a released number is never handed to a later receiver.
    WindowHandle next = 0x1000; // never 0; small numbers look like codes in logs
};

HandleTable &table()
{
    static HandleTable t;
    return t;
}

MessageReceiver *lookup(WindowHandle h)
{
    std::lock_guard<std::mutex> g(table().lock);
    auto it = table().live.find(h);
    // The lock is dropped on return, so the receiver runs unlocked and may itself send, post or
    // release handles without deadlocking on the mutex.
    return it == table().live.end() ? nullptr : it->second;
}

bool onUiThread()
{
    auto *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

std::intptr_t deliver(WindowHandle h, const WindowMessage &m)
{
    MessageReceiver *r = lookup(h);
    // An unknown or released handle gives 0, the same result as a handler returning 0.
    if (!r)
        return 0;
    std::intptr_t result = 0;
    guarded(big5("視窗訊息 ") + std::to_string(m.msg) + big5(" 的處理失敗"),
            [&] { result = r->handleMessage(m); });
    return result;
}

class PostedMessage : public QEvent
{
  public:
    static QEvent::Type kind()
    {
        static const auto t = static_cast<QEvent::Type>(QEvent::registerEventType());
        return t;
    }
    PostedMessage(WindowHandle h, WindowMessage m)
        : QEvent(kind()), target(h), message(std::move(m))
    {
    }
    WindowHandle target;
    WindowMessage message;
};

// Lives on the user-interface thread; posted events keep their order.
class PostedMessagePump : public QObject
{
  public:
    bool event(QEvent *e) override
    {
        if (e->type() != PostedMessage::kind())
            return QObject::event(e);
        auto *pm = static_cast<PostedMessage *>(e);
        // The handle is resolved here, at delivery, not when posting, so a window closed after
        // posting is skipped.
        deliver(pm->target, pm->message);
        return true;
    }
};

PostedMessagePump *pump()
{
    // Built once, then moved to the application's thread, so its event() runs there whichever
    // thread posts first.
    static PostedMessagePump *p = [] {
        auto *o = new PostedMessagePump;
        if (auto *app = QCoreApplication::instance())
            o->moveToThread(app->thread());
        return o;
    }();
    return p;
}

bool post(WindowHandle h, WindowMessage m)
{
    if (!QCoreApplication::instance() || !lookup(h))
        return false;
    // Qt takes ownership of the posted event and deletes it after the pump handles it.
    QCoreApplication::postEvent(pump(), new PostedMessage(h, std::move(m)));
    return true;
}

std::intptr_t send(WindowHandle h, const WindowMessage &m)
{
    if (!onUiThread()) {
        // Only the user-interface thread logs, so this goes to stderr.
        qWarning("SendMessage from a worker thread refused, message %u", m.msg);
        return 0;
    }
    return deliver(h, m);
}

} // namespace

MessageReceiver::MessageReceiver()
{
    std::lock_guard<std::mutex> g(table().lock);
    handle_ = table().next++;
    table().live.emplace(handle_, this);
}

MessageReceiver::~MessageReceiver()
{
    releaseHandle();
}

void MessageReceiver::releaseHandle()
{
    // A zero handle means it is already released, so a second call, or the destructor after an
    // explicit release, does nothing.
    if (!handle_)
        return;
    std::lock_guard<std::mutex> g(table().lock);
    table().live.erase(handle_);
    handle_ = 0;
}

bool IsWindow(WindowHandle h)
{
    return h != 0 && lookup(h) != nullptr;
}

std::intptr_t SendMessage(WindowHandle h, unsigned msg, std::intptr_t wParam, std::intptr_t lParam)
{
    WindowMessage m;
    m.msg = msg;
    m.wParam = wParam;
    m.lParam = lParam;
    return send(h, m);
}

std::intptr_t SendMessage(WindowHandle h, unsigned msg, std::intptr_t wParam,
                          const std::string &text)
{
    WindowMessage m;
    m.msg = msg;
    m.wParam = wParam;
    m.hasText = true;
    m.text = text;
    return send(h, m);
}

bool PostMessage(WindowHandle h, unsigned msg, std::intptr_t wParam, std::intptr_t lParam)
{
    WindowMessage m;
    m.msg = msg;
    m.wParam = wParam;
    m.lParam = lParam;
    return post(h, std::move(m));
}

bool PostMessage(WindowHandle h, unsigned msg, std::intptr_t wParam, const std::string &text)
{
    WindowMessage m;
    m.msg = msg;
    m.wParam = wParam;
    m.hasText = true;
    m.text = text;
    return post(h, std::move(m));
}

} // namespace korz
