// A double-click on a value in a line edit, as the dealer's pointer lands on
// it: on either half of each of its characters, then a whole value typed over
// what the double-click selected.
#ifndef KORZ_TESTS_EDITDOUBLECLICK_H
#define KORZ_TESTS_EDITDOUBLECLICK_H

#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace korztest
{

// (character, x) for a point inside the left and one inside the right half of
// every character of the edit's text, left to right.
inline std::vector<std::pair<int, int>> characterHalves(QLineEdit *edit)
{
    const int length = int(edit->text().size());
    const int y = edit->height() / 2;
    // The points whose nearest caret position is p: the right half of
    // character p - 1 and the left half of character p.
    std::vector<int> first(size_t(length) + 1, -1), last(size_t(length) + 1, -1);
    for (int x = 0; x < edit->width(); ++x) {
        const int p = edit->cursorPositionAt(QPoint(x, y));
        if (first[size_t(p)] < 0)
            first[size_t(p)] = x;
        last[size_t(p)] = x;
    }
    std::vector<std::pair<int, int>> halves;
    for (int k = 0; k < length; ++k) {
        halves.emplace_back(k, last[size_t(k)]);
        halves.emplace_back(k, first[size_t(k) + 1]);
    }
    return halves;
}

inline void doubleClickAt(QLineEdit *edit, int x)
{
    QTest::mouseDClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(x, edit->height() / 2));
    QCoreApplication::sendPostedEvents();
}

// At each half of each character of `value`: `reset` puts the value back
// into the edit (shown and focused) and returns the edit; a double-click
// there; `typed` typed; then what the window keeps (`kept`) is `typed`.
inline void expectDoubleClickTypesOver(const std::function<QLineEdit *()> &reset,
                                       const QString &value, const QString &typed,
                                       const std::function<QString()> &kept)
{
    QLineEdit *edit = reset();
    ASSERT_TRUE(edit);
    ASSERT_EQ(edit->text().toStdString(), value.toStdString());
    const auto halves = characterHalves(edit);
    ASSERT_EQ(halves.size(), 2 * size_t(value.size()));
    for (const auto &[k, x] : halves) {
        SCOPED_TRACE(testing::Message()
                     << "character " << k << " of " << value.toStdString() << " at x " << x);
        ASSERT_GE(x, 0);
        edit = reset();
        ASSERT_EQ(edit->text().toStdString(), value.toStdString());
        doubleClickAt(edit, x);
        for (QChar c : typed) {
            QTest::keyClicks(edit, QString(c));
            QCoreApplication::sendPostedEvents();
        }
        EXPECT_EQ(kept().toStdString(), typed.toStdString());
    }
}

} // namespace korztest

#endif
