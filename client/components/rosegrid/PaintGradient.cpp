/*
 * Paints a banded gradient: MulDiv scales the colour difference for each band, band turns that
 * into one band's colour, and PaintGradient lays whole bands from the top or left edge, then fills
 * the leftover strip.
 */
#include "components/rosegrid/PaintGradient.h"

#include <QPainter>

#include <algorithm>
#include <cstdint>

namespace korz
{

// The product is taken in 64 bits so a * b cannot overflow; the magnitude is rounded by adding
// half the divisor before dividing, and the sign is applied afterwards, e.g. MulDiv(1, 255, 2) =
// 128 and MulDiv(-1, 255, 2) = -128.
int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return 0;
    const std::int64_t p = std::int64_t(a) * b;
    const bool negative = (p < 0) != (c < 0);
    const std::int64_t ap = p < 0 ? -p : p;
    const std::int64_t ac = c < 0 ? -std::int64_t(c) : c;
    const std::int64_t q = (ap + ac / 2) / ac;
    return int(negative ? -q : q);
}

namespace
{

struct Rgb {
    int r, g, b;
};

Rgb toRgb(TColor c)
{
    const QColor q = ColorToQColor(c);
    return {q.red(), q.green(), q.blue()};
}

QColor band(const Rgb &base, const Rgb &diff, int i, int n)
{
    return QColor((base.r + MulDiv(i, diff.r, n)) & 0xFF, (base.g + MulDiv(i, diff.g, n)) & 0xFF,
                  (base.b + MulDiv(i, diff.b, n)) & 0xFF);
}

} // namespace

void PaintGradient(QPainter &Canvas, const TRect &Rect, TColor StartColor, TColor EndColor,
                   unsigned char Direction, unsigned char Colors)
{
    const TRect r = Rect;
    if (r.IsEmpty())
        return;
    const QRect whole(r.Left, r.Top, r.Width(), r.Height());
    if (Colors < 2) {
        Canvas.fillRect(whole, ColorToQColor(StartColor));
        return;
    }
    const Rgb start = toRgb(StartColor), end = toRgb(EndColor);
    // Reversed directions swap the two ends, so bands are always laid from the top or left edge.
    const bool reversed = Direction == 1 || Direction == 3;
    const Rgb base = reversed ? end : start;
    const Rgb other = reversed ? start : end;
    const Rgb diff{other.r - base.r, other.g - base.g, other.b - base.b};
    const bool vertical = Direction == 0 || Direction == 1;
    const int extent = vertical ? r.Height() : r.Width();
    // At least two bands and no more than there are pixels. E.g. a height of 10 with 4 colours
    // gives bands of 2 pixels, band i taking i/3 of the difference, plus a 2-pixel rest; with a
    // height of 1 the size is 0 and only the rest strip is painted.
    const int n = std::max(2, std::min<int>(Colors, extent));
    const int size = extent / n;
    if (size > 0) {
        for (int i = 0; i < n; ++i) {
            const QColor c = band(base, diff, i, n - 1);
            if (vertical)
                Canvas.fillRect(QRect(r.Left, r.Top + i * size, r.Width(), size), c);
            else
                Canvas.fillRect(QRect(r.Left + i * size, r.Top, size, r.Height()), c);
        }
    }
    const int rest = extent - size * n;
    if (rest > 0) {
        const QColor c = ColorToQColor(reversed ? StartColor : EndColor);
        if (vertical)
            Canvas.fillRect(QRect(r.Left, r.Bottom - rest, r.Width(), rest), c);
        else
            Canvas.fillRect(QRect(r.Right - rest, r.Top, rest, r.Height()), c);
    }
}

} // namespace korz
