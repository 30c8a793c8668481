// The deal panels with their colours.
#include "core/main/DealInfoBar.h"
#include "core/main/DealInfoPanels.h"
#include "platform/Big5Text.h"
#include "platform/Clock.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace korz;

namespace
{

TEST(DealPanels, NewestFirstAndTheColourRule)
{
    // Index 3 is kept and read back; index 7 lies outside what the panels hold, so its setText is
    // dropped and Text(7) gives empty text. Clear empties slot 3 again.
    DealInfoPanels p;
    p.setText(3, "T001");
    p.setText(7, "ignored");
    EXPECT_EQ(p.Text(3), "T001");
    EXPECT_EQ(p.Text(7), "");
    p.Clear();
    EXPECT_EQ(p.Text(3), "");

    const struct {
        const char *utf8;
        QColor colour;
    } cases[] = {{"FRA 3M 買進 5億", QColor(255, 0, 0)},
                 {"IRS 賣出 1億", QColor(0, 128, 0)},
                 {"賣出後買進", QColor(255, 0, 0)},
                 {"成交", QColor(0, 0, 255)},
                 {"", QColor(0, 0, 255)}};
    // Any text naming a buy is red, even when a sell comes first as in the third case; a sell
    // alone is green; anything else, empty text included, is blue.
    for (const auto &c : cases)
        EXPECT_EQ(DealInfoPanels::TextColor(big5(c.utf8)), c.colour) << c.utf8;
}

TEST(DealPanels, BarDrawsEachDealPanelInItsColour)
{
    DealInfoBar bar;
    bar.resize(4 * 270, 24);
    bar.Panels().setText(0, big5("買進"));
    bar.Panels().setText(1, big5("賣出"));
    QImage img(bar.size(), QImage::Format_RGB32);
    img.fill(Qt::white);
    bar.render(&img);
    auto has = [&](int panel, QColor c) {
        const QRect r = bar.PanelRect(panel);
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                // Glyph edges are blended with the white ground: the hue counts.
                const QColor p = img.pixelColor(x, y);
                // Pure red has hue 0 and (0,128,0) hue 120; saturation above 100 skips white and
                // the pale, blended glyph edges.
                if (p != Qt::white && p.hue() == c.hue() && p.saturation() > 100)
                    return true;
            }
        return false;
    };
    EXPECT_TRUE(has(0, QColor(255, 0, 0)));
    EXPECT_TRUE(has(1, QColor(0, 128, 0)));
    EXPECT_FALSE(has(1, QColor(255, 0, 0)));
}

} // namespace
