// A click or a double-click on a field of the date (year, month or day)
// selects that field, also when the second press slides a little before its
// release, and the digits typed then replace it.
#include "platform/widgets/DatePicker.h"
#include "EditWordGestures.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

using namespace korz;
using namespace korztest;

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
    const struct {
        const char *what;
        std::function<void(QLineEdit *, QPoint)> act;
    } gestures[] = {
        {"a click",
         [](QLineEdit *e, QPoint at) { QTest::mouseClick(e, Qt::LeftButton, Qt::NoModifier, at); }},
        {"a double-click", [](QLineEdit *e, QPoint at) { doubleClickAt(e, at.x()); }},
        {"a double-click sliding 1 px",
         [](QLineEdit *e, QPoint at) { doubleClickAt(e, at.x(), {at.x() - 1}); }},
        {"a double-click sliding 3 px",
         [](QLineEdit *e, QPoint at) { doubleClickAt(e, at.x(), {at.x() + 3}); }},
    };
    for (const Case &c : cases) {
        for (const auto &g : gestures) {
            SCOPED_TRACE(std::string(g.what) + " on " + c.what);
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

            g.act(edit, at);
            QCoreApplication::processEvents();
            EXPECT_EQ(edit->selectedText(), picker->text().mid(c.from, c.to - c.from));
            QTest::keyClicks(edit, c.keys);
            EXPECT_EQ(picker->date(), c.date);
            // Left, it keeps the date typed.
            other->setFocus();
            EXPECT_EQ(picker->date(), c.date);
        }
    }
}
