#include "components/controls/EditNumModel.h"

#include <gtest/gtest.h>

using korz::EditNumModel;

namespace
{

// "12.5|0" is a text with the caret after the 5; "1[23]4" selects "23".
void load(EditNumModel &m, const QString &marked)
{
    QString text = marked;
    int caret = text.indexOf(QLatin1Char('|'));
    if (caret >= 0) {
        text.remove(caret, 1);
        m.setText(text);
        m.setCaret(caret);
        return;
    }
    const int open = text.indexOf(QLatin1Char('['));
    const int close = text.indexOf(QLatin1Char(']'));
    text.remove(close, 1);
    text.remove(open, 1);
    m.setText(text);
    m.setSelection(open, close - open - 1);
}

QString marked(const EditNumModel &m)
{
    QString text = m.text();
    text.insert(m.caret(), QLatin1Char('|'));
    return text;
}

struct KeyCase {
    int decimals;
    int maxLength;
    const char16_t *before;
    const char16_t *keys;
    const char16_t *after;
};

} // namespace

TEST(EditNumModel, KeyTable)
{
    const KeyCase cases[] = {
        // Digits typed right after the decimal point go into the integer part.
        {2, 16, u"0.|00", u"1", u"1.|00"},
        {2, 16, u"0.|00", u"12", u"12.|00"},
        {2, 16, u"0.|00", u"123", u"123.|00"},
        // Inside the decimals a digit overwrites; at the very end nothing more goes in.
        {2, 16, u"12.0|0", u"5", u"12.05|"},
        {2, 16, u"12.0|0", u"56", u"12.05|"},
        {2, 16, u"12.57|", u"\b", u"12.5|0"},
        {2, 16, u"12.5|7", u"\b", u"12.|07"},
        // "," or "." jumps to the decimals; the next digit joins the integer part.
        {2, 16, u"12.50|", u".", u"12.|50"},
        {2, 16, u"12.50|", u",3", u"123.|50"},
        {0, 16, u"1,23|4", u"5", u"12,35|4"},
        {0, 16, u"99|9", u"9", u"9,99|9"},
        // Backspace at a thousands separator leaves the number as it was.
        {0, 16, u"1,|234", u"\b", u"1,|234"},
        {0, 16, u"|12", u"\b", u"|12"},
        // MaxLength 5 with no decimals is lowered to 4.
        {0, 5, u"123|", u"4", u"1,234|"},
        {0, 5, u"1,234|", u"5", u"1,234|"},
        // Other characters only reformat.
        {0, 16, u"1,234|", u"a-", u"1,234|"},
        {2, 16, u"|", u"x", u"0.00|"},
        // Full-width digits and signs of a Chinese input method.
        {0, 16, u"12|", u"\uFF13", u"123|"},
        {2, 16, u"1.00|", u"\uFF0E\uFF17", u"17.|00"},
        // A selection goes only for keys that edit, and where it is.
        {2, 16, u"2[2]3.45", u"7", u"27|3.45"},
        {2, 16, u"1[2]3.45", u"\b", u"1|3.45"},
        {2, 16, u"1[2]3.45", u".", u"123.|45"},
        {2, 16, u"1[2]3.45", u"a", u"12|3.45"},
        // A digit over the whole text starts a new number.
        {1, 5, u"[0.0]", u"5", u"5.|0"},
        {2, 16, u"[12.50]", u"7", u"7.|00"},
    };
    for (const KeyCase &c : cases) {
        const QString before = QString::fromUtf16(c.before);
        SCOPED_TRACE(before.toStdString() + " + " + QString::fromUtf16(c.keys).toStdString());
        EditNumModel m;
        m.setMaxLength(c.maxLength);
        m.setDecimals(c.decimals);
        load(m, before);
        m.typeText(QString::fromUtf16(c.keys));
        EXPECT_EQ(marked(m).toStdString(), QString::fromUtf16(c.after).toStdString());
    }
}

TEST(EditNumModel, LocaleSeparators)
{
    EditNumModel m(QLatin1Char('.'), QLatin1Char(','));
    m.setDecimals(2);
    load(m, QStringLiteral("1.234,57|"));
    m.keyPress(QLatin1Char('\b'));
    EXPECT_EQ(marked(m), QStringLiteral("1.234,5|0"));
    // Both "," and "." keys jump to the decimals whatever the locale.
    m.keyPress(QLatin1Char('.'));
    m.keyPress(QLatin1Char('9'));
    EXPECT_EQ(marked(m), QStringLiteral("12.349,|50"));
    EXPECT_DOUBLE_EQ(m.TextAsFloat(), 12349.5);
}

TEST(EditNumModel, DeleteEmptiesAndEnteringPutsTheCaretBeforeTheDecimals)
{
    EditNumModel m;
    m.setDecimals(2);
    load(m, QStringLiteral("1,2[34].56"));
    m.keyDelete();
    EXPECT_EQ(marked(m), QStringLiteral("|"));

    load(m, QStringLiteral("|1,234.56"));
    m.enter();
    EXPECT_EQ(marked(m), QStringLiteral("1,234.|56"));
}

TEST(EditNumModel, DecimalsAndMaxLengthRules)
{
    struct Case {
        int setMax;
        int setDecimals;
        int decimals;
        int maxLength;
        const char *mask;
    };
    const Case cases[] = {
        {16, 0, 0, 16, "#,##0"},
        {5, 0, 0, 4, "#,##0"},       // (5 - 0 - 1) is a multiple of 4
        {16, 2, 2, 16, "#,##0.00"},  // (16 - 2 - 1) = 13
        {16, 3, 3, 15, "#,##0.000"}, // (16 - 3 - 1) = 12: lowered
        {16, 15, 0, 16, "#,##0"},    // not below MaxLength - 1: kept
        {16, 14, 14, 16, "#,##0.00000000000000"},
        {20, 0, 0, 16, "#,##0"}, // 20 is refused
        {19, 0, 0, 19, "#,##0"},
        {1, 0, 0, 16, "#,##0"}, // not above Decimals + 1
        {16, -1, 0, 16, "#,##0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.setMax) + "/" + std::to_string(c.setDecimals));
        EditNumModel m;
        m.setMaxLength(c.setMax);
        m.setDecimals(c.setDecimals);
        EXPECT_EQ(m.Decimals(), c.decimals);
        EXPECT_EQ(m.MaxLength(), c.maxLength);
        EXPECT_EQ(m.Mask().toStdString(), c.mask);
    }

    // Decimals back to 0 drops them from both the count and the mask, so the
    // text keeps its value.
    EditNumModel m;
    m.setDecimals(2);
    m.setTextAsFloat(12.0);
    m.setDecimals(0);
    EXPECT_EQ(m.Decimals(), 0);
    EXPECT_EQ(m.text(), QStringLiteral("1,200"));
}

TEST(EditNumModel, TextAsFloat)
{
    EditNumModel m;
    m.setDecimals(2);
    m.setText(QStringLiteral("3,456,78"));
    EXPECT_DOUBLE_EQ(m.TextAsFloat(), 3456.78);
    m.setText(QStringLiteral("12a"));
    EXPECT_DOUBLE_EQ(m.TextAsFloat(), 0.0);
    m.setText(QString());
    EXPECT_DOUBLE_EQ(m.TextAsFloat(), 0.0);

    m.setTextAsFloat(-1234.5);
    EXPECT_EQ(m.text(), QStringLiteral("-1,234.50"));
    EXPECT_DOUBLE_EQ(m.TextAsFloat(), -1234.5);
    m.setTextAsFloat(0.004);
    EXPECT_EQ(m.text(), QStringLiteral("0.00"));

    // Long values keep every digit.
    EditNumModel wide;
    wide.setMaxLength(19);
    wide.setDecimals(2);
    wide.setText(QStringLiteral("123456789012345678"));
    wide.Reformat();
    EXPECT_EQ(wide.text(), QStringLiteral("1,234,567,890,123,456.78"));

    EditNumModel months;
    months.setMaxLength(2);
    months.setText(QStringLiteral("12"));
    EXPECT_DOUBLE_EQ(months.TextAsFloat(), 12.0);
}
