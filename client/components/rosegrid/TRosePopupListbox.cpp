/*
 * A pop-up list window for the in-place editor: the constructor makes it a hidden, frameless tool
 * window that stays on top and never takes focus. Each mouse release is passed on to OnMouseUp.
 */
#include "components/rosegrid/TRosePopupListbox.h"
#include "platform/widgets/StayOnTop.h"

#include <QMouseEvent>

namespace korz
{

TRosePopupListbox::TRosePopupListbox(QWidget *owner) : QListWidget(owner)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    StayOnTop::keep(this);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::Box);
    setUniformItemSizes(true);
    hide();
}

void TRosePopupListbox::mouseReleaseEvent(QMouseEvent *event)
{
    // The list handles the release first, so its current row is already updated when OnMouseUp
    // runs.
    QListWidget::mouseReleaseEvent(event);
    if (OnMouseUp)
        OnMouseUp(event->button(), int(event->position().x()), int(event->position().y()));
}

} // namespace korz
