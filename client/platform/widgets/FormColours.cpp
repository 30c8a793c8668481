/*
 * Turns colour numbers from form descriptions into QColor values and fills widget backgrounds with
 * them.
 */
#include "platform/widgets/FormColours.h"

#include <QPalette>
#include <QWidget>

namespace korz
{

QColor formColour(unsigned bgr)
{
    // Example: 0x0000FF gives red 255, and 0xFF0000 gives blue 255.
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

void fillBackground(QWidget *w, unsigned bgr)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, formColour(bgr));
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

} // namespace korz
