/*
 * A label child that stays hidden until ShowText sizes it to its text and places it centred, 12
 * pixels above its parent's bottom edge; Clear hides and empties it.
 */
#include "core/windows/WaitNote.h"

namespace korz
{

WaitNote::WaitNote(QWidget *over) : QLabel(over)
{
    setObjectName(QStringLiteral("WaitNote"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setMargin(6);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::ToolTipBase);
    setForegroundRole(QPalette::ToolTipText);
    hide();
}

void WaitNote::ShowText(const QString &text)
{
    setText(text);
    adjustSize();
    if (QWidget *area = parentWidget())
        move((area->width() - width()) / 2, area->height() - height() - 12);
    raise();
    show();
}

void WaitNote::Clear()
{
    hide();
    clear();
}

} // namespace korz
