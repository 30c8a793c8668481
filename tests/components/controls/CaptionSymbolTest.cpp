/*
 * Checks how CaptionSymbol maps a font family and glyph to a shape, and that drawing stays in the
 * given colour and near the given rectangle. The case table goes through shapeFor. The drawing
 * test paints with draw into a white image and bounds the black pixels.
 */
#include "components/controls/CaptionSymbol.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using korz::CaptionSymbol;
using Shape = CaptionSymbol::Shape;

TEST(CaptionSymbol, SymbolFontGlyphsAreShapes)
{
    struct Case {
        const char *family;
        char glyph;
        Shape shape;
    };
    // The lower-case Marlett entry shows that family matching ignores case, and a non-symbol
    // family gives None.
    const Case cases[] = {
        {"Marlett", 'v', Shape::ChevronDown},  {"marlett", 'r', Shape::Close},
        {"Marlett", '6', Shape::TriangleDown}, {"Marlett", '0', Shape::Minimize},
        {"Marlett", 'Q', Shape::Bullet}, // no drawing of its own: a neutral mark
        {"Wingdings 2", 'u', Shape::Diamond},  {"Wingdings", 'w', Shape::SmallDiamond},
        {"Wingdings", 'l', Shape::Circle},     {"DejaVu Sans", 'C', Shape::None},
    };
    for (const Case &c : cases)
        EXPECT_EQ(
            CaptionSymbol::shapeFor(QFont(QString::fromLatin1(c.family)), QLatin1Char(c.glyph)),
            c.shape)
            << c.family << " " << c.glyph;
}

TEST(CaptionSymbol, DrawsInTheGivenColourInsideTheRectangle)
{
    for (const char *family : {"Marlett", "DejaVu Sans"}) {
        QImage img(40, 40, QImage::Format_RGB32);
        img.fill(Qt::white);
        {
            QPainter p(&img);
            QFont f(QString::fromLatin1(family));
            f.setPixelSize(17);
            CaptionSymbol::draw(p, QRectF(12, 12, 16, 16), f, QLatin1Char('8'), Qt::black);
        }
        QRect box;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                if (img.pixelColor(x, y) == QColor(Qt::black))
                    box |= QRect(x, y, 1, 1);
        EXPECT_FALSE(box.isEmpty()) << family;
        // Pixel size 17 exceeds the 16-pixel rectangle, yet every black pixel must lie within 4
        // pixels of it on each side, for the symbol font and the plain one alike.
        EXPECT_TRUE(QRect(8, 8, 24, 24).contains(box)) << family;
    }
}
