#pragma once
// The client's one message-box function. Every box of the client goes through
// it, so tests answer all of them with ScriptedMessageBoxes and none blocks.
#include <QString>
#include <functional>

namespace korz
{

enum class MsgKind { Information, Warning, Error, Confirmation };

// Buttons, combinable.
enum MsgButton : unsigned {
    mbOK = 1u << 0,
    mbCancel = 1u << 1,
    mbYes = 1u << 2,
    mbNo = 1u << 3,
};
using MsgButtons = unsigned;

// Answers, the class library's modal results.
enum ModalResultValue : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
};

// Information and error: OK. Warning and confirmation: Yes and No.
MsgButtons defaultButtons(MsgKind kind);

// Shows a modal box and returns the button pressed (mrOk, mrCancel, mrYes,
// mrNo). Closing the box without a button gives Cancel when there is one, else
// No, else OK. The caption defaults to the application's title.
int MessageBox(MsgKind kind, const QString &text, MsgButtons buttons, const QString &caption = {});
inline int MessageBox(MsgKind kind, const QString &text)
{
    return MessageBox(kind, text, defaultButtons(kind));
}

// What a box would show; handed to an installed handler in place of the box.
struct MessageBoxRequest {
    MsgKind kind;
    QString text;
    QString caption;
    MsgButtons buttons;
};
using MessageBoxHandler = std::function<int(const MessageBoxRequest &)>;

// Installs a handler that answers every box instead of the screen; returns the
// previous one (empty: the screen's).
MessageBoxHandler setMessageBoxHandler(MessageBoxHandler handler);
// The screen's boxes (platform/widgets/ScreenMessageBoxes); without them every
// box is dismissed.
MessageBoxHandler setScreenMessageBoxHandler(MessageBoxHandler handler);

// The answer of a box that nobody presses: Cancel, else No, else OK.
int dismissAnswer(MsgButtons buttons);

} // namespace korz
