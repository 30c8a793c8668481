/*
 * A caption-bar button owned by a form. It is not a widget: the WidgetCaptionHost of the MDI
 * sub-window holding the form draws it, hit-tests it and passes it the mouse. Its position comes
 * from an index, fixed at construction from the number of earlier TWidget siblings, and from the
 * host's metrics and the gaps of lower-indexed siblings. A press sets tracking through the host,
 * moves update the pressed look, and a release on the button queues Click. An event filter on the
 * form re-attaches the button when the form's parent changes.
 */
#include "components/controls/Widget.h"

#include "components/controls/WidgetHint.h"
#include "platform/Guarded.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <stdexcept>

namespace korz
{

namespace
{

// The form itself may be the sub-window, or its direct parent may be; otherwise the result is
// null.
QMdiSubWindow *subWindowOf(QWidget *form)
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(form))
        return sub;
    return qobject_cast<QMdiSubWindow *>(form->parentWidget());
}

} // namespace

QObject *TWidget::checkedOwner(QObject *owner)
{
    auto *form = qobject_cast<QWidget *>(owner);
    // This runs in the constructor's initializer list, so a wrong owner throws before the QObject
    // is built.
    if (!form || !(form->isWindow() || subWindowOf(form)))
        throw std::invalid_argument("A Widget must be owned by a form");
    return owner;
}

TWidget::TWidget(QObject *owner)
    : QObject(checkedOwner(owner)), fForm(static_cast<QWidget *>(owner)),
      fFont(QStringLiteral("Marlett"))
{
    // The index is the number of TWidget children the owner already has, so the first button gets
    // 0.
    for (QObject *child : owner->children())
        if (child != this && qobject_cast<TWidget *>(child))
            ++fIndex;
    fFontColor = QApplication::palette(fForm).color(QPalette::WindowText);
    fHintWindow = new TWidgetHint(this);
    // The form may be put into (or moved to another) MDI sub-window later.
    fForm->installEventFilter(this);
    attachHost();
}

TWidget::~TWidget()
{
    if (fHost)
        fHost->remove(this);
}

QMdiSubWindow *TWidget::captionWindow() const
{
    return fHost ? fHost->window() : nullptr;
}

void TWidget::attachHost()
{
    WidgetCaptionHost *host = WidgetCaptionHost::of(subWindowOf(fForm));
    // A different host makes the pressed, tracking and hint states stale, so they are reset before
    // switching.
    if (host == fHost)
        return;
    if (fHost)
        fHost->remove(this);
    fPressed = false;
    fTracking = false;
    stopHint();
    fHost = host;
    if (fHost)
        fHost->add(this);
}

bool TWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == fForm) {
        if (event->type() == QEvent::ParentChange)
            attachHost();
        else if (event->type() == QEvent::Enter)
            stopHint(); // the mouse went from the caption bar into the form
    }
    // Returning false lets the form still receive every event.
    return false;
}

QRect TWidget::Bounds(const CaptionMetrics &m, int index, int gapsBefore, int gap)
{
    if (!m.hasCaption)
        return QRect();
    // Buttons are counted leftwards from the right edge. With buttonsExtent 60, buttonWidth 18,
    // index 1 and no gaps, x = 78 and distance = 92, so the button starts 92 pixels from the right
    // edge and is 16 wide. Each index step is 16 pixels.
    const int x = m.buttonsExtent + (m.buttonWidth - 2) * index + 2 + gapsBefore;
    const int distance = x + m.buttonWidth + gap - 4;
    return QRect(m.windowWidth - distance, m.frameTop + 2, m.buttonWidth - 2, m.buttonHeight - 4);
}

// Computed from the sub-window as it is now, so the button follows the right
// edge through every resize, style or state change.
QRect TWidget::ButtonRect() const
{
    if (!fHost)
        return QRect();
    int gaps = 0;
    // Only siblings with a lower index push this button further left.
    for (QObject *child : parent()->children()) {
        auto *w = qobject_cast<TWidget *>(child);
        if (w && w != this && w->fIndex < fIndex)
            gaps += w->fGap;
    }
    return Bounds(fHost->metrics(), fIndex, gaps, fGap);
}

void TWidget::UpdateBounds()
{
    repaint();
}

void TWidget::repaint()
{
    if (fHost)
        fHost->repaint(this);
}

void TWidget::setDown(bool value)
{
    fDown = value;
    repaint();
}

void TWidget::setEnabled(bool value)
{
    if (value == fEnabled)
        return;
    fEnabled = value;
    UpdateBounds();
}

void TWidget::setFont(const QFont &font)
{
    fFont = font;
    UpdateBounds();
}

void TWidget::setFontColor(const QColor &color)
{
    fFontColor = color;
    repaint();
}

void TWidget::setGap(int value)
{
    fGap = value;
    // A gap moves every button to its left, so the host repaints all of them.
    if (fHost)
        fHost->updateAll();
}

void TWidget::setGlyph(QChar glyph)
{
    fGlyph = glyph;
    UpdateBounds();
}

// A picture without transparency leaves out the colour of its bottom-left
// pixel, as the class library's bitmaps do.
void TWidget::setImage(const QPixmap &image)
{
    fImage = image;
    if (!fImage.isNull() && !fImage.hasAlphaChannel()) {
        const QImage img = fImage.toImage();
        // The bottom-left pixel's colour becomes the transparent colour.
        const QColor transparent = img.pixelColor(0, img.height() - 1);
        fImage.setMask(fImage.createMaskFromColor(transparent, Qt::MaskInColor));
    }
    repaint();
}

void TWidget::setOffsetLeft(int value)
{
    fOffsetLeft = value;
    UpdateBounds();
}

void TWidget::setOffsetTop(int value)
{
    fOffsetTop = value;
    UpdateBounds();
}

void TWidget::setVisible(bool value)
{
    if (value == fVisible)
        return;
    fVisible = value;
    if (!fVisible)
        stopHint();
    UpdateBounds();
}

void TWidget::Click()
{
    if (!fEnabled)
        return;
    if (fPopupMenu) {
        QMdiSubWindow *w = captionWindow();
        const QRect r = ButtonRect();
        const QPoint at =
            w ? w->mapToGlobal(QPoint(r.left(), r.top() + r.height())) : QCursor::pos();
        fPopupMenu->popup(at);
    } else if (OnClick) {
        OnClick(this);
    }
}

void TWidget::Paint(QPainter &painter)
{
    QMdiSubWindow *w = captionWindow();
    const QRect r = ButtonRect();
    if (!fVisible || !w || r.isEmpty())
        return;
    // A disabled button never shows as pressed.
    if (!fEnabled)
        fPressed = false;
    // The button looks pushed while the mouse holds it or while the program has set it down.
    const bool pushed = fPressed || fDown;

    painter.save();
    QStyleOptionButton opt;
    opt.initFrom(w);
    opt.rect = r;
    opt.state = QStyle::State_None;
    if (fEnabled)
        opt.state |= QStyle::State_Enabled;
    opt.state |= pushed ? QStyle::State_Sunken : QStyle::State_Raised;
    w->style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &opt, &painter, w);

    QRect content = r.adjusted(2, 2, -2, -2);
    if (pushed)
        content.translate(1, 1);
    content.translate(fOffsetLeft, fOffsetTop);
    if (fImage.isNull()) {
        QFont font = fFont;
        // The glyph's pixel size follows the content height plus one, and is at least 1.
        font.setPixelSize(std::max(1, content.height() + 1));
        const QColor color =
            fEnabled ? fFontColor : opt.palette.color(QPalette::Disabled, QPalette::ButtonText);
        // Clipping is off so a glyph larger than the content rectangle is drawn whole.
        painter.setClipping(false);
        CaptionSymbol::draw(painter, content, font, fGlyph, color);
    } else {
        painter.drawPixmap(content, fImage);
    }
    painter.restore();
}

bool TWidget::hitTest(const QPoint &pos) const
{
    return fVisible && ButtonRect().contains(pos);
}

bool TWidget::mouseDown(const QPoint &pos)
{
    if (!hitTest(pos))
        return false;
    // A disabled button still takes the press, so the window does not move.
    if (fEnabled) {
        fPressed = true;
        fTracking = true;
        fHost->setTracking(this);
        repaint();
    }
    return true;
}

void TWidget::mouseTrack(const QPoint &pos)
{
    stopHint();
    const bool on = hitTest(pos);
    // While tracking, the pressed look follows whether the mouse is on the button, so sliding off
    // raises it.
    if (on != fPressed) {
        fPressed = on;
        repaint();
    }
}

// The click runs after the mouse handling has returned: its handler may close
// the form or free this button.
void TWidget::mouseUp(const QPoint &pos)
{
    fPressed = false;
    // A click needs the press to have started here and the release to land on the button.
    if (fTracking && hitTest(pos)) {
        QMetaObject::invokeMethod(
            this, [this] { guarded("TWidget.Click", [this] { Click(); }); }, Qt::QueuedConnection);
    }
    fTracking = false;
    repaint();
}

void TWidget::mouseHover(const QPoint &pos, const QPoint &globalPos)
{
    if (hitTest(pos)) {
        // The hint starts only from idle, so moving within the button does not restart it.
        if (fHintWindow->idle() && fShowHint && fVisible && fEnabled)
            fHintWindow->start(fHint, globalPos);
    } else {
        stopHint();
    }
}

void TWidget::stopHint()
{
    if (fHintWindow && !fHintWindow->idle())
        fHintWindow->stop();
}

} // namespace korz
