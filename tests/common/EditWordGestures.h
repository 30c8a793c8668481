// The word gestures a dealer makes on a value in a line edit, each meant to
// take the whole value, then a whole value typed over it: the keys that move
// and select by words from the ends and from inside the value, the word
// deletions, and a double-click on either half of each character, alone,
// with its second press sliding a little before its release, sliding onto
// the point, or dragging past both ends and back.
#ifndef KORZ_TESTS_EDITWORDGESTURES_H
#define KORZ_TESTS_EDITWORDGESTURES_H

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <string>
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

// A double-click at x as the platform delivers it (press, release, a second
// press with its double-click, release), the second press moving through
// the points `slides` before its release.
inline void doubleClickAt(QLineEdit *edit, int x, const std::vector<int> &slides = {})
{
    const QPoint at(x, edit->height() / 2);
    QTest::mousePress(edit, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(edit, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mousePress(edit, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(edit, Qt::LeftButton, Qt::NoModifier, at);
    QPoint released = at;
    for (int s : slides) {
        released = QPoint(s, at.y());
        QTest::mouseMove(edit, released);
    }
    QTest::mouseRelease(edit, Qt::LeftButton, Qt::NoModifier, released);
    QCoreApplication::sendPostedEvents();
}

// Where the dealer's keys for the edit go: a combo or spin box holding the
// focus hands them on to its edit.
inline QWidget *keysTo(QLineEdit *edit)
{
    QWidget *focus = QApplication::focusWidget();
    return focus && (focus == edit || focus == edit->parentWidget()) ? focus : edit;
}

inline void wordKeys(QLineEdit *edit, int caret,
                     const std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> &keys)
{
    edit->setCursorPosition(caret);
    for (const auto &[key, mods] : keys) {
        QTest::keyClick(keysTo(edit), key, mods);
        QCoreApplication::sendPostedEvents();
    }
}

// Whether Ctrl+Delete is the edit's word deletion, or a grid's key that the
// edit hands on (or, in a numeric cell, refuses), leaving the value.
enum class CtrlDelete { DeletesTheRun, LeavesTheValue };

struct WordGesture {
    std::string what;
    std::function<void(QLineEdit *)> act;
    bool leavesValue = false;
};

// Every gesture, at every place, on the value the edit shows.
inline std::vector<WordGesture> wordGestures(QLineEdit *edit, CtrlDelete ctrlDelete)
{
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    const int length = int(edit->text().size());
    const auto caretAt = [](int k) { return " from caret " + std::to_string(k); };
    std::vector<WordGesture> g;
    g.push_back({"Ctrl+Shift+Left from the end", [=](QLineEdit *e) {
                     wordKeys(e, length, {{Qt::Key_Left, ctrlShift}});
                 }});
    g.push_back({"Ctrl+Shift+Right from the start", [=](QLineEdit *e) {
                     wordKeys(e, 0, {{Qt::Key_Right, ctrlShift}});
                 }});
    for (int k = 1; k <= length; ++k)
        g.push_back({"Ctrl+Left, then Ctrl+Shift+Right" + caretAt(k), [=](QLineEdit *e) {
                         wordKeys(e, k, {{Qt::Key_Left, ctrl}, {Qt::Key_Right, ctrlShift}});
                     }});
    for (int k = 0; k < length; ++k)
        g.push_back({"Ctrl+Right, then Ctrl+Shift+Left" + caretAt(k), [=](QLineEdit *e) {
                         wordKeys(e, k, {{Qt::Key_Right, ctrl}, {Qt::Key_Left, ctrlShift}});
                     }});
    g.push_back({"Ctrl+Backspace from the end", [=](QLineEdit *e) {
                     wordKeys(e, length, {{Qt::Key_Backspace, ctrl}});
                 }});
    g.push_back({"Ctrl+Delete from the start",
                 [=](QLineEdit *e) {
                     wordKeys(e, 0, {{Qt::Key_Delete, ctrl}});
                 },
                 ctrlDelete == CtrlDelete::LeavesTheValue});

    const auto halves = characterHalves(edit);
    const int point = int(edit->text().indexOf(QLatin1Char('.')));
    int onPoint = -1;
    for (const auto &[k, x] : halves)
        if (k == point && onPoint < 0)
            onPoint = x;
    const int right = edit->width() - 1;
    for (const auto &[k, x] : halves) {
        const std::string at =
            "a double-click on character " + std::to_string(k) + " at x " + std::to_string(x);
        g.push_back({at, [x = x](QLineEdit *e) { doubleClickAt(e, x); }});
        for (int slide : {-3, -1, 1, 3})
            g.push_back({at + " sliding " + std::to_string(slide) + " px",
                         [x = x, slide](QLineEdit *e) { doubleClickAt(e, x, {x + slide}); }});
        if (onPoint >= 0)
            g.push_back({at + " sliding onto the point",
                         [x = x, onPoint](QLineEdit *e) { doubleClickAt(e, x, {onPoint}); }});
        g.push_back({at + " dragging past both ends and back", [x = x, right](QLineEdit *e) {
                         doubleClickAt(e, x, {-right, 2 * right, x});
                     }});
    }
    return g;
}

// Each gesture in turn: `reset` puts the value back into the edit (shown and
// focused) and returns the edit; the gesture; `typed` typed; then what the
// window keeps (`kept`) is `typed`, or the value where the gesture's key is
// not the edit's.
inline void expectWordGesturesTypeOver(const std::function<QLineEdit *()> &reset,
                                       const QString &value, const QString &typed,
                                       const std::function<QString()> &kept,
                                       CtrlDelete ctrlDelete = CtrlDelete::DeletesTheRun)
{
    QLineEdit *edit = reset();
    ASSERT_TRUE(edit);
    ASSERT_EQ(edit->text().toStdString(), value.toStdString());
    for (const WordGesture &gesture : wordGestures(edit, ctrlDelete)) {
        SCOPED_TRACE(gesture.what + " of " + value.toStdString());
        edit = reset();
        ASSERT_EQ(edit->text().toStdString(), value.toStdString());
        gesture.act(edit);
        if (gesture.leavesValue) {
            EXPECT_EQ(edit->text().toStdString(), value.toStdString());
            EXPECT_EQ(kept().toStdString(), value.toStdString());
            continue;
        }
        for (QChar c : typed) {
            QTest::keyClicks(keysTo(edit), QString(c));
            QCoreApplication::sendPostedEvents();
        }
        EXPECT_EQ(kept().toStdString(), typed.toStdString());
    }
}

} // namespace korztest

#endif
