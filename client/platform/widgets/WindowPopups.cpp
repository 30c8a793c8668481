#include "platform/widgets/WindowPopups.h"

#include "platform/widgets/Form.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

namespace korz
{
namespace
{

bool isComboList(const QWidget *w)
{
    return w->windowType() == Qt::Popup && qobject_cast<const QComboBox *>(w->parentWidget());
}
void closeComboList(QWidget *w)
{
    static_cast<QComboBox *>(w->parentWidget())->hidePopup();
}
bool isCalendar(const QWidget *w)
{
    return w->windowType() == Qt::Popup && w->findChild<QCalendarWidget *>();
}
bool isMenu(const QWidget *w)
{
    return qobject_cast<const QMenu *>(w);
}
// A list shown beside a grid's editor that leaves the keys in the editor.
bool isPickList(const QWidget *w)
{
    return w->windowType() == Qt::Tool && w->testAttribute(Qt::WA_ShowWithoutActivating);
}
bool isHint(const QWidget *w)
{
    return w->windowType() == Qt::ToolTip;
}
bool isOtherPopup(const QWidget *w)
{
    return w->windowType() == Qt::Popup;
}
void closeWindow(QWidget *w)
{
    w->close();
}
void hideWindow(QWidget *w)
{
    w->hide();
}

// The control a popup was opened from: its parent, through the popups it
// came from (a menu's sub-menu); null for a popup made without a parent.
QWidget *openerOf(const QWidget *popup)
{
    QWidget *w = popup->parentWidget();
    while (w && WindowPopups::kindOf(w->window()))
        w = w->window()->parentWidget();
    return w;
}

// Whether the window of the control has lost the keys: the control gone from
// sight or use, its window minimised or under a box or dialog, or, in a child
// window, that child no longer the main window's active one.
bool keysLeft(const QWidget *owner)
{
    if (!owner || !owner->isVisible() || !owner->isEnabled())
        return true;
    const QWidget *window = owner->window();
    if (window->isMinimized())
        return true;
    if (const QWidget *modal = QApplication::activeModalWidget(); modal && modal != window)
        return true;
    for (const QWidget *w = owner; w && !w->isWindow(); w = w->parentWidget()) {
        if (const auto *sub = qobject_cast<const QMdiSubWindow *>(w)) {
            const QMdiArea *area = sub->mdiArea();
            return sub->isMinimized() || (area && area->currentSubWindow() != sub);
        }
    }
    return false;
}

} // namespace

const std::vector<WindowPopups::Kind> &WindowPopups::kinds()
{
    static const std::vector<Kind> all = {
        {"combo box list", isComboList, closeComboList},
        {"date calendar", isCalendar, closeWindow},
        {"menu", isMenu, closeWindow},
        {"grid pick list", isPickList, hideWindow},
        {"hint", isHint, hideWindow},
        {"any other popup", isOtherPopup, closeWindow},
    };
    return all;
}

const WindowPopups::Kind *WindowPopups::kindOf(const QWidget *window)
{
    if (!window || !window->isWindow())
        return nullptr;
    for (const Kind &k : kinds())
        if (k.is(window))
            return &k;
    return nullptr;
}

WindowPopups::WindowPopups() : QObject(QCoreApplication::instance())
{
    QCoreApplication::instance()->installEventFilter(this);
}

WindowPopups *WindowPopups::instance()
{
    static QPointer<WindowPopups> one;
    if (!one)
        one = new WindowPopups;
    return one;
}

void WindowPopups::watch(QMdiArea *area)
{
    WindowPopups *self = instance();
    if (!area || self->areas_.contains(area))
        return;
    self->areas_.append(area);
    // Ctrl+F6, Ctrl+Shift+F6, Ctrl+Tab, a click, a child closed, hidden or
    // opened: whatever activates another child.
    connect(area, &QMdiArea::subWindowActivated, self, [self] { self->closeWhoseWindowLeft(); });
}

void WindowPopups::closeAllOf(const QWidget *window)
{
    instance()->closeWhere(
        [window](const Open &o) { return !o.owner || o.owner->window() == window; });
}

QWidget *WindowPopups::controlOf(QWidget *widget)
{
    QWidget *w = widget;
    while (w && kindOf(w->window())) {
        QWidget *popup = w->window();
        w = openerOf(popup);
        if (w)
            break;
        for (const Open &o : instance()->open_)
            if (o.popup == popup)
                return o.owner;
    }
    return w;
}

void WindowPopups::track(QWidget *popup)
{
    for (const Open &o : open_)
        if (o.popup == popup)
            return;
    QWidget *owner = openerOf(popup);
    if (!owner) {
        // Made without a parent: it belongs to the window the dealer works
        // in as it opens.
        owner = QApplication::activeWindow();
        for (const QPointer<QMdiArea> &area : areas_)
            if (area && owner == area->window() && area->currentSubWindow())
                owner = area->currentSubWindow();
    }
    open_.append(Open{popup, owner});
}

void WindowPopups::untrack(const QWidget *popup)
{
    open_.removeIf([popup](const Open &o) { return !o.popup || o.popup == popup; });
}

void WindowPopups::closeWhere(const std::function<bool(const Open &)> &closes)
{
    // Closing one hands the focus back, which may hide another (a grid's
    // pick list with its editor): all are looked at once, from here.
    if (closing_)
        return;
    closing_ = true;
    bool closed = false;
    const QList<Open> now = open_;
    for (const Open &o : now) {
        const QPointer<QWidget> popup = o.popup;
        if (!popup || !popup->isVisible() || !closes(o))
            continue;
        if (const Kind *kind = kindOf(popup))
            kind->close(popup);
        if (popup && popup->isVisible())
            popup->hide();
        closed = true;
    }
    closing_ = false;
    open_.removeIf([](const Open &o) { return !o.popup || !o.popup->isVisible(); });
    if (closed)
        keysOutOfSight();
}

void WindowPopups::keysOutOfSight()
{
    // Closed as its window went out of sight (a logout, a hide), a popup
    // keeps the keys it had, and every key typed would reach the window
    // gone: they go to the child in front, else nowhere.
    QWidget *focus = QApplication::focusWidget();
    if (!focus || focus->isVisible())
        return;
    for (const QPointer<QMdiArea> &area : areas_) {
        QMdiSubWindow *sub = area ? area->currentSubWindow() : nullptr;
        if (sub && area->window() == QApplication::activeWindow() && Form::usable(sub) &&
            !sub->isMinimized()) {
            Form::activate(sub);
            return;
        }
    }
    focus->clearFocus();
}

void WindowPopups::closeWhoseWindowLeft()
{
    closeWhere([](const Open &o) { return keysLeft(o.owner); });
}

bool WindowPopups::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::Show && type != QEvent::Hide && type != QEvent::EnabledChange &&
        type != QEvent::WindowStateChange)
        return false;
    if (!watched->isWidgetType())
        return false;
    auto *w = static_cast<QWidget *>(watched);
    const bool popup = w->isWindow() && kindOf(w);
    if (type == QEvent::Show) {
        if (popup) {
            track(w);
        } else if (w->isWindow() && !w->testAttribute(Qt::WA_ShowWithoutActivating) &&
                   !open_.isEmpty()) {
            // A box, a dialog or another window takes the keys.
            closeWhere([w](const Open &o) { return !o.owner || o.owner->window() != w; });
        }
        return false;
    }
    if (popup && type == QEvent::Hide) {
        untrack(w);
        if (!closing_)
            keysOutOfSight();
        return false;
    }
    // Hidden, disabled or minimised: a window, a child or a control.
    if (!open_.isEmpty())
        closeWhoseWindowLeft();
    return false;
}

} // namespace korz
