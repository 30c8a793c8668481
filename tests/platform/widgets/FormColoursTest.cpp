// A form's colour number holds red in its low byte, then green, then blue;
// a panel filled with it paints its own background in that colour.
#include "platform/widgets/FormColours.h"

#include <QWidget>
#include <gtest/gtest.h>

using namespace korz;

TEST(FormColours, RedIsTheLowByteAndThePanelPaintsIt)
{
    const struct {
        unsigned bgr;
        QColor colour;
    } cases[] = {
        {0x003E5F80, QColor(0x80, 0x5F, 0x3E)},
        {0x00ECECDB, QColor(0xDB, 0xEC, 0xEC)},
        {0x000000FF, QColor(255, 0, 0)},
        {0x00FF0000, QColor(0, 0, 255)},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(formColour(c.bgr), c.colour) << std::hex << c.bgr;
        QWidget panel;
        fillBackground(&panel, c.bgr);
        EXPECT_TRUE(panel.autoFillBackground());
        EXPECT_EQ(panel.palette().color(QPalette::Window), c.colour) << std::hex << c.bgr;
    }
}
