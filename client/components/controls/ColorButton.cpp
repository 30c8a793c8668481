/*
 * Paints a push button in its own background, text and hover colours instead of the style's look.
 * Each setter stores a colour and repaints only when it differs from the stored one. On entering,
 * the background is saved and swapped for the hover colour. On leaving, the saved colour comes
 * back. fHovering makes a second enter or leave without its partner do nothing. paintEvent narrows
 * a single rectangle step by step: an outer line for a default or focused button, then a sunken or
 * raised frame, then the fill and the text.
 */
#include "components/controls/ColorButton.h"

#include <QEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <qdrawutil.h>

namespace korz
{

TColorButton::TColorButton(QWidget *parent) : TColorButton(QString(), parent) {}

TColorButton::TColorButton(const QString &caption, QWidget *parent)
    : QPushButton(caption, parent), fBackColor(palette().color(QPalette::Button)),
      fForeColor(palette().color(QPalette::ButtonText)),
      fHoverColor(palette().color(QPalette::Button))
{
    // Makes the widget repaint when the mouse enters or leaves it.
    setAttribute(Qt::WA_Hover);
}

void TColorButton::setBackColor(const QColor &color)
{
    if (color == fBackColor)
        return;
    fBackColor = color;
    update();
}

void TColorButton::setForeColor(const QColor &color)
{
    if (color == fForeColor)
        return;
    fForeColor = color;
    update();
}

void TColorButton::setHoverColor(const QColor &color)
{
    if (color == fHoverColor)
        return;
    fHoverColor = color;
    update();
}

// Leaving gives back the colour saved on entering, even when the program set
// another one meanwhile.
void TColorButton::enterEvent(QEnterEvent *event)
{
    QPushButton::enterEvent(event);
    if (fHovering)
        return;
    fHovering = true;
    fSavedColor = fBackColor;
    setBackColor(fHoverColor);
}

void TColorButton::leaveEvent(QEvent *event)
{
    QPushButton::leaveEvent(event);
    if (!fHovering)
        return;
    fHovering = false;
    setBackColor(fSavedColor);
}

void TColorButton::changeEvent(QEvent *event)
{
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::FontChange)
        update();
}

void TColorButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QPalette &pal = palette();
    const QRect item = rect();
    QRect r = item;
    const bool pressed = isDown();
    const bool disabled = !isEnabled();
    const bool focused = hasFocus();
    const bool isDefaultButton = isDefault();

    // A default or focused button gets a one-pixel line in the window-text colour, and everything
    // inside it is inset by one pixel on each side.
    if (isDefaultButton || focused) {
        p.setPen(pal.color(QPalette::WindowText));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.adjusted(0, 0, -1, -1));
        r.adjust(1, 1, -1, -1);
    }
    // A pressed button gets a flat dark frame, and its content is shifted one pixel down and right
    // so it looks pushed in. Otherwise the raised Windows frame takes two pixels on each side.
    if (pressed) {
        p.setPen(pal.color(QPalette::Dark));
        p.setBrush(pal.color(QPalette::Button));
        p.drawRect(r.adjusted(0, 0, -1, -1));
        r.adjust(1, 1, -1, -1);
        r.translate(1, 1);
    } else {
        qDrawWinButton(&p, r, pal, false, nullptr);
        r.adjust(2, 2, -2, -2);
    }
    // The background colour covers only what the frames left, so the frames keep their palette
    // colours.
    p.fillRect(r, fBackColor);

    p.setFont(font());
    const int flags = Qt::TextSingleLine | Qt::TextShowMnemonic;
    if (disabled) {
        // Embossed, placed from the button's corner as the system draws it.
        const QSize size = p.fontMetrics().size(flags, text());
        const QPoint at((r.width() - size.width()) / 2, (r.height() - size.height()) / 2);
        const QRect textRect(at, size);
        // The light copy, one pixel down and right, drawn under the dark copy, gives the engraved
        // look of disabled text.
        p.setPen(pal.color(QPalette::Light));
        p.drawText(textRect.translated(1, 1), flags, text());
        p.setPen(pal.color(QPalette::Dark));
        p.drawText(textRect, flags, text());
    } else {
        p.setPen(fForeColor);
        p.drawText(r, flags | Qt::AlignCenter, text());
    }

    // The focus rectangle needs both default and focused. It is inset four pixels from the whole
    // button, not from the narrowed rectangle.
    if (isDefaultButton && focused) {
        QStyleOptionFocusRect opt;
        opt.initFrom(this);
        opt.rect = item.adjusted(4, 4, -4, -4);
        opt.backgroundColor = fBackColor;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &opt, &p, this);
    }
}

} // namespace korz
