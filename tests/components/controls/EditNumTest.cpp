/*
 * Drives a shown TEditNum through real key clicks, a clipboard paste, input-method events, focus
 * events and mouse clicks, and checks its text and caret after each step. Digits typed before the
 * decimal point grow the integer part, a period key moves the caret back there, and Delete empties
 * the box. The fixture pins the C locale, so every expected string uses "," for thousands and "."
 * for decimals, and TearDown restores the system locale. The last tests cover OnKeyPress, which
 * can drop a key by setting it to a null QChar, and OnKeyUp, which still fires for a dropped key.
 */
#include "components/controls/EditNum.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using korz::TEditNum;

namespace
{

// The box under a locale with known separators.
struct EditNumFixture : ::testing::Test {
    void SetUp() override
    {
        QLocale::setDefault(QLocale::c());
        box = std::make_unique<TEditNum>();
        // With two decimals a new box already shows "0.00", as the first test checks.
        box->setDecimals(2);
        box->show();
    }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }

    // Puts "|" at the caret so that one string checks both the text and the caret, e.g. "123.|00".
    std::string marked() const
    {
        QString t = box->text();
        t.insert(box->cursorPosition(), QLatin1Char('|'));
        return t.toStdString();
    }

    std::unique_ptr<TEditNum> box;
};

} // namespace

TEST_F(EditNumFixture, TypingGoesThroughTheCashRegisterRules)
{
    EXPECT_EQ(box->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(box->text(), QStringLiteral("0.00"));
    // Position 2 is just after the point of "0.00", where typed digits grow the integer part:
    // "123" gives "123.|00".
    box->setCursorPosition(2);
    QTest::keyClicks(box.get(), QStringLiteral("123"));
    EXPECT_EQ(marked(), "123.|00");
    QTest::keyClick(box.get(), Qt::Key_Period);
    // "4" joins the integer part; "x" is no digit and only reformats, which adds the thousands
    // separator: "1,234.|00".
    QTest::keyClicks(box.get(), QStringLiteral("4x"));
    EXPECT_EQ(marked(), "1,234.|00");
    QTest::keyClick(box.get(), Qt::Key_End);
    // Backspace at the end of the decimals steps the caret back one place and zeroes the digit it
    // passes, so the following 7 overwrites that zero.
    QTest::keyClick(box.get(), Qt::Key_Backspace);
    EXPECT_EQ(marked(), "1,234.0|0");
    QTest::keyClick(box.get(), Qt::Key_7);
    EXPECT_EQ(marked(), "1,234.07|");
    EXPECT_DOUBLE_EQ(box->TextAsFloat(), 1234.07);

    // Delete with no selection empties the whole box.
    QTest::keyClick(box.get(), Qt::Key_Delete);
    EXPECT_EQ(marked(), "|");
}

TEST_F(EditNumFixture, KeysThatDoNotEditKeepTheSelection)
{
    box->setText(QStringLiteral("1,234.56"));
    box->setSelection(2, 3); // "234"
    // Shift, Ctrl+C and Left do not edit, so the selection survives long enough to be copied and
    // the text stays the same.
    QTest::keyClick(box.get(), Qt::Key_Shift, Qt::ShiftModifier);
    QTest::keyClick(box.get(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("234"));
    QTest::keyClick(box.get(), Qt::Key_Left);
    EXPECT_EQ(box->text(), QStringLiteral("1,234.56"));

    // A digit replaces the selection where it is.
    box->setSelection(4, 1); // the "4"
    QTest::keyClick(box.get(), Qt::Key_9);
    EXPECT_EQ(marked(), "1,239|.56");
}

TEST_F(EditNumFixture, PastedAndInputMethodTextFollowTheRules)
{
    box->setText(QStringLiteral("0.00"));
    box->setCursorPosition(2);
    // The paste follows the typing rules: "1" and "2" join the integer part, "a" is ignored and
    // "," leaves the caret before the decimals.
    QApplication::clipboard()->setText(QStringLiteral("1a2,"));
    QTest::keyClick(box.get(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(marked(), "12.|00");

    // Full-width digits from a Chinese input method; the composition itself is not typed.
    QInputMethodEvent composing(QStringLiteral("\uFF13"), {});
    // A preedit string on its own changes nothing; only the commit string is typed.
    QApplication::sendEvent(box.get(), &composing);
    EXPECT_EQ(box->text(), QStringLiteral("12.00"));
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("\uFF13\uFF14"));
    // Full-width digits count as digits, so 3 and 4 extend "12" to "1,234".
    QApplication::sendEvent(box.get(), &commit);
    EXPECT_EQ(marked(), "1,234.|00");
}

// Entered by Tab or a click the box selects its number, so that typing
// replaces it; the editing keys pass the box's filter of typed characters.
TEST_F(EditNumFixture, EnteredByTabOrAClickTheNumberIsTypedOver)
{
    QWidget window;
    auto *before = new QLineEdit(&window);
    auto *month = new TEditNum(&window);
    month->setDecimals(0);
    month->setMaxLength(2);
    month->move(0, 40);
    window.show();
    // The window must be active, so that setFocus and Tab move keyboard focus and hasFocus can
    // confirm it.
    QApplication::setActiveWindow(&window);
    // The month fields' filter: digits only.
    month->OnKeyPress = [](TEditNum *, QChar &key) {
        if (!key.isDigit())
            key = QChar();
    };
    const struct {
        const char *name;
        bool click; // else Tab from the box before
        std::vector<int> keys;
        const char *text;
    } cases[] = {
        {"click, 6", true, {Qt::Key_6}, "6"},
        {"Tab, 6", false, {Qt::Key_6}, "6"},
        {"click, 1, 2", true, {Qt::Key_1, Qt::Key_2}, "12"},
        {"click, End, Backspace, 9", true, {Qt::Key_End, Qt::Key_Backspace, Qt::Key_9}, "9"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts again from "3" with focus on the other field, so entering the month
        // field must select "3" every time.
        month->setText(QStringLiteral("3"));
        before->setFocus();
        if (c.click) {
            QTest::mouseClick(month, Qt::LeftButton, {}, QPoint(2, month->height() / 2));
        } else {
            QTest::keyClick(before, Qt::Key_Tab);
        }
        ASSERT_TRUE(month->hasFocus());
        EXPECT_EQ(month->selectedText(), QStringLiteral("3"));
        for (int k : c.keys)
            QTest::keyClick(month, Qt::Key(k));
        // In the last case End drops the selection, Backspace removes the 3 alone, and then 9 is
        // typed.
        EXPECT_EQ(month->text(), QString::fromLatin1(c.text));
    }
}

TEST_F(EditNumFixture, EnteringPutsTheCaretBeforeTheDecimalsAndKeyUpIsRaised)
{
    box->setTextAsFloat(3456.78);
    EXPECT_EQ(box->text(), QStringLiteral("3,456.78"));
    box->setCursorPosition(0);
    // Entered otherwise than by Tab or a click (by the program, say).
    QFocusEvent in(QEvent::FocusIn, Qt::OtherFocusReason);
    // A focus-in caused neither by Tab nor by a click selects nothing and puts the caret just
    // before the decimals.
    QApplication::sendEvent(box.get(), &in);
    EXPECT_FALSE(box->hasSelectedText());
    EXPECT_EQ(marked(), "3,456.|78");

    int upKey = 0;
    box->OnKeyUp = [&](TEditNum *, int key, Qt::KeyboardModifiers) { upKey = key; };
    // Dropping the "5" leaves the text as it was, yet OnKeyUp still reports Key_5.
    box->OnKeyPress = [](TEditNum *, QChar &key) {
        if (key == QLatin1Char('5'))
            key = QChar();
    };
    QTest::keyClick(box.get(), Qt::Key_5);
    EXPECT_EQ(upKey, Qt::Key_5);
    EXPECT_EQ(box->text(), QStringLiteral("3,456.78"));
}
