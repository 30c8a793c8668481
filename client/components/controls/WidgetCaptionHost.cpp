/*
 * Keeps one host per MDI sub-window and filters that sub-window's events before it handles them.
 * On paint it lets the sub-window draw its title bar, then paints every live button over it. Left
 * presses go to the buttons in index order. Once a button has been recorded through setTracking,
 * that button gets every move and the release, until the release clears it. Buttons are held
 * through guards, so a deleted button drops out of live() without being removed. The caption
 * geometry the buttons are placed by comes from the sub-window's own style.
 */
#include "components/controls/WidgetCaptionHost.h"

#include "components/controls/Widget.h"
#include "components/controls/WidgetHint.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <algorithm>
#include <climits>

namespace korz
{

WidgetCaptionHost::WidgetCaptionHost(QMdiSubWindow *window) : QObject(window)
{
    // An installed filter sees each event before the sub-window does, which is what lets a button
    // consume a press on the title bar.
    window->installEventFilter(this);
    // Moves over the caption bar without a button held show the hints.
    window->setMouseTracking(true);
}

WidgetCaptionHost *WidgetCaptionHost::of(QMdiSubWindow *window)
{
    if (!window)
        return nullptr;
    // Only direct children are searched, so repeated calls for one window return the same host
    // instead of stacking a second filter.
    auto *host = window->findChild<WidgetCaptionHost *>(QString(), Qt::FindDirectChildrenOnly);
    return host ? host : new WidgetCaptionHost(window);
}

QMdiSubWindow *WidgetCaptionHost::window() const
{
    // Null while the sub-window is being destroyed: its events (and its
    // buttons' goodbyes) go on after it has stopped being a sub-window.
    return qobject_cast<QMdiSubWindow *>(parent());
}

// The sub-window lays its title bar out with its style: the caption buttons'
// places come from the same style, so the buttons sit beside them in any style.
CaptionMetrics WidgetCaptionHost::metrics() const
{
    QMdiSubWindow *w = window();
    CaptionMetrics m;
    if (!w)
        return m;
    m.windowWidth = w->width();
    // The top contents margin is taken as the title bar's height. Zero or less means there is no
    // bar to place buttons on.
    const int titleHeight = w->contentsMargins().top();
    // A minimised window's short title bar has room for its title alone.
    if (titleHeight <= 0 || (w->windowFlags() & Qt::FramelessWindowHint) || w->isMinimized())
        return m;

    QStyleOptionTitleBar opt;
    opt.initFrom(w);
    opt.subControls = QStyle::SC_All;
    opt.titleBarFlags = w->windowFlags();
    opt.titleBarState = int(w->windowState());
    opt.text = w->windowTitle();
    opt.icon = w->windowIcon();
    QStyle *style = w->style();
    // Worked example: width 400, title height 24 and a bordered style give opt.rect = (4, 4, 392,
    // 20).
    const int border = style->styleHint(QStyle::SH_TitleBar_NoBorder, &opt, w) ? 0 : 4;
    opt.rect = QRect(border, border, w->width() - 2 * border, titleHeight - border);

    int left = INT_MAX;
    QRect button;
    for (QStyle::SubControl sc : {QStyle::SC_TitleBarMinButton, QStyle::SC_TitleBarMaxButton,
                                  QStyle::SC_TitleBarCloseButton, QStyle::SC_TitleBarNormalButton,
                                  QStyle::SC_TitleBarShadeButton, QStyle::SC_TitleBarUnshadeButton,
                                  QStyle::SC_TitleBarContextHelpButton}) {
        const QRect r = style->subControlRect(QStyle::CC_TitleBar, &opt, sc, w);
        // Only the right-hand cluster counts. In a 400-wide window, a control centred at x 150 is
        // skipped.
        if (r.isEmpty() || r.center().x() < w->width() / 2)
            continue;
        if (r.left() < left)
            left = r.left();
        // The first right-side control found sets the size, but the close button replaces it when
        // present, so its size wins.
        if (button.isEmpty() || sc == QStyle::SC_TitleBarCloseButton)
            button = r;
    }
    if (button.isEmpty()) {
        // No caption buttons: the button goes to the right end of the title.
        const QRect label =
            style->subControlRect(QStyle::CC_TitleBar, &opt, QStyle::SC_TitleBarLabel, w);
        // Worked example: title 24 and rect height 20 give side = min(18, 14) = 14, at top 4 + (20
        // − 14) / 2 = 7. The side is never below 1.
        const int side = std::max(1, std::min(titleHeight - 6, opt.rect.height() - 6));
        button =
            QRect(label.right() + 1, opt.rect.top() + (opt.rect.height() - side) / 2, side, side);
        left = button.left();
    }
    m.hasCaption = true;
    // Worked example: width 400 and leftmost control at x 330 give an extent of 70.
    m.buttonsExtent = w->width() - left;
    m.frameTop = button.top() - 2;
    m.buttonWidth = button.width() + 2;
    m.buttonHeight = button.height() + 4;
    return m;
}

void WidgetCaptionHost::add(TWidget *widget)
{
    // A duplicate add is ignored but still repaints.
    if (!fWidgets.contains(QPointer<QObject>(widget)))
        fWidgets.append(widget);
    updateAll();
}

void WidgetCaptionHost::remove(TWidget *widget)
{
    fWidgets.removeAll(QPointer<QObject>(widget));
    // Clearing the tracker here keeps a later release from being routed to a button that has left.
    if (fTracking.data() == widget)
        fTracking = nullptr;
    updateAll();
}

QList<TWidget *> WidgetCaptionHost::live() const
{
    QList<TWidget *> list;
    for (const QPointer<QObject> &w : fWidgets)
        if (w)
            list.append(static_cast<TWidget *>(w.data()));
    // The stable sort keeps registration order among buttons with equal indexes.
    std::stable_sort(list.begin(), list.end(),
                     [](const TWidget *a, const TWidget *b) { return a->index() < b->index(); });
    return list;
}

void WidgetCaptionHost::setTracking(TWidget *widget)
{
    fTracking = widget;
}

TWidget *WidgetCaptionHost::tracking() const
{
    return static_cast<TWidget *>(fTracking.data());
}

void WidgetCaptionHost::updateAll()
{
    // Only the title strip is invalidated. The max guards against a negative margin.
    if (QMdiSubWindow *w = window())
        w->update(0, 0, w->width(), std::max(0, w->contentsMargins().top()));
}

void WidgetCaptionHost::repaint(TWidget *)
{
    // The argument is ignored: the whole strip is repainted.
    updateAll();
}

void WidgetCaptionHost::stopHints()
{
    for (TWidget *w : live())
        w->stopHint();
}

bool WidgetCaptionHost::eventFilter(QObject *watched, QEvent *event)
{
    QMdiSubWindow *window = this->window();
    // Events on other objects, or arriving after the parent has stopped being a sub-window, pass
    // through untouched.
    if (watched != parent() || !window)
        return false;
    switch (event->type()) {
    case QEvent::Paint: {
        const QList<TWidget *> widgets = live();
        if (widgets.isEmpty())
            return false;
        // The sub-window draws its title bar first; the buttons go on top.
        static_cast<QObject *>(window)->event(event);
        QPainter painter(window);
        painter.setClipRegion(static_cast<QPaintEvent *>(event)->region());
        for (TWidget *w : widgets)
            w->Paint(painter);
        return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() != Qt::LeftButton)
            return false;
        const QPoint pos = me->position().toPoint();
        for (TWidget *w : live()) {
            // The first button in index order that consumes the press wins. Because the sub-window
            // never sees that press, it is activated here.
            if (w->mouseDown(pos)) {
                if (QMdiArea *area = window->mdiArea())
                    area->setActiveSubWindow(window);
                return true;
            }
        }
        return false;
    }
    case QEvent::MouseMove: {
        auto *me = static_cast<QMouseEvent *>(event);
        const QPoint pos = me->position().toPoint();
        // While a button tracks, every move goes to it and is consumed, even outside its
        // rectangle.
        if (TWidget *w = tracking()) {
            w->mouseTrack(pos);
            return true;
        }
        // Hover is not consumed, so the sub-window still handles the move.
        for (TWidget *w : live())
            w->mouseHover(pos, me->globalPosition().toPoint());
        return false;
    }
    case QEvent::MouseButtonRelease: {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() != Qt::LeftButton || !fTracking)
            return false;
        TWidget *w = tracking();
        // The tracker is cleared before mouseUp, so the host routes nothing more to the button
        // whatever mouseUp does.
        fTracking = nullptr;
        w->mouseUp(me->position().toPoint());
        return true;
    }
    case QEvent::Leave:
    case QEvent::Hide:
    case QEvent::WindowDeactivate:
        // Hints are stopped, but the event still reaches the sub-window.
        stopHints();
        return false;
    case QEvent::Resize:
    case QEvent::WindowStateChange:
    case QEvent::WindowTitleChange:
    case QEvent::StyleChange:
    case QEvent::FontChange:
    case QEvent::ContentsRectChange:
        // The buttons keep their distance from the right edge.
        updateAll();
        return false;
    default:
        return false;
    }
}

} // namespace korz
