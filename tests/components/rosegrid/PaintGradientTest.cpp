#include "components/rosegrid/PaintGradient.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace korz;

namespace
{

QImage paint(int w, TColor a, TColor b, unsigned char dir, unsigned char colors)
{
    QImage img(w + 4, 6, QImage::Format_RGB32);
    img.fill(Qt::magenta);
    QPainter p(&img);
    PaintGradient(p, TRect{2, 1, 2 + w, 5}, a, b, dir, colors);
    return img;
}

// Counts runs of equal colour along the middle line of the painted area.
int bands(const QImage &img, int w)
{
    int n = 1;
    for (int x = 3; x < 2 + w; ++x)
        if (img.pixel(x, 3) != img.pixel(x - 1, 3))
            ++n;
    return n;
}

TEST(PaintGradient, BandCountsAndEnds)
{
    const QImage ten = paint(10, clBlack, clWhite, 2, 255);
    EXPECT_EQ(bands(ten, 10), 10);
    EXPECT_EQ(QColor(ten.pixel(2, 3)), QColor(Qt::black));
    EXPECT_EQ(QColor(ten.pixel(11, 3)), QColor(Qt::white));
    EXPECT_EQ(QColor(ten.pixel(1, 3)), QColor(Qt::magenta)); // nothing outside
    EXPECT_EQ(QColor(ten.pixel(12, 3)), QColor(Qt::magenta));
    EXPECT_EQ(QColor(ten.pixel(5, 0)), QColor(Qt::magenta));

    // 100 pixels in 3 bands: 33 each, the last pixel in the end colour.
    const QImage hundred = paint(100, clBlack, clRed, 2, 3);
    EXPECT_EQ(QColor(hundred.pixel(2, 3)), QColor(0, 0, 0));
    EXPECT_EQ(QColor(hundred.pixel(2 + 33, 3)), QColor(128, 0, 0));
    EXPECT_EQ(QColor(hundred.pixel(2 + 66, 3)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(hundred.pixel(2 + 98, 3)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(hundred.pixel(2 + 99, 3)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(hundred.pixel(2 + 32, 3)), QColor(0, 0, 0));

    // Right to left starts from the end colour at the left.
    const QImage back = paint(10, clBlack, clWhite, 3, 255);
    EXPECT_EQ(QColor(back.pixel(2, 3)), QColor(Qt::white));
    EXPECT_EQ(QColor(back.pixel(11, 3)), QColor(Qt::black));

    // Fewer than two colours: plain start colour.
    const QImage plain = paint(20, clYellow, clWhite, 2, 1);
    EXPECT_EQ(bands(plain, 20), 1);
    EXPECT_EQ(QColor(plain.pixel(21, 3)), QColor(Qt::yellow));
}

TEST(PaintGradient, MulDivRoundsHalvesAwayFromZero)
{
    EXPECT_EQ(MulDiv(1, 255, 2), 128);
    EXPECT_EQ(MulDiv(1, -255, 2), -128);
    EXPECT_EQ(MulDiv(1, 1, 3), 0);
    EXPECT_EQ(MulDiv(5, 5, 0), 0);
}

} // namespace
