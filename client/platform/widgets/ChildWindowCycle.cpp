#include "platform/widgets/ChildWindowCycle.h"

#include "platform/VirtualKeys.h"
#include "platform/widgets/Form.h"
#include "platform/widgets/WindowPopups.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace korz
{

ChildWindowCycle::ChildWindowCycle(QMdiArea *area) : QObject(area), area_(area)
{
    QCoreApplication::instance()->installEventFilter(this);
}

void ChildWindowCycle::watch(QMdiArea *area)
{
    if (area && !area->findChild<ChildWindowCycle *>(QString(), Qt::FindDirectChildrenOnly))
        new ChildWindowCycle(area);
}

bool ChildWindowCycle::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType() || !area_)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    const Qt::KeyboardModifiers mods = key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier |
                                                           Qt::AltModifier | Qt::MetaModifier);
    if (mods != Qt::ControlModifier && mods != (Qt::ControlModifier | Qt::ShiftModifier))
        return false;
    const VirtualKey vk = VirtualKeyOf(key->key());
    if (vk != VK_F6 && vk != VK_F4 && vk != VK_TAB)
        return false;
    if (vk == VK_F4 && mods != Qt::ControlModifier)
        return false;
    // Only keys typed at the main window, or at a popup of it.
    auto *receiver = static_cast<QWidget *>(watched);
    QWidget *control = WindowPopups::controlOf(receiver);
    QWidget *main = area_->window();
    if (!control || control->window() != main || !area_->isVisible())
        return false;
    // Ctrl+F4 and Ctrl+Tab are the child's and the area's own once they
    // reach it; a popup, which has the keyboard, never passes them on.
    if (vk != VK_F6 && !QApplication::activePopupWidget())
        return false;
    WindowPopups::closeAllOf(main);
    if (vk == VK_F6) {
        activateNext(area_, mods & Qt::ShiftModifier);
        return true;
    }
    if (vk == VK_F4) {
        if (QMdiSubWindow *sub = area_->activeSubWindow())
            sub->close(); // as its own Ctrl+F4
        return true;
    }
    // Ctrl+Tab and Ctrl+Shift+Tab go on from the control that opened the
    // popup.
    if (QWidget *now = QApplication::focusWidget(); now && now->window() == main) {
        QKeyEvent again(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(),
                        ushort(key->count()));
        QCoreApplication::sendEvent(now, &again);
    }
    return true;
}

void ChildWindowCycle::activateNext(QMdiArea *area, bool previous)
{
    // Round the children in the order they were opened.
    QMdiSubWindow *active = area->activeSubWindow();
    const QList<QMdiSubWindow *> all = area->subWindowList(QMdiArea::CreationOrder);
    const qsizetype n = all.size();
    const qsizetype at = all.indexOf(active);
    for (qsizetype step = 1; step <= n; ++step) {
        const qsizetype i =
            at < 0 ? (previous ? n - step : step - 1) : (at + (previous ? n - step : step)) % n;
        QMdiSubWindow *to = all.at(i);
        if (to != active && Form::usable(to)) {
            Form::activate(to);
            return;
        }
    }
}

} // namespace korz
