#include "platform/Big5Text.h"

#include <gtest/gtest.h>

using namespace korz;

TEST(Big5Text, RoundTripsChineseAndAscii)
{
    const QString text = QStringLiteral("登入未獲回應！ FRA 0201");
    std::string b = toBig5(text);
    // "登" is A56E in Big5; the full-width "！" is A149.
    EXPECT_EQ(b.substr(0, 2), std::string("\xB5\x6E", 2));
    EXPECT_NE(b.find(std::string("\xA1\x49", 2)), std::string::npos);
    EXPECT_EQ(big5Length(text), 7 * 2 + 9);
    EXPECT_EQ(fromBig5(b), text);
}

TEST(Big5Text, BadBytesDoNotLoseTheRest)
{
    // 0xFF is no Big5 byte; a lone lead byte at the end is truncated.
    std::string bytes = std::string("AB\xFF") + "CD" + std::string("\xA4\xA4") + "E\xA4";
    QString s = fromBig5(bytes);
    EXPECT_EQ(s, QStringLiteral("AB\uFFFDCD中E\uFFFD"));
}

TEST(Big5Text, UnmappableCharacterBecomesQuestionMark)
{
    EXPECT_EQ(toBig5(QStringLiteral("a\U0001F600b")), "a?b");
    EXPECT_EQ(big5("中"), std::string("\xA4\xA4", 2));
}

TEST(Big5Text, ByteHelpersSkipSecondBytes)
{
    // "功" is A5 5C: its second byte is a backslash; A4 61 ends in "a".
    const std::string gong = "\xA5\x5C", lowA = "\xA4\x61", upA = "\xA4\x41";
    EXPECT_EQ(big5UpperAscii("time out" + lowA + "x"), "TIME OUT" + lowA + "X");
    EXPECT_TRUE(big5EqualsNoCase("AppDir", "APPDIR"));
    EXPECT_FALSE(big5EqualsNoCase(lowA, upA));
    EXPECT_EQ(big5FindLastOf("a\\b" + gong, "\\"), 1u);
    EXPECT_EQ(big5FindLastOf(gong, "\\"), std::string::npos);
}
