#pragma once
// The symbol fonts that caption-bar buttons name ("Marlett", "Wingdings",
// "Wingdings 2") are not on Linux, so their glyphs are drawn as shapes here.
// Glyphs of ordinary fonts are drawn as text.
#include <QChar>
#include <QColor>
#include <QFont>
#include <QRectF>

class QPainter;

namespace korz
{

class CaptionSymbol
{
  public:
    enum class Shape {
        None,
        Minimize,
        Maximize,
        Restore,
        Close,
        Help,
        TriangleLeft,
        TriangleRight,
        TriangleUp,
        TriangleDown,
        SmallTriangleRight,
        ChevronDown,
        Check,
        Bullet,
        Circle,
        Square,
        Diamond,
        SmallDiamond,
    };

    static bool isSymbolFont(const QFont &font);
    // The shape for a glyph of a symbol font; None for an ordinary font.
    static Shape shapeFor(const QFont &font, QChar glyph);
    // Draws the glyph centred in rect, unclipped, in the given colour; a
    // light colour gets a dark edge around the glyph.
    static void draw(QPainter &painter, const QRectF &rect, const QFont &font, QChar glyph,
                     const QColor &color);
    static bool needsOutline(const QColor &color);
    static QColor outlineColour();

  private:
    static void drawShape(QPainter &painter, const QRectF &rect, Shape shape, const QColor &color);
};

} // namespace korz
