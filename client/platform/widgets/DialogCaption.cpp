/*
 * Draws and drives the caption bar of a frameless dialog. The constructor strips the dialog's
 * caption-button hints, adds an optional painted close button, puts the bar first in the dialog's
 * box layout and filters the dialog's events. That filter turns title changes into a new size and
 * repaint, turns activation changes into a repaint in active or inactive colours, and wraps the
 * dialog's own painting with a border. A left press asks the window system to move the window;
 * only when it refuses do dragging_ and dragFrom_ carry a move through the later mouse events.
 */
#include "platform/widgets/DialogCaption.h"

#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QFontMetrics>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QStyle>
#include <QToolButton>
#include <QWindow>
#include <algorithm>

namespace korz
{

namespace
{
// Gap between the bar's sides (or the close button) and the caption text.
constexpr int kTextInset = 6;
} // namespace

DialogCaption::DialogCaption(QWidget *dialog, bool closeButton) : QWidget(dialog), dialog_(dialog)
{
    setObjectName(QStringLiteral("DialogCaption"));
    // The button hints go: the frame they ask for is the one left out.
    dialog->setWindowFlags(
        (dialog->windowFlags() & ~(Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint |
                                   Qt::WindowContextHelpButtonHint)) |
        Qt::FramelessWindowHint);
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
    if (closeButton) {
        close_ = new QToolButton(this);
        close_->setObjectName(QStringLiteral("DialogCaptionClose"));
        // A cross in the caption's text colour: the style's own close icon
        // is faint on the bar's colour.
        QPixmap cross(32, 32);
        // Transparent, so only the two strokes show over the bar's colour.
        cross.fill(Qt::transparent);
        {
            QPainter p(&cross);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(palette().color(QPalette::Active, QPalette::HighlightedText), 5,
                          Qt::SolidLine, Qt::RoundCap));
            // Corners at 8 and 24 leave room inside the 32-pixel square for the 5-pixel round
            // caps.
            p.drawLine(8, 8, 24, 24);
            p.drawLine(24, 8, 8, 24);
        }
        close_->setIcon(QIcon(cross));
        close_->setAutoRaise(true);
        // Clicking the button leaves keyboard focus where it was in the dialog.
        close_->setFocusPolicy(Qt::NoFocus);
        connect(close_, &QToolButton::clicked, dialog, &QWidget::close);
    }
    if (auto *box = qobject_cast<QBoxLayout *>(dialog->layout())) {
        box->insertWidget(0, this);
        // The bar reaches the border; the dialog's contents keep their margins.
        QMargins m = box->contentsMargins();
        box->setContentsMargins(kBorder, kBorder, kBorder, m.bottom());
        // Item 0 is the bar itself. The first nested layout below it takes the old top margin,
        // later ones keep only their side margins, and plain widgets are left as they are.
        for (int i = 1; i < box->count(); ++i)
            if (QLayout *inner = box->itemAt(i)->layout())
                inner->setContentsMargins(m.left(), i == 1 ? m.top() : 0, m.right(), 0);
    }
    dialog->installEventFilter(this);
}

QString DialogCaption::text() const
{
    return dialog_->windowTitle();
}

QSize DialogCaption::sizeHint() const
{
    const int button = style()->pixelMetric(QStyle::PM_TitleBarButtonSize, nullptr, this);
    // For example, a 16-pixel font gives 22 and a 16-pixel button gives 20, so the bar is 22 high.
    const int height = std::max(fontMetrics().height() + 6, button + 4);
    int width = fontMetrics().horizontalAdvance(text()) + 2 * kTextInset;
    // Room for the square close button, which is as wide as the bar is high.
    if (close_)
        width += height;
    return QSize(width, height);
}

QSize DialogCaption::minimumSizeHint() const
{
    return sizeHint();
}

void DialogCaption::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const bool active = dialog_->isActiveWindow();
    const QPalette &pal = palette();
    const QColor back = active ? pal.color(QPalette::Active, QPalette::Highlight)
                               : pal.color(QPalette::Inactive, QPalette::Mid);
    const QColor fore = active ? pal.color(QPalette::Active, QPalette::HighlightedText)
                               : pal.color(QPalette::Inactive, QPalette::WindowText);
    p.fillRect(rect(), back);
    p.setPen(fore);
    QRect r = rect().adjusted(kTextInset, 0, -kTextInset, 0);
    if (close_)
        r.setRight(close_->geometry().left() - kTextInset);
    p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, text());
}

void DialogCaption::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (close_) {
        const int side = height() - 4;
        // For example, at height 22 the button is 18 square, 2 pixels in from the top, bottom and
        // right edges.
        close_->setGeometry(width() - side - 2, 2, side, side);
    }
}

void DialogCaption::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    dialog_->activateWindow();
    // The window manager moves the window where it can; otherwise the bar does.
    QWindow *w = dialog_->windowHandle();
    if (w && w->startSystemMove())
        return;
    dragging_ = true;
    // Pointer offset from the dialog's top-left in global coordinates, so the grabbed point stays
    // under the pointer while moving.
    dragFrom_ = event->globalPosition().toPoint() - dialog_->pos();
}

void DialogCaption::mouseMoveEvent(QMouseEvent *event)
{
    if (!dragging_)
        return QWidget::mouseMoveEvent(event);
    dialog_->move(event->globalPosition().toPoint() - dragFrom_);
}

void DialogCaption::mouseReleaseEvent(QMouseEvent *event)
{
    dragging_ = false;
    QWidget::mouseReleaseEvent(event);
}

bool DialogCaption::eventFilter(QObject *watched, QEvent *event)
{
    // Only the dialog's events are looked at, and false lets them carry on.
    if (watched != dialog_)
        return false;
    switch (event->type()) {
    case QEvent::WindowTitleChange:
        updateGeometry();
        update();
        break;
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
        update();
        break;
    case QEvent::Paint: {
        // The dialog paints itself, then its border goes round it.
        static_cast<QObject *>(dialog_)->event(event);
        QPainter p(dialog_);
        p.setPen(dialog_->palette().color(QPalette::Dark));
        // The -1 keeps the one-pixel right and bottom lines inside the dialog, on the kBorder
        // margin.
        p.drawRect(dialog_->rect().adjusted(0, 0, -1, -1));
        // Returning true stops the dialog from painting a second time over the border.
        return true;
    }
    default:
        break;
    }
    return false;
}

} // namespace korz
