#include "platform/widgets/Form.h"

#include "platform/Application.h"
#include "platform/Big5Text.h"
#include "platform/Guarded.h"
#include "platform/ModalWait.h"
#include "platform/VirtualKeys.h"
#include "platform/WindowMessages.h"
#include "platform/widgets/ChildWindowCycle.h"
#include "platform/widgets/MdiChildFit.h"
#include "platform/widgets/WindowPopups.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <functional>

namespace korz
{
namespace
{
QPointer<QMdiArea> g_area;
QPointer<Form> g_mainForm;

// Watches a shown window until its frame is known (the window manager has
// framed it): each time it is exposed, moved or sized, asks check, which
// answers true once it is done.
class FrameWatch : public QObject
{
  public:
    FrameWatch(QWindow *window, std::function<bool()> check)
        : QObject(window), check_(std::move(check))
    {
        window->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type t = event->type();
        if ((t == QEvent::Expose || t == QEvent::Move || t == QEvent::Resize) && !done_ &&
            QGuiApplication::mouseButtons() == Qt::NoButton && check_()) {
            done_ = true;
            deleteLater();
        } else if (t == QEvent::Hide) {
            done_ = true;
            deleteLater();
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    std::function<bool()> check_;
    bool done_ = false;
};

// Ctrl with a key, named through the one key mapping.
QKeySequence ctrlKey(VirtualKey key)
{
    return QKeySequence(QKeyCombination(Qt::ControlModifier, Qt::Key(QtKeyOf(key))));
}

// Where a window of its own must go to lie on its screen: moved in where it
// sticks out; one larger than the screen to its top left.
QPoint onScreen(const QRect &frame, const QRect &screen)
{
    const int x =
        std::max(screen.left(), std::min(frame.x(), screen.x() + screen.width() - frame.width()));
    const int y =
        std::max(screen.top(), std::min(frame.y(), screen.y() + screen.height() - frame.height()));
    return QPoint(x, y);
}
} // namespace

Form::Form(Style style, QWidget *parent) : QWidget(parent), style_(style) {}

Form::~Form()
{
    releaseHandle();
    if (modalWait_)
        modalWait_->end();
    if (g_mainForm == this)
        g_mainForm = nullptr;
    // Freed directly rather than through its frame: the empty frame goes too.
    if (sub_ && sub_->widget() == this)
        ModalWait::freeLater(sub_);
}

void Form::setMdiArea(QMdiArea *area)
{
    g_area = area;
    if (!area)
        return;
    ChildWindowCycle::watch(area);
    WindowPopups::watch(area);
    static QMetaObject::Connection keys;
    if (!keys)
        keys = connect(qApp, &QApplication::focusChanged, qApp, [](QWidget *, QWidget *now) {
            // In an open list the keys are the control's that opened it.
            QWidget *control = WindowPopups::controlOf(now);
            if (auto *child = qobject_cast<Form *>(windowOf(control)); child && child->sub_)
                child->hadKeys_ = control;
        });
}

QMdiArea *Form::mdiArea()
{
    return g_area;
}
void Form::setMainForm(Form *form)
{
    g_mainForm = form;
}
Form *Form::mainForm()
{
    return g_mainForm;
}

QList<Form *> Form::mdiChildren()
{
    QList<Form *> out;
    if (!g_area)
        return out;
    for (QMdiSubWindow *s : g_area->subWindowList(QMdiArea::CreationOrder))
        if (auto *f = qobject_cast<Form *>(s->widget()); f && !f->releasing_)
            out.append(f);
    return out;
}

QWidget *Form::windowOf(QWidget *control)
{
    QWidget *w = control;
    while (w && !w->isWindow()) {
        const auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget());
        if (sub && sub->widget() == w)
            return w;
        w = w->parentWidget();
    }
    return w;
}

void Form::ensureFrame()
{
    if (style_ != Style::MDIChild || sub_ || !g_area)
        return;
    sub_ = g_area->addSubWindow(this);
    if (systemMenuOnly_)
        sub_->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                             Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // Freeing is the form's decision (close actions), not the frame's.
    sub_->setAttribute(Qt::WA_DeleteOnClose, false);
    // A child window closes with Ctrl+F4, as MDI windows do; the platform's
    // own Close key (Ctrl+W here) would fire before the window's keys.
    if (QMenu *menu = sub_->systemMenu())
        for (QAction *a : menu->actions())
            if (!a->shortcuts().isEmpty() &&
                a->shortcuts() == QKeySequence::keyBindings(QKeySequence::Close))
                a->setShortcut(ctrlKey(VK_F4));
    // A size given to the form before it had a frame is the window's outer
    // size, border and caption included; without it the frame would take
    // the layout's wish, which a list or text box keeps small. Never below
    // what the layout needs.
    if (testAttribute(Qt::WA_Resized))
        sub_->resize(size().expandedTo(sub_->minimumSizeHint()));
    // Whatever places or sizes it from now on, it stays inside the area.
    new MdiChildFit(sub_);
    // Minimised by any means (its close, its minimise button, the program),
    // the frame takes the focus and so makes itself active again: the keys
    // go on to a child still open, as in the platform's MDI. A child hidden
    // or disabled hands them on in event().
    //
    // Restored or activated (a click on its caption), the child gives the
    // keys back to the control that had them: the frame would keep them, or
    // nobody once another child had them meanwhile. Its contents are shown
    // and Qt has placed the focus only after the change, so this waits.
    connect(sub_, &QMdiSubWindow::windowStateChanged, this,
            [this](Qt::WindowStates was, Qt::WindowStates now) {
                if ((now & Qt::WindowMinimized) && !(was & Qt::WindowMinimized))
                    handOnTheKeys(false);
                else if ((was & Qt::WindowMinimized) && !(now & Qt::WindowMinimized))
                    keysBackLater();
            });
    connect(g_area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *w) {
        if (w && w == sub_)
            keysBackLater();
    });
    // A frame being destroyed deletes the form among its children; by then the
    // frame is no longer one to look into or free, and the guard only clears
    // once the frame's QObject part has gone.
    connect(sub_, &QObject::destroyed, this, [this] { sub_ = nullptr; });
}

QWidget *Form::frame() const
{
    if (sub_)
        return sub_.data();
    return const_cast<Form *>(this);
}

QSize Form::room() const
{
    constexpr QSize unlimited(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    QSize space;
    QSize chrome;
    if (style_ == Style::MDIChild && g_area) {
        // Not framed yet (before its first show): its room is not known.
        const QWidget *view = sub_ ? sub_->parentWidget() : nullptr;
        if (!view)
            return unlimited;
        space = view->size();
        const QMargins m = sub_->contentsMargins();
        chrome = QSize(m.left() + m.right(), m.top() + m.bottom());
    } else {
        const QScreen *s = screen();
        if (!s)
            return unlimited;
        space = s->availableGeometry().size();
        chrome = frameGeometry().size() - size();
    }
    return (space - chrome).expandedTo(QSize(0, 0));
}

void Form::fitFrameToContents()
{
    if (!layout())
        return;
    // New texts reach the outer layouts through posted layout requests.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QSize need = size().expandedTo(layout()->totalMinimumSize());
    if (need == size())
        return;
    QWidget *f = frame();
    f->resize(need + (f->size() - size()));
    if (f != this) {
        resize(need); // a frame not yet shown does not place its form
        // A grown child moves back into the area where it would leave it.
        if (const QWidget *area = f->parentWidget()) {
            const int x = std::max(0, std::min(f->x(), area->width() - f->width()));
            const int y = std::max(0, std::min(f->y(), area->height() - f->height()));
            f->move(x, y);
        }
    }
}

Form::State Form::WindowState() const
{
    const Qt::WindowStates s = frame()->windowState();
    if (s & Qt::WindowMinimized)
        return State::Minimized;
    if (s & Qt::WindowMaximized)
        return State::Maximized;
    return State::Normal;
}

void Form::setWindowState(State s)
{
    ensureFrame();
    QWidget *f = frame();
    const bool shown = !f->isHidden();
    switch (s) {
    case State::Normal:
        f->setWindowState(f->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
        break;
    case State::Minimized:
        f->setWindowState((f->windowState() & ~Qt::WindowMaximized) | Qt::WindowMinimized);
        break;
    case State::Maximized:
        f->setWindowState((f->windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
        break;
    }
    // Changing the state of a shown window keeps it shown.
    if (shown && f->isHidden())
        f->show();
}

bool Form::Visible() const
{
    // A minimised MDI child hides its contents but is still shown.
    return !frame()->isHidden();
}

void Form::Show()
{
    ensureFrame();
    if (!sub_)
        placeOverOwner();
    QWidget::show();
    if (sub_)
        sub_->show();
    else
        keepOnScreen();
    BringToFront();
}

void Form::placeOverOwner()
{
    // A window of its own that nobody placed (a sort or save dialog) would
    // go where the window manager finds room, often the screen's top-left
    // corner over the menu bar: it opens in the middle of its owner instead.
    if (testAttribute(Qt::WA_Moved) || this == g_mainForm ||
        (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)))
        return;
    // The window it belongs to: its parent's, else the one the dealer works
    // in, else the main window.
    const QWidget *owner = parentWidget() ? parentWidget()->window() : QApplication::activeWindow();
    if (!owner || owner == this || !owner->isVisible())
        owner = g_mainForm;
    if (!owner || owner == this || !owner->isVisible())
        return;
    QRect over = owner->frameGeometry();
    QPoint least = over.topLeft();
    // In the main window: over the child window in use, else over the client
    // area; never over the menu bar.
    if (g_area && g_area->window() == owner && g_area->isVisible()) {
        over = QRect(g_area->mapToGlobal(QPoint(0, 0)), g_area->size());
        least = over.topLeft();
        const QMdiSubWindow *sub = g_area->activeSubWindow();
        if (sub && sub->isVisible() && !sub->isMinimized())
            over = QRect(sub->mapToGlobal(QPoint(0, 0)), sub->size());
    }
    const QSize size = testAttribute(Qt::WA_Resized) ? this->size() : sizeHint();
    const QPoint to = over.center() - QPoint(size.width() / 2, size.height() / 2);
    move(std::max(least.x(), to.x()), std::max(least.y(), to.y()));
}

void Form::keepOnScreen()
{
    // A window of its own placed by its caller (a dialog next to the cell
    // clicked, near a screen edge) opens where it can be seen whole, its
    // title bar included.
    const QScreen *s = screen();
    if (!s || isMaximized() || isFullScreen() || isMinimized())
        return;
    const QRect frame = frameGeometry();
    const QPoint to = onScreen(frame, s->availableGeometry());
    if (to != frame.topLeft())
        move(to);
    // The window manager frames the window once it is shown: until then its
    // title bar is not counted, so the window is looked at again then.
    QWindow *w = windowHandle();
    if (frame != geometry() || !w || !isVisible() || framing_)
        return;
    framing_ = new FrameWatch(w, [this] {
        keepOnScreen();
        return frameGeometry() != geometry();
    });
}

void Form::Hide()
{
    frame()->hide();
}

void Form::BringToFront()
{
    if (sub_) {
        sub_->raise();
        if (g_area && !sub_->isHidden()) {
            g_area->setActiveSubWindow(sub_);
            takeFocus();
        }
    } else {
        raise();
        activateWindow();
    }
}

void Form::takeFocus()
{
    // As a window brought to the front on the desktop the program was made
    // for: its focused control, else its first, takes the keys, also when
    // the window opened by itself (an inquiry arriving). The frame alone
    // would take them and pass them nowhere.
    const QWidget *now = QApplication::focusWidget();
    if (now && isAncestorOf(now))
        return;
    const auto takesKeys = [this](const QWidget *w) {
        return w->isVisibleTo(this) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus);
    };
    // The control that had the keys, else (an editor ended meanwhile) the
    // nearest one around it that takes them, else the first.
    QWidget *to = focusWidget() ? focusWidget() : hadKeys_.data();
    while (to && to != this && !takesKeys(to))
        to = to->parentWidget();
    if (to == this)
        to = nullptr;
    if (!to) {
        for (QWidget *w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain())
            if (isAncestorOf(w) && takesKeys(w)) {
                to = w;
                break;
            }
    }
    if (to)
        to->setFocus(Qt::ActiveWindowFocusReason);
}

void Form::keysBackLater()
{
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (sub_ && g_area && g_area->activeSubWindow() == sub_ && !sub_->isMinimized() &&
                isVisible() && QApplication::activeWindow() == window())
                takeFocus();
        },
        Qt::QueuedConnection);
}

Form::CloseAction Form::defaultCloseAction() const
{
    return style_ == Style::MDIChild ? CloseAction::Minimize : CloseAction::Hide;
}

void Form::Close()
{
    if (releasing_)
        return;
    if (modalWait_) {
        setModalResult(mrCancel);
        return;
    }
    // Records go on while a question is open: a logout may close the form
    // meanwhile, and that close has done what this one would.
    const QPointer<Form> self(this);
    if (!FormCloseQuery() || closedForGood(self))
        return;
    CloseAction action = defaultCloseAction();
    FormClose(action);
    if (action == CloseAction::None || closedForGood(self))
        return;
    if (this == g_mainForm) {
        // Its owner frees it once the event loop has ended.
        Hide();
        Application::Terminate();
        return;
    }
    // Each way hands on the keys as the frame goes out of sight.
    switch (action) {
    case CloseAction::Hide:
        Hide();
        break;
    case CloseAction::Minimize:
        setWindowState(State::Minimized);
        break;
    case CloseAction::Free:
        release();
        break;
    case CloseAction::None:
        break;
    }
}

void Form::handOnTheKeys(bool toMinimised)
{
    // Left to the area, the next child by its own order may be a minimised
    // one (the message log) that shows an active caption and passes the
    // keys nowhere.
    QMdiArea *area = sub_ ? sub_->mdiArea() : nullptr;
    if (!area || area->activeSubWindow() != sub_)
        return;
    QMdiSubWindow *next = nullptr;
    const QList<QMdiSubWindow *> history = area->subWindowList(QMdiArea::ActivationHistoryOrder);
    for (auto it = history.crbegin(); it != history.crend(); ++it) {
        QMdiSubWindow *w = *it;
        if (w == sub_ || !usable(w))
            continue;
        if (!w->isMinimized()) {
            next = w;
            break;
        }
        if (!next && toMinimised)
            next = w;
    }
    if (next)
        activate(next);
}

bool Form::usable(const QMdiSubWindow *sub)
{
    const QWidget *form = sub->widget();
    if (!form)
        return !sub->isHidden() && sub->isEnabled();
    return !sub->isHidden() && (sub->isMinimized() || !form->isHidden()) && form->isEnabled();
}

void Form::activate(QMdiSubWindow *sub)
{
    if (QMdiArea *area = sub->mdiArea())
        area->setActiveSubWindow(sub);
    if (auto *f = qobject_cast<Form *>(sub->widget()); f && !sub->isMinimized())
        f->takeFocus();
}

bool Form::closedForGood(const QPointer<Form> &form)
{
    return !form || form->releasing_;
}

void Form::release()
{
    // Gone for messages at once; the object itself goes once the current event
    // is handled, as the class library's Release does (with a box open, once
    // the code that opened it is done).
    releasing_ = true;
    releaseHandle();
    frame()->hide();
    ModalWait::freeLater(frame());
}

void Form::setModalResult(int mr)
{
    modalResult_ = mr;
    if (!modalWait_ || mr == mrNone)
        return;
    // A logout may close the form while its question is open: that close
    // ended the loop, and this one does nothing more.
    const QPointer<Form> self(this);
    ModalWait *const wait = modalWait_;
    const auto closedMeanwhile = [&] { return closedForGood(self) || wait->ended(); };
    const bool mayClose = FormCloseQuery();
    if (closedMeanwhile())
        return;
    if (!mayClose) {
        modalResult_ = mrNone;
        return;
    }
    CloseAction action = CloseAction::Hide;
    FormClose(action);
    if (closedMeanwhile())
        return;
    if (action == CloseAction::None) {
        modalResult_ = mrNone;
        return;
    }
    // What the form opened (a file dialog) ends with it.
    ModalWait::endWaitsOf(this);
    wait->end();
}

int Form::ShowModal()
{
    if (modalWait_)
        return mrNone;
    const QPointer<Form> self(this);
    bool ownerClosed = false;
    {
        ModalWait wait(parentWidget());
        // Opened for a window closed for good: it never shows.
        if (wait.ownerClosed()) {
            modalResult_ = mrCancel;
            return modalResult_;
        }
        modalResult_ = mrNone;
        setWindowModality(Qt::ApplicationModal);
        placeOverOwner();
        QWidget::show();
        keepOnScreen();
        raise();
        modalWait_ = &wait;
        wait.run();
        ownerClosed = wait.ownerClosed();
        if (self)
            modalWait_ = nullptr;
    }
    if (!self)
        return mrCancel;
    if (ownerClosed)
        modalResult_ = mrCancel;
    hide();
    setWindowModality(Qt::NonModal);
    return modalResult_;
}

std::intptr_t Form::handleMessage(const WindowMessage &m)
{
    if (m.msg == WM_BRINGTOFRONT) {
        Show();
        if (WindowState() == State::Minimized)
            setWindowState(State::Normal);
        BringToFront();
    }
    return 0;
}

bool Form::event(QEvent *e)
{
    // A child that stops being seen or usable while active, whatever the
    // cause (a close that hides or frees it, Hide, hide, a disable), hands
    // the keys on: the hidden frame would keep them, and every key typed.
    if ((e->type() == QEvent::Hide || e->type() == QEvent::EnabledChange) && sub_ && !usable(sub_))
        handOnTheKeys(true);
    // A window of its own that grows (a panel shown) may reach past the
    // screen from where it was put: it moves back onto the screen. Not while
    // the dealer drags its border.
    if (e->type() == QEvent::Resize && !sub_ && isWindow() && isVisible() &&
        QGuiApplication::mouseButtons() == Qt::NoButton)
        keepOnScreen();
    return QWidget::event(e);
}

void Form::closeEvent(QCloseEvent *e)
{
    // The window's close button: the form's own close rules decide, and any
    // freeing happens through them.
    e->ignore();
    guarded(big5("關閉視窗的處理失敗"), [this] { Close(); });
}

void Form::keyPressEvent(QKeyEvent *e)
{
    const bool plain = !(e->modifiers() & (Qt::AltModifier | Qt::ControlModifier));
    QAbstractButton *target = nullptr;
    switch (VirtualKeyOf(e->key())) {
    case VK_RETURN:
        if (plain) {
            auto *focused = qobject_cast<QPushButton *>(focusWidget());
            target = focused && isAncestorOf(focused) ? focused : defaultButton_.data();
        }
        break;
    case VK_ESCAPE:
        if (plain)
            target = cancelButton_;
        break;
    default:
        break;
    }
    if (!target) {
        QWidget::keyPressEvent(e);
        return;
    }
    e->accept();
    if (target->isEnabled() && target->isVisible())
        target->click();
}

} // namespace korz
