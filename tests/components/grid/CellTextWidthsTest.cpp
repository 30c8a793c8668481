#include "components/grid/CellTextWidths.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace korz;

namespace
{

// The last pixel column a text's glyphs visibly cover, drawn from x = 0.
int inkRight(const QFont &font, const QString &text)
{
    const QFontMetrics fm(font);
    const int pad = fm.height();
    QImage image(fm.horizontalAdvance(text) + 2 * pad, 3 * fm.height(),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(QPoint(pad, pad + fm.ascent()), text);
    }
    for (int x = image.width() - 1; x >= 0; --x)
        for (int y = 0; y < image.height(); ++y)
            if (qAlpha(image.pixel(x, y)) >= 64)
                return x - pad;
    return -1;
}

// A column sized by the width holds the text's ink, also where the system
// slants an upright font for italics (WenQuanYi has no italic of its own,
// nor DejaVu Sans where only its core faces are installed).
TEST(CellTextWidths, InkWidthHoldsAnItalicsInk)
{
    for (const char *family : {"DejaVu Sans", "WenQuanYi Micro Hei", "MS Sans Serif"})
        for (bool italic : {false, true}) {
            QFont font(QString::fromLatin1(family));
            font.setPixelSize(12);
            font.setBold(true);
            font.setItalic(italic);
            for (const QString &text : {QStringLiteral("2024/05/20/"), QStringLiteral("1234567")}) {
                const int width = CellTextWidths::InkWidth(font, text);
                EXPECT_GT(width, inkRight(font, text))
                    << family << " italic " << italic << " " << text.toStdString();
                EXPECT_GE(width, QFontMetrics(font).horizontalAdvance(text));
            }
        }
}

} // namespace
