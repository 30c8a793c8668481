#include "platform/widgets/ActiveChildReturn.h"

#include "platform/widgets/Form.h"
#include "platform/widgets/WindowPopups.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace korz
{
namespace
{

bool takesKeys(const QWidget *w)
{
    return w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus);
}

} // namespace

ActiveChildReturn::ActiveChildReturn()
{
    QMdiArea *area = Form::mdiArea();
    child_ = area ? area->activeSubWindow() : nullptr;
    // In an open list the keys are the control's that opened it.
    QWidget *focus = WindowPopups::controlOf(QApplication::focusWidget());
    if (child_ && focus && child_->isAncestorOf(focus))
        focus_ = focus;
}

void ActiveChildReturn::giveBack() const
{
    QMdiArea *area = child_ ? child_->mdiArea() : nullptr;
    if (!area || child_->isHidden())
        return;
    area->setActiveSubWindow(child_);
    // The control that had the keys, else (an editor ended meanwhile) the
    // nearest one around it that takes them, else the window's first.
    QWidget *to = focus_;
    while (to && to != child_ && !takesKeys(to))
        to = to->parentWidget();
    if (!to || to == child_) {
        to = nullptr;
        for (QWidget *w = child_->nextInFocusChain(); w && w != child_; w = w->nextInFocusChain())
            if (child_->isAncestorOf(w) && takesKeys(w)) {
                to = w;
                break;
            }
    }
    if (to)
        to->setFocus(Qt::ActiveWindowFocusReason);
}

} // namespace korz
