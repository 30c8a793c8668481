/*
 * A timer-driven hint with four states. start records the text and position and arms the hint
 * pause. The first tick shows a tooltip-coloured label below the mouse and arms the hide pause.
 * The second tick hides the label and moves to Expired, which lasts until stop returns to Idle.
 * The label is created on first show and kept for reuse.
 */
#include "components/controls/WidgetHint.h"

#include <QCursor>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QTimer>

namespace korz
{

namespace
{

// Height of an arrow cursor below its hot spot when the cursor has no picture
// to measure.
constexpr int kDefaultCursorDrop = 20;

} // namespace

TWidgetHint::TWidgetHint(QObject *parent) : QObject(parent), fTimer(new QTimer(this))
{
    // The timer repeats, so each tick stops it explicitly.
    fTimer->setSingleShot(false);
    connect(fTimer, &QTimer::timeout, this, &TWidgetHint::timerTick);
}

TWidgetHint::~TWidgetHint()
{
    // The label is made without a parent, so the hint deletes it itself.
    delete fWindow;
}

void TWidgetHint::start(const QString &text, const QPoint &mousePos)
{
    fText = text;
    fMousePos = mousePos;
    fState = State::Waiting;
    // start does not hide a label already shown; the next tick shows it again with the new text.
    fTimer->start(kHintPause);
}

void TWidgetHint::stop()
{
    fTimer->stop();
    if (fWindow)
        fWindow->hide();
    fState = State::Idle;
}

void TWidgetHint::timerTick()
{
    if (fState == State::Waiting) {
        fTimer->stop();
        // With empty text the timer stops but the state stays Waiting, and nothing is shown.
        if (fText.isEmpty())
            return;
        if (!fWindow) {
            fWindow = new QLabel(nullptr, Qt::ToolTip);
            fWindow->setForegroundRole(QPalette::ToolTipText);
            fWindow->setBackgroundRole(QPalette::ToolTipBase);
            fWindow->setAutoFillBackground(true);
            fWindow->setAlignment(Qt::AlignCenter);
        }
        fWindow->setText(fText);
        fWindow->setTextFormat(Qt::PlainText);
        const QSize size = fWindow->fontMetrics().size(Qt::TextSingleLine, fText);
        // Worked example: an 80×14 text gives an 86×16 label.
        fWindow->resize(size.width() + 6, size.height() + 2);
        fWindow->move(fMousePos + QPoint(0, cursorDrop()));
        fWindow->show();
        fState = State::Shown;
        fTimer->start(kHintHidePause);
    } else if (fState == State::Shown) {
        // Hidden until the mouse has left the button; no second showing.
        fTimer->stop();
        // In Shown the label exists, since that state is set only after it is created.
        fWindow->hide();
        fState = State::Expired;
    } else {
        fTimer->stop();
    }
}

// The visible part of the current cursor below its hot spot.
int TWidgetHint::cursorDrop() const
{
    const QCursor cursor = QCursor(Qt::ArrowCursor);
    const QImage image = cursor.pixmap().toImage();
    if (image.isNull())
        return kDefaultCursorDrop;
    int last = -1;
    // Rows are scanned from the bottom up, stopping at the first row holding any non-transparent
    // pixel.
    for (int y = image.height() - 1; y >= 0 && last < 0; --y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0) {
                last = y;
                break;
            }
    // Worked example: last opaque row 18 with hot spot y 0 gives 19. A fully transparent picture
    // falls back to the default.
    return last < 0 ? kDefaultCursorDrop : last + 1 - cursor.hotSpot().y();
}

} // namespace korz
