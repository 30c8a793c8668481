#include "platform/widgets/FocusReturn.h"

#include <QApplication>

namespace korz
{

FocusReturn::FocusReturn()
    : window_(QApplication::activeWindow()), focus_(QApplication::focusWidget())
{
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
