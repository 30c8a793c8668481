/*
 * Checks TColorButton's hover colours, pressed offset and disabled look by sending enter and leave
 * events and rendering the button into white images. The fixture sets its colours as integers,
 * which the expectations read with red in the low byte.
 */
#include "components/controls/ColorButton.h"

#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <gtest/gtest.h>

using korz::TColorButton;

namespace
{

// 6365990 is 0x612326 (red 0x26, green 0x23, blue 0x61), which is kBack; 4194432 is 0x400080,
// which is kHover.
const QColor kBack(0x26, 0x23, 0x61);
const QColor kHover(0x80, 0x00, 0x40);

QImage render(TColorButton &b)
{
    QImage img(b.size(), QImage::Format_RGB32);
    img.fill(Qt::white);
    b.render(&img);
    return img;
}

// The box around the pixels drawn in the text colour.
QRect textBox(const QImage &img, const QColor &fore)
{
    // Only exact matches count, so antialiased edges of the caption fall outside the box.
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (QColor(img.pixel(x, y)) == fore)
                box |= QRect(x, y, 1, 1);
    return box;
}

struct ColorButtonFixture : ::testing::Test {
    void SetUp() override
    {
        button.setText(QStringLiteral("MMM"));
        button.resize(80, 30);
        // The market boards' colours as their forms give them.
        button.setBackColor(6365990);
        button.setForeColor(korz::clYellow);
        button.setHoverColor(4194432);
    }
    TColorButton button;
};

} // namespace

TEST_F(ColorButtonFixture, LeavingRestoresTheColourSavedOnEntering)
{
    EXPECT_EQ(button.BackColor(), kBack);
    EXPECT_EQ(button.ForeColor(), QColor(Qt::yellow));
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&button, &enter);
    EXPECT_EQ(button.BackColor(), kHover);

    button.setBackColor(Qt::green); // the program changes it while hovering
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &leave);
    // Leave restores the colour saved at enter and discards the green set while hovering.
    EXPECT_EQ(button.BackColor(), kBack);

    // A second leave changes nothing.
    QApplication::sendEvent(&button, &leave);
    EXPECT_EQ(button.BackColor(), kBack);
}

TEST_F(ColorButtonFixture, PressingShiftsTheCaptionOnePixel)
{
    const QImage up = render(button);
    // Pixel (40, 4) lies near the top edge, on the fill.
    EXPECT_EQ(QColor(up.pixel(40, 4)), kBack);
    const QRect upBox = textBox(up, Qt::yellow);
    ASSERT_FALSE(upBox.isEmpty());

    button.setDown(true);
    const QRect downBox = textBox(render(button), Qt::yellow);
    // When pressed, the caption's box moves one pixel right and one pixel down.
    EXPECT_EQ(downBox, upBox.translated(1, 1));
}

TEST_F(ColorButtonFixture, DisabledFillsWithTheCurrentBackColourAndEmbossesTheCaption)
{
    button.setEnabled(false);
    button.setBackColor(Qt::darkGreen);
    const QImage img = render(button);
    EXPECT_EQ(QColor(img.pixel(40, 4)), QColor(Qt::darkGreen));
    EXPECT_TRUE(textBox(img, Qt::yellow).isEmpty());
    // No yellow remains, because the caption is drawn in the palette's Dark colour instead.
    EXPECT_FALSE(textBox(img, button.palette().color(QPalette::Dark)).isEmpty());
}
