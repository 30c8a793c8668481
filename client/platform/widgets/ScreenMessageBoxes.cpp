#include "platform/widgets/ScreenMessageBoxes.h"

#include "platform/MessageBox.h"
#include "platform/widgets/FocusReturn.h"
#include "platform/widgets/ModalLoops.h"
#include "platform/widgets/ProgramMessageBox.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>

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
struct Map {
    MsgButton b;
    QMessageBox::StandardButton q;
    int result;
};
const Map kOrder[] = {{mbYes, QMessageBox::Yes, mrYes},
                      {mbNo, QMessageBox::No, mrNo},
                      {mbOK, QMessageBox::Ok, mrOk},
                      {mbCancel, QMessageBox::Cancel, mrCancel}};

// Closes the box as dismissed once its owner is hidden for good: a window
// closed while the box is open is hidden at once and freed only after the
// box has returned (platform/ModalWait).
class OwnerGone : public QObject
{
  public:
    explicit OwnerGone(QMessageBox *box) : QObject(box), box_(box)
    {
        if (QWidget *owner = box->parentWidget())
            owner->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Hide && static_cast<QWidget *>(watched)->isHidden())
            box_->reject();
        return QObject::eventFilter(watched, event);
    }

  private:
    QMessageBox *box_;
};

int showBox(const MessageBoxRequest &req)
{
    const MsgButtons buttons = req.buttons;
    // No screen to answer on: a box would wait for ever, so it is dismissed.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()) ||
        QGuiApplication::platformName() == QLatin1String("offscreen"))
        return dismissAnswer(buttons);

    // The owner may go while the box is open (a logout closes the windows):
    // the box goes with it and counts as dismissed.
    const QPointer<QMessageBox> box = makeMessageBox(req).release();
    new OwnerGone(box);
    FocusReturn focusReturn;
    focusReturn.setModal(box);
    execDialog(*box, nullptr);
    if (!box)
        return dismissAnswer(buttons);
    int result = dismissAnswer(buttons);
    auto *clicked = box->clickedButton();
    for (const Map &m : kOrder)
        if ((buttons & m.b) && clicked == box->button(m.q))
            result = m.result;
    delete box.data();
    return result;
}

} // namespace

void installScreenMessageBoxes()
{
    setScreenMessageBoxHandler(showBox);
}

QWidget *messageBoxOwner()
{
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

std::unique_ptr<QMessageBox> makeMessageBox(const MessageBoxRequest &req)
{
    std::unique_ptr<QMessageBox> box = std::make_unique<ProgramMessageBox>(
        iconOf(req.kind), req.caption, req.text, messageBoxOwner());
    for (const Map &m : kOrder)
        if (req.buttons & m.b)
            box->addButton(m.q);
    return box;
}

} // namespace korz
