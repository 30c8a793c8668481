#include "platform/widgets/FocusReturn.h"

#include "platform/widgets/WindowPopups.h"

#include <QApplication>

namespace korz
{

FocusReturn::FocusReturn() : focus_(WindowPopups::controlOf(QApplication::focusWidget()))
{
    // In an open list the keys are the control's that opened it, and the
    // window its window.
    QWidget *active = QApplication::activeWindow();
    window_ = focus_ && WindowPopups::kindOf(active) ? focus_->window() : active;
}

FocusReturn::~FocusReturn()
{
    const QWidget *now = QApplication::activeWindow();
    if (!window_ || !window_->isVisible() || (now && now != modal_ && now->isVisible()))
        return;
    window_->activateWindow();
    if (focus_ && focus_->isVisible() && focus_->window() == window_)
        focus_->setFocus(Qt::ActiveWindowFocusReason);
}

} // namespace korz
