#include "platform/MessageBox.h"

#include "platform/Application.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>

namespace korz
{
namespace
{
MessageBoxHandler &handler()
{
    static MessageBoxHandler h;
    return h;
}

QMessageBox::Icon iconOf(MsgKind kind)
{
    switch (kind) {
    case MsgKind::Information:
        return QMessageBox::Information;
    case MsgKind::Warning:
        return QMessageBox::Warning;
    case MsgKind::Error:
        return QMessageBox::Critical;
    case MsgKind::Confirmation:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}
} // namespace

MsgButtons defaultButtons(MsgKind kind)
{
    return (kind == MsgKind::Information || kind == MsgKind::Error) ? MsgButtons(mbOK)
                                                                    : MsgButtons(mbYes | mbNo);
}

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
    std::swap(handler(), h);
    return h;
}

int MessageBox(MsgKind kind, const QString &text, MsgButtons buttons, const QString &caption)
{
    if (!buttons)
        buttons = mbOK;
    const MessageBoxRequest req{kind, text, caption.isEmpty() ? Application::Title() : caption,
                                buttons};
    if (handler())
        return handler()(req);
    // No screen to answer on: a box would wait for ever, so it is dismissed.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()) ||
        QGuiApplication::platformName() == QLatin1String("offscreen"))
        return dismissAnswer(buttons);

    QMessageBox box(iconOf(kind), req.caption, text);
    struct Map {
        MsgButton b;
        QMessageBox::StandardButton q;
        int result;
    };
    const Map order[] = {{mbYes, QMessageBox::Yes, mrYes},
                         {mbNo, QMessageBox::No, mrNo},
                         {mbOK, QMessageBox::Ok, mrOk},
                         {mbCancel, QMessageBox::Cancel, mrCancel}};
    for (const Map &m : order)
        if (buttons & m.b)
            box.addButton(m.q);
    box.exec();
    auto *clicked = box.clickedButton();
    for (const Map &m : order)
        if ((buttons & m.b) && clicked == box.button(m.q))
            return m.result;
    return dismissAnswer(buttons);
}

} // namespace korz
