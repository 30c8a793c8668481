/*
 * A frameless tool-tip window that is shown without taking activation: ActivateHint stores the
 * text, sizes and places the window and shows it, and paintEvent draws that stored text over the
 * gradient.
 */
#include "desks/common/TMyHintWindow.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>

namespace korz
{

TMyHintWindow::TMyHintWindow(const QColor &right, const QColor &left, QWidget *parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint), right_(right), left_(left)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
}

void TMyHintWindow::ActivateHint(const QPoint &topLeft, const QString &text)
{
    text_ = text;
    // Text wraps within 200 pixels; a 150 by 30 box makes a 158 by 36 window.
    const QRect r = fontMetrics().boundingRect(QRect(0, 0, 200, 200), Qt::TextWordWrap, text);
    resize(r.width() + 8, r.height() + 6);
    move(topLeft);
    show();
    update();
}

void TMyHintWindow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QLinearGradient g(rect().topRight(), rect().topLeft());
    g.setColorAt(0, right_);
    g.setColorAt(1, left_);
    p.fillRect(rect(), g);
    p.setPen(QColor(255, 255, 0));
    p.drawText(rect().adjusted(2, 2, 0, 0), Qt::TextWordWrap, text_);
}

} // namespace korz
