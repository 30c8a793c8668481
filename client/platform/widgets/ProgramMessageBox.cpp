#include "platform/widgets/ProgramMessageBox.h"

#include <QApplication>
#include <QFontMetrics>
#include <QScreen>

#include <algorithm>

namespace korz
{

ProgramMessageBox::ProgramMessageBox(Icon icon, const QString &caption, const QString &text,
                                     QWidget *owner)
    : QMessageBox(icon, caption, text, QMessageBox::NoButton, owner)
{
}

int ProgramMessageBox::CaptionWidth(const QString &caption, const QFont &font)
{
    QFont title = font;
    title.setBold(true);
    if (title.pointSizeF() > 0)
        title.setPointSizeF(title.pointSizeF() * 1.25);
    else if (title.pixelSize() > 0)
        title.setPixelSize(title.pixelSize() * 5 / 4);
    const QFontMetrics fm(title);
    const int button = fm.height() + 8;
    return fm.horizontalAdvance(caption) + 4 * button;
}

bool ProgramMessageBox::event(QEvent *event)
{
    const bool done = QMessageBox::event(event);
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::LayoutRequest:
    case QEvent::Resize:
        widenForCaption();
        break;
    default:
        break;
    }
    return done;
}

void ProgramMessageBox::widenForCaption()
{
    int need = CaptionWidth(windowTitle(), QApplication::font());
    if (const QScreen *s = screen())
        need = std::min(need, s->availableGeometry().width());
    if (width() < need)
        setFixedSize(need, height());
}

} // namespace korz
