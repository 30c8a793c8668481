/*
 * Builds a message box that stays on top and is at least as wide as its caption needs, capped at
 * half the primary screen's width. That width is set on the button row, which spans the box. While
 * shown, the box filters the whole application's events. Whenever another non-modal top-level
 * window appears, it raises itself through a queued call, so that window does not cover it.
 */
#include "platform/widgets/ProgramMessageBox.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QLayout>
#include <QScreen>
#include <QShowEvent>

#include <algorithm>

namespace korz
{

ProgramMessageBox::ProgramMessageBox(Icon icon, const QString &caption, const QString &text,
                                     QWidget *owner)
    : QMessageBox(icon, caption, text, QMessageBox::NoButton, owner)
{
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // The box takes the width its layout needs whenever it lays itself out;
    // the row of buttons spans it, so the caption's width is asked there.
    auto *buttons = findChild<QDialogButtonBox *>();
    if (!buttons || !layout())
        return;
    const QMargins m = layout()->contentsMargins();
    // The layout's margins are subtracted because the button row sits inside the layout's
    // contents.
    int need = CaptionWidth(caption, QApplication::font()) - m.left() - m.right();
    if (const QScreen *s = QGuiApplication::primaryScreen())
        need = std::min(need, s->availableGeometry().width() / 2);
    buttons->setMinimumWidth(need);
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
    // Example: a title font 16 pixels high gives button 24, so the result is the caption's advance
    // plus 96.
    const int button = fm.height() + 8;
    return fm.horizontalAdvance(caption) + 4 * button;
}

void ProgramMessageBox::showEvent(QShowEvent *event)
{
    QMessageBox::showEvent(event);
    // The filter is installed at show and removed at hide, so the application-wide filter runs
    // only while the box is visible.
    qApp->installEventFilter(this);
}

void ProgramMessageBox::hideEvent(QHideEvent *event)
{
    qApp->removeEventFilter(this);
    QMessageBox::hideEvent(event);
}

bool ProgramMessageBox::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && watched != this && watched->isWidgetType()) {
        const auto *w = static_cast<QWidget *>(watched);
        const Qt::WindowType type = w->windowType();
        // A modal window (another box) opened over this one stays over it.
        if (w->isWindow() && (type == Qt::Window || type == Qt::Dialog) &&
            w->windowModality() == Qt::NonModal)
            QMetaObject::invokeMethod(this, &QWidget::raise, Qt::QueuedConnection);
    }
    return QMessageBox::eventFilter(watched, event);
}

} // namespace korz
