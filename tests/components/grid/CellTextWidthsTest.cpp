#include "components/grid/CellTextWidths.h"
#include "CutTexts.h"

#include <QFont>
#include <QFontMetrics>
#include <gtest/gtest.h>

using namespace korz;

namespace
{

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
                EXPECT_GE(width, qRound(korztest::textInk(font, text).right()))
                    << family << " italic " << italic << " " << text.toStdString();
                EXPECT_GE(width, QFontMetrics(font).horizontalAdvance(text));
            }
        }
}

} // namespace
