// A line edit's words are the runs of non-blank characters, as in the
// platform's edit control, for every word gesture: a double-click selects
// the run under the pointer and a drag after it grows by whole runs, Ctrl
// with the arrows moves and selects from run to run, Ctrl+Backspace and
// Ctrl+Delete delete up to the run's edge; so a number taken by any of them
// is typed over whole. A triple-click still selects the line, and a
// double-click the edit ignores changes nothing.
#include "EditWordGestures.h"
#include "platform/widgets/CurrencyEdit.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace korztest;

namespace
{

struct EditsWindow {
    EditsWindow()
    {
        layout = new QVBoxLayout(&w);
        w.resize(300, 200);
    }
    template <class W> W *add(W *widget)
    {
        layout->addWidget(widget);
        added = widget;
        w.show();
        QApplication::setActiveWindow(&w);
        return widget;
    }
    QWidget w;
    QVBoxLayout *layout;
    QWidget *added = nullptr; // the edit, combo or spin box, which takes the focus
};

// Takes no press and no double-click, as a cell editor over its button.
class IgnoringEdit : public QLineEdit
{
  protected:
    void mousePressEvent(QMouseEvent *e) override { e->accept(); }
    void mouseDoubleClickEvent(QMouseEvent *e) override { e->accept(); }
};

} // namespace

TEST(EditWordBreak, EveryWordGestureTakesAWholeNumberInEveryKindOfLineEdit)
{
    struct Case {
        const char *what;
        std::function<QLineEdit *(EditsWindow &)> make;
        const char *text, *typed;
    };
    auto plain = [](EditsWindow &w) { return w.add(new QLineEdit); };
    const Case cases[] = {
        {"a rate", plain, "1.77", "1.66"},
        {"an amount", plain, "1,234,567", "89"},
        {"a date", plain, "2026/12/16", "2027/01/04"},
        {"an amount box", [](EditsWindow &w) { return w.add(new CurrencyEdit); }, "3.5", "12.5"},
        {"a combo box",
         [](EditsWindow &w) {
             auto *c = w.add(new QComboBox);
             c->setEditable(true);
             return c->lineEdit();
         },
         "0.0000", "1.5"},
        {"a spin box",
         [](EditsWindow &w) {
             auto *s = w.add(new QDoubleSpinBox);
             s->setDecimals(2);
             return s->findChild<QLineEdit *>();
         },
         "1.25", "3.5"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EditsWindow w;
        QLineEdit *edit = c.make(w);
        ASSERT_TRUE(edit);
        expectWordGesturesTypeOver(
            [&] {
                w.added->setFocus();
                QTest::keyClick(keysTo(edit), Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(keysTo(edit), QString::fromLatin1(c.text));
                return edit;
            },
            QString::fromLatin1(c.text), QString::fromLatin1(c.typed),
            [&] { return edit->text(); });
    }
}

TEST(EditWordBreak, WordKeysGoFromRunToRun)
{
    EditsWindow w;
    QLineEdit *edit = w.add(new QLineEdit);
    edit->setFocus();
    const QString line = QStringLiteral("buy 1.77 at 3,000");
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    struct Case {
        int from, to; // caret; selected from `from` to `to` when to >= 0
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        const char *text, *selected;
        int caret;
    } const cases[] = {
        {17, -1, Qt::Key_Left, ctrl, "buy 1.77 at 3,000", "", 12},
        {14, -1, Qt::Key_Left, ctrl, "buy 1.77 at 3,000", "", 12},
        {11, -1, Qt::Key_Left, ctrl, "buy 1.77 at 3,000", "", 9},
        {9, -1, Qt::Key_Left, ctrl, "buy 1.77 at 3,000", "", 4},
        {6, -1, Qt::Key_Left, ctrl, "buy 1.77 at 3,000", "", 4},
        {0, -1, Qt::Key_Right, ctrl, "buy 1.77 at 3,000", "", 4},
        {5, -1, Qt::Key_Right, ctrl, "buy 1.77 at 3,000", "", 9},
        {8, -1, Qt::Key_Right, ctrl, "buy 1.77 at 3,000", "", 9},
        {13, -1, Qt::Key_Right, ctrl, "buy 1.77 at 3,000", "", 17},
        {8, -1, Qt::Key_Left, ctrlShift, "buy 1.77 at 3,000", "1.77", 4},
        {4, -1, Qt::Key_Right, ctrlShift, "buy 1.77 at 3,000", "1.77 ", 9},
        // A selection made backwards grows from its far end.
        {8, 4, Qt::Key_Left, ctrlShift, "buy 1.77 at 3,000", "buy 1.77", 0},
        {8, -1, Qt::Key_Backspace, ctrl, "buy  at 3,000", "", 4},
        {7, -1, Qt::Key_Backspace, ctrl, "buy 7 at 3,000", "", 4},
        {4, -1, Qt::Key_Delete, ctrl, "buy at 3,000", "", 4},
        {6, -1, Qt::Key_Delete, ctrl, "buy 1.at 3,000", "", 6},
        // A selection goes whole, with the rest of the run at the caret.
        {0, 17, Qt::Key_Backspace, ctrl, "", "", 0},
        {10, 13, Qt::Key_Backspace, ctrl, "buy 1.77 a,000", "", 10},
        {6, 10, Qt::Key_Delete, ctrl, "buy 1.3,000", "", 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " " << c.to << " " << c.key);
        edit->setText(line);
        if (c.to >= 0)
            edit->setSelection(c.from, c.to - c.from);
        else
            edit->setCursorPosition(c.from);
        QTest::keyClick(edit, c.key, c.mods);
        EXPECT_EQ(edit->text().toStdString(), c.text);
        EXPECT_EQ(edit->selectedText().toStdString(), c.selected);
        EXPECT_EQ(edit->cursorPosition(), c.caret);
    }
}

TEST(EditWordBreak, ADoubleClickSelectsTheRunAndADragGrowsByWholeRuns)
{
    EditsWindow w;
    QLineEdit *edit = w.add(new QLineEdit);
    edit->setText(QStringLiteral("buy 1.77 at 3,000"));
    const auto halves = characterHalves(edit);
    for (const auto &[k, x] : halves) {
        if (edit->text()[k].isSpace())
            continue;
        SCOPED_TRACE(k);
        edit->deselect();
        doubleClickAt(edit, x);
        const QString text = edit->text();
        const int start = int(text.lastIndexOf(QLatin1Char(' '), k)) + 1;
        const int end = int(text.indexOf(QLatin1Char(' '), k));
        EXPECT_EQ(edit->selectedText().toStdString(),
                  text.mid(start, end < 0 ? -1 : end - start).toStdString());
        // The caret at the run's end, as after the edit's own word selection.
        EXPECT_EQ(edit->cursorPosition(), end < 0 ? text.size() : end);
    }
    // Double-clicked on "1.77", the pointer moves on with the button held.
    const auto at = [&](int k) { return halves[2 * size_t(k)].second; };
    const int onRate = at(6);
    // Just past the blank's middle, and 3 px short of it: the end of "1.77".
    const int pastBlank = halves[2 * 8 + 1].second;
    ASSERT_EQ(edit->cursorPositionAt(QPoint(pastBlank - 3, edit->height() / 2)), 8);
    struct Case {
        const char *what;
        int x;
        std::vector<int> slides;
        const char *selected;
        int caret;
    } const cases[] = {
        {"onto the point", onRate, {at(5)}, "1.77", 8},
        {"3 px, onto the blank's far half", pastBlank - 3, {pastBlank}, "1.77", 8},
        {"onto \"at\"", onRate, {at(9)}, "1.77 at", 11},
        {"onto the last \"0\"", onRate, {at(16)}, "1.77 at 3,000", 17},
        {"onto \"at\" and back", onRate, {at(9), onRate}, "1.77", 8},
        {"onto \"buy\"", onRate, {at(1)}, "buy 1.77", 0},
        {"past the left end", onRate, {-50}, "buy 1.77", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        edit->deselect();
        doubleClickAt(edit, c.x, c.slides);
        EXPECT_EQ(edit->selectedText().toStdString(), c.selected);
        EXPECT_EQ(edit->cursorPosition(), c.caret);
    }
}

TEST(EditWordBreak, ATripleClickSelectsTheLine)
{
    EditsWindow w;
    QLineEdit *edit = w.add(new QLineEdit);
    edit->setText(QStringLiteral("buy 1.77 at 3,000"));
    const int onRate = characterHalves(edit)[2 * 6].second;
    doubleClickAt(edit, onRate);
    ASSERT_EQ(edit->selectedText(), QStringLiteral("1.77"));
    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(onRate, edit->height() / 2));
    EXPECT_EQ(edit->selectedText().toStdString(), edit->text().toStdString());
}

TEST(EditWordBreak, ADoubleClickTheEditIgnoresKeepsItsSelection)
{
    EditsWindow w;
    QLineEdit *edit = w.add(new IgnoringEdit);
    edit->setText(QStringLiteral("buy 1.77"));
    edit->setSelection(4, 2);
    doubleClickAt(edit, characterHalves(edit).back().second);
    EXPECT_EQ(edit->selectedText().toStdString(), "1.");
    edit->selectAll();
    doubleClickAt(edit, characterHalves(edit).back().second);
    EXPECT_EQ(edit->selectedText().toStdString(), edit->text().toStdString());
}
