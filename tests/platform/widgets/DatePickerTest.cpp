// A click on a field of the date (year, month or day) selects it, and the
// digits typed then replace it.
#include "platform/widgets/DatePicker.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace korz;

TEST(DatePicker, DigitsTypedReplaceTheFieldClicked)
{
    struct Case {
        const char *what;
        int from, to; // the field's characters in "2026/12/16"
        const char *keys;
        QDate date;
    } const cases[] = {
        {"the day", 8, 10, "23", QDate(2026, 12, 23)},
        {"the month", 5, 7, "03", QDate(2026, 3, 16)},
        {"the year", 0, 4, "2027", QDate(2027, 12, 16)},
        {"the day, one digit", 8, 10, "5", QDate(2026, 12, 5)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QWidget w;
        auto *l = new QVBoxLayout(&w);
        auto *other = new QLineEdit;
        l->addWidget(other);
        auto *picker = new DatePicker;
        l->addWidget(picker);
        w.show();
        QApplication::setActiveWindow(&w);
        other->setFocus();
        picker->setDate(QDate(2026, 12, 16));
        ASSERT_EQ(picker->text(), "2026/12/16");
        // Where the field's text lies, found through the edit's own cursor.
        QLineEdit *edit = picker->findChild<QLineEdit *>();
        ASSERT_NE(edit, nullptr);
        const auto cursorX = [edit](int at) {
            edit->setCursorPosition(at);
            return edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
        };
        const int left = cursorX(c.from), right = cursorX(c.to);
        edit->setCursorPosition(0);
        const QPoint at((left + right) / 2, edit->height() / 2);

        QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, at);
        QCoreApplication::processEvents();
        EXPECT_EQ(edit->selectedText(), picker->text().mid(c.from, c.to - c.from));
        QTest::keyClicks(edit, c.keys);
        EXPECT_EQ(picker->date(), c.date);
        // Left, it keeps the date typed.
        other->setFocus();
        EXPECT_EQ(picker->date(), c.date);
    }
}
