#include "platform/widgets/ScreenMessageBoxes.h"

#include "platform/MessageBox.h"
#include "platform/widgets/FocusReturn.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>

namespace korz
{
namespace
{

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
int showBox(const MessageBoxRequest &req)
{
    const MsgButtons buttons = req.buttons;
    // No screen to answer on: a box would wait for ever, so it is dismissed.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()) ||
        QGuiApplication::platformName() == QLatin1String("offscreen"))
        return dismissAnswer(buttons);

    QMessageBox box(iconOf(req.kind), req.caption, req.text);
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
    FocusReturn focusReturn;
    focusReturn.setModal(&box);
    box.exec();
    auto *clicked = box.clickedButton();
    for (const Map &m : order)
        if ((buttons & m.b) && clicked == box.button(m.q))
            return m.result;
    return dismissAnswer(buttons);
}

} // namespace

void installScreenMessageBoxes()
{
    setScreenMessageBoxHandler(showBox);
}

} // namespace korz
