/*
 * Routes every message box to a replaceable handler. An installed handler wins, else the screen's
 * handler, else the box is answered as if dismissed. Each handler lives in a function-local
 * static, and the setters swap the new one in and return the previous one so that a caller can
 * restore it.
 */
#include "platform/MessageBox.h"

#include "platform/Application.h"
#include "platform/ModalWait.h"

#include <utility>

namespace korz
{
namespace
{
MessageBoxHandler &handler()
{
    static MessageBoxHandler h;
    return h;
}

MessageBoxHandler &screenHandler()
{
    static MessageBoxHandler h;
    return h;
}

} // namespace

MsgButtons defaultButtons(MsgKind kind)
{
    return (kind == MsgKind::Information || kind == MsgKind::Error) ? MsgButtons(mbOK)
                                                                    : MsgButtons(mbYes | mbNo);
}

// Cancel outranks No, and No outranks OK: mbYes|mbNo gives mrNo, and mbOK|mbCancel gives mrCancel.
int dismissAnswer(MsgButtons buttons)
{
    if (buttons & mbCancel)
        return mrCancel;
    if (buttons & mbNo)
        return mrNo;
    return mrOk;
}

MessageBoxHandler setMessageBoxHandler(MessageBoxHandler h)
{
    // The old handler ends up in h; passing an empty function brings back the fallback.
    std::swap(handler(), h);
    return h;
}

MessageBoxHandler setScreenMessageBoxHandler(MessageBoxHandler h)
{
    std::swap(screenHandler(), h);
    return h;
}

int MessageBox(MsgKind kind, const QString &text, MsgButtons buttons, const QString &caption)
{
    // A box with no buttons would have nothing to press, so it gets OK.
    if (!buttons)
        buttons = mbOK;
    // Held for the whole call, so ModalWait::open() is true while a handler answers, and windows
    // freed meanwhile are only held.
    const ModalWait wait;
    const MessageBoxRequest req{kind, text, caption.isEmpty() ? Application::Title() : caption,
                                buttons};
    if (handler())
        return handler()(req);
    if (screenHandler())
        return screenHandler()(req);
    // No screen to answer on: a box would wait for ever, so it is dismissed.
    return dismissAnswer(buttons);
}

} // namespace korz
