/*
 * Draws a single caption glyph: for the symbol fonts Marlett, Wingdings and Webdings it paints a
 * vector shape picked from glyph tables instead of the font's glyph, and for other fonts it draws
 * the character itself. shapeFor uses the Marlett table for Marlett and the Wingdings table for
 * every other symbol family, and a glyph missing from its table becomes a bullet, so a symbol font
 * always ends in drawShape. needsOutline decides, for text and filled shapes alike, whether a
 * light colour gets the dark edge from outlineColour. Every drawing path saves and restores the
 * painter.
 */
#include "components/controls/CaptionSymbol.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>

namespace korz
{

namespace
{

using Shape = CaptionSymbol::Shape;

// Pairs a Latin-1 character code with the shape drawn for it.
struct GlyphShape {
    char glyph;
    Shape shape;
};

// Marlett: the caption, scroll and menu glyphs of the system.
constexpr GlyphShape kMarlett[] = {
    {'0', Shape::Minimize},      {'1', Shape::Maximize},
    {'2', Shape::Restore},       {'r', Shape::Close},
    {'s', Shape::Help},          {'3', Shape::TriangleLeft},
    {'4', Shape::TriangleRight}, {'5', Shape::TriangleUp},
    {'6', Shape::TriangleDown},  {'8', Shape::SmallTriangleRight},
    {'a', Shape::Check},         {'h', Shape::Bullet},
    {'v', Shape::ChevronDown},
};

// Wingdings and Wingdings 2: the marks the desks put on their buttons.
constexpr GlyphShape kWingdings[] = {
    {'l', Shape::Circle},  {'n', Shape::Square},       {'u', Shape::Diamond},
    {'t', Shape::Diamond}, {'w', Shape::SmallDiamond}, {'y', Shape::Square},
};

// Linear scan; the first entry equal to the glyph wins, and several characters may share a shape.
template <size_t N> Shape lookup(const GlyphShape (&table)[N], QChar glyph)
{
    for (const GlyphShape &g : table)
        if (QChar(QLatin1Char(g.glyph)) == glyph)
            return g.shape;
    // A glyph we have no drawing for still shows a mark, not a stray letter.
    return Shape::Bullet;
}

QPolygonF triangle(const QRectF &r, Shape shape)
{
    const QPointF c = r.center();
    // h is half the width: in a 14 px square the left triangle's tip is 3.5 px left of the centre
    // and its 14 px tall base 3.5 px right of it.
    const qreal h = r.width() / 2;
    switch (shape) {
    case Shape::TriangleLeft:
        return QPolygonF(
            {{c.x() - h / 2, c.y()}, {c.x() + h / 2, c.y() - h}, {c.x() + h / 2, c.y() + h}});
    case Shape::TriangleRight:
    case Shape::SmallTriangleRight:
        return QPolygonF(
            {{c.x() + h / 2, c.y()}, {c.x() - h / 2, c.y() - h}, {c.x() - h / 2, c.y() + h}});
    case Shape::TriangleUp:
        return QPolygonF(
            {{c.x(), c.y() - h / 2}, {c.x() - h, c.y() + h / 2}, {c.x() + h, c.y() + h / 2}});
    // TriangleDown and any other shape get the downward triangle.
    default:
        return QPolygonF(
            {{c.x(), c.y() + h / 2}, {c.x() - h, c.y() - h / 2}, {c.x() + h, c.y() - h / 2}});
    }
}

} // namespace

bool CaptionSymbol::isSymbolFont(const QFont &font)
{
    // Trimmed and lower-cased, so " Marlett" matches, and the prefix test takes in every Wingdings
    // family.
    const QString family = font.family().trimmed().toLower();
    return family == QLatin1String("marlett") || family.startsWith(QLatin1String("wingdings")) ||
           family == QLatin1String("webdings");
}

CaptionSymbol::Shape CaptionSymbol::shapeFor(const QFont &font, QChar glyph)
{
    if (!isSymbolFont(font))
        return Shape::None;
    if (font.family().trimmed().compare(QLatin1String("marlett"), Qt::CaseInsensitive) == 0)
        return lookup(kMarlett, glyph);
    // Webdings, like the Wingdings families, is looked up in the Wingdings table.
    return lookup(kWingdings, glyph);
}

void CaptionSymbol::draw(QPainter &painter, const QRectF &rect, const QFont &font, QChar glyph,
                         const QColor &color)
{
    const Shape shape = shapeFor(font, glyph);
    if (shape != Shape::None) {
        drawShape(painter, rect, shape, color);
        return;
    }
    painter.save();
    // Only non-symbol fonts reach this point.
    if (!needsOutline(color)) {
        painter.setFont(font);
        painter.setPen(color);
        painter.drawText(rect, Qt::AlignCenter | Qt::TextDontClip | Qt::TextSingleLine,
                         QString(glyph));
    } else {
        // A light glyph (yellow, aqua) on the light button face gets a dark
        // edge, so it reads as well as a dark one.
        const QFontMetricsF fm(font);
        const QString text(glyph);
        // Centres by the text's advance and puts the baseline half of ascent minus descent below
        // the centre, so the glyph's ink is centred vertically.
        const QPointF at(rect.center().x() - fm.horizontalAdvance(text) / 2,
                         rect.center().y() + (fm.ascent() - fm.descent()) / 2);
        QPainterPath path;
        path.addText(at, font, text);
        painter.setRenderHint(QPainter::Antialiasing, true);
        // The 2 px stroke goes first and the fill over it, so only the stroke's outer pixel shows
        // as the edge.
        painter.strokePath(path,
                           QPen(outlineColour(), 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.fillPath(path, color);
    }
    painter.restore();
}

bool CaptionSymbol::needsOutline(const QColor &color)
{
    // Relative luminance: yellow and aqua lie far above the button face's
    // contrast, blue, navy and red well below.
    const qreal y = 0.2126 * color.redF() + 0.7152 * color.greenF() + 0.0722 * color.blueF();
    // Yellow gives 0.2126 + 0.7152 = 0.9278 and aqua 0.7874, both outlined; pure red gives 0.2126
    // and blue 0.0722, neither is. The channels are used as stored, without gamma.
    return y > 0.6;
}

QColor CaptionSymbol::outlineColour()
{
    return QColor(64, 64, 64);
}

void CaptionSymbol::drawShape(QPainter &painter, const QRectF &rect, Shape shape,
                              const QColor &color)
{
    // A square in the middle of the rectangle, a little inside it as a font's
    // glyph box would be.
    const qreal side = std::max<qreal>(1.0, std::min(rect.width(), rect.height()) * 0.7);
    const QRectF r(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    const qreal stroke = std::max<qreal>(1.0, side / 7);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // A light filled shape gets a dark edge, as a light letter does.
    const QPen edge = needsOutline(color) ? QPen(outlineColour(), 1.0) : QPen(Qt::NoPen);
    QPen pen(color, stroke, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    switch (shape) {
    case Shape::Minimize:
        // A bar 60% of the square wide and two strokes high along its bottom.
        painter.fillRect(QRectF(r.left(), r.bottom() - 2 * stroke, r.width() * 0.6, 2 * stroke),
                         color);
        break;
    case Shape::Maximize:
        // Inset by half the stroke so the outline stays inside r; the filled top band is the title
        // bar.
        painter.drawRect(r.adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2));
        painter.fillRect(QRectF(r.left(), r.top(), r.width(), 2 * stroke), color);
        break;
    case Shape::Restore: {
        // Two windows each 65% of the square, the back one up right and the front one down left;
        // the polyline draws only the back window's edges that the front one does not cover.
        const qreal s = r.width() * 0.65;
        const QRectF back(r.right() - s, r.top(), s, s);
        const QRectF front(r.left(), r.bottom() - s, s, s);
        painter.drawRect(front);
        painter.drawPolyline(QPolygonF({{back.left(), front.top()},
                                        back.topLeft(),
                                        back.topRight(),
                                        back.bottomRight(),
                                        {front.right(), back.bottom()}}));
        break;
    }
    case Shape::Close:
        painter.drawLine(r.topLeft(), r.bottomRight());
        painter.drawLine(r.topRight(), r.bottomLeft());
        break;
    case Shape::Help: {
        QFont f = painter.font();
        f.setBold(true);
        // Sized to the full rect height rather than the square, in the shape pen's colour.
        f.setPixelSize(std::max(1, int(rect.height())));
        painter.setFont(f);
        painter.drawText(rect, Qt::AlignCenter | Qt::TextDontClip, QStringLiteral("?"));
        break;
    }
    case Shape::TriangleLeft:
    case Shape::TriangleRight:
    case Shape::TriangleUp:
    case Shape::TriangleDown:
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawPolygon(triangle(r, shape));
        break;
    case Shape::SmallTriangleRight:
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        // Inset by a quarter of the side on each edge, so the triangle is half the plain one's
        // size.
        painter.drawPolygon(triangle(r.adjusted(side / 4, side / 4, -side / 4, -side / 4), shape));
        break;
    case Shape::ChevronDown: {
        // Chevron and check draw with a pen one and a half strokes wide.
        pen.setWidthF(stroke * 1.5);
        painter.setPen(pen);
        const qreal y = r.center().y();
        painter.drawPolyline(QPolygonF(
            {{r.left(), y - side / 4}, {r.center().x(), y + side / 4}, {r.right(), y - side / 4}}));
        break;
    }
    case Shape::Check:
        pen.setWidthF(stroke * 1.5);
        painter.setPen(pen);
        painter.drawPolyline(QPolygonF({{r.left(), r.center().y()},
                                        {r.left() + side / 3, r.bottom() - side / 6},
                                        {r.right(), r.top() + side / 6}}));
        break;
    case Shape::Bullet:
        painter.setPen(edge);
        painter.setBrush(color);
        // Radius side/5 makes a dot 40% of the square across.
        painter.drawEllipse(r.center(), side / 5, side / 5);
        break;
    case Shape::Circle:
        painter.setPen(edge);
        painter.setBrush(color);
        painter.drawEllipse(r);
        break;
    case Shape::Square:
        painter.setPen(edge);
        painter.setBrush(color);
        painter.drawRect(r.adjusted(side / 8, side / 8, -side / 8, -side / 8));
        break;
    case Shape::Diamond:
    case Shape::SmallDiamond: {
        // Half-diagonal side/2 reaches the square's edges; side/3 gives the smaller diamond.
        const qreal h = shape == Shape::Diamond ? side / 2 : side / 3;
        const QPointF c = r.center();
        painter.setPen(edge);
        painter.setBrush(color);
        painter.drawPolygon(QPolygonF(
            {{c.x(), c.y() - h}, {c.x() + h, c.y()}, {c.x(), c.y() + h}, {c.x() - h, c.y()}}));
        break;
    }
    case Shape::None:
        break;
    }
    painter.restore();
}

} // namespace korz
