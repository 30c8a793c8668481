/*
 * Checks the password confirmation: the entry is trimmed of surrounding whitespace and then
 * compared case-sensitively, and the modal dialog answers on Enter, OK or its close box.
 */
#include "core/windows/TFrmConfirmPassword.h"

#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

using namespace korz;

TEST(ConfirmPassword, EntryTrimmedAndComparedExactly)
{
    EXPECT_TRUE(passwordConfirmed("  pass1111 ", "pass1111"));
    EXPECT_TRUE(passwordConfirmed("\tpass1111\r", "pass1111"));
    EXPECT_FALSE(passwordConfirmed("PASS1111", "pass1111"));
    EXPECT_FALSE(passwordConfirmed("pass 1111", "pass1111"));
    EXPECT_FALSE(passwordConfirmed("", "pass1111"));
    EXPECT_TRUE(passwordConfirmed("", ""));
}

namespace
{

// Acts on the dialog once it runs modally.
void whenShown(const std::function<void(TFrmConfirmPassword &)> &act)
{
    // A zero-delay timer fires once ShowConfirmPassword's modal loop is running, since that call
    // blocks until the dialog closes.
    QTimer::singleShot(0, [act] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<TFrmConfirmPassword *>(w); d && d->isModal())
                act(*d);
    });
}

} // namespace

TEST(ConfirmPassword, EnterOkAndTheCloseBoxAllAnswer)
{
    whenShown([](TFrmConfirmPassword &d) {
        EXPECT_EQ(d.txtNewPassword->maxLength(), 8);
        EXPECT_EQ(d.txtNewPassword->echoMode(), QLineEdit::Password);
        // Eight is the entry's limit, so the three extra typed characters are dropped and Return
        // confirms a match.
        QTest::keyClicks(d.txtNewPassword, QStringLiteral("pass1111xyz"));
        EXPECT_EQ(d.txtNewPassword->text(), QStringLiteral("pass1111"));
        QTest::keyClick(d.txtNewPassword, Qt::Key_Return);
    });
    EXPECT_TRUE(ShowConfirmPassword("pass1111"));

    whenShown([](TFrmConfirmPassword &d) {
        d.txtNewPassword->setText(QStringLiteral("Pass1111"));
        d.BtnOKClick();
    });
    EXPECT_FALSE(ShowConfirmPassword("pass1111"));

    // The close box answers as OK would.
    whenShown([](TFrmConfirmPassword &d) {
        // Surrounding blanks are trimmed, so the close box confirms "pass11".
        d.txtNewPassword->setText(QStringLiteral(" pass11 "));
        d.close();
    });
    EXPECT_TRUE(ShowConfirmPassword("pass11"));
    // Closing with an empty entry against a non-empty password answers false.
    whenShown([](TFrmConfirmPassword &d) { d.close(); });
    EXPECT_FALSE(ShowConfirmPassword("pass1111"));
}
