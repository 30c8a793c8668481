// A double-click in a line edit selects the whole run of non-blank characters
// under the pointer, as the platform's edit control does, so that a number
// typed next replaces the whole number; a triple-click and a drag that follow
// still work, and a double-click the edit ignores changes nothing.
#include "EditDoubleClick.h"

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
        w.show();
        QApplication::setActiveWindow(&w);
        return widget;
    }
    QWidget w;
    QVBoxLayout *layout;
};

// Takes no double-click, as a cell editor over its button.
class IgnoringEdit : public QLineEdit
{
  protected:
    void mouseDoubleClickEvent(QMouseEvent *e) override { e->accept(); }
};

} // namespace

TEST(EditWordBreak, ADoubleClickOnANumberSelectsItWholeInEveryKindOfLineEdit)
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
        expectDoubleClickTypesOver(
            [&] {
                edit->setFocus();
                edit->selectAll();
                QTest::keyClicks(edit, QString::fromLatin1(c.text));
                return edit;
            },
            QString::fromLatin1(c.text), QString::fromLatin1(c.typed),
            [&] { return edit->text(); });
    }
}

TEST(EditWordBreak, WordsAreRunsBetweenBlanks)
{
    EditsWindow w;
    QLineEdit *edit = w.add(new QLineEdit);
    edit->setText(QStringLiteral("buy 1.77 at 3,000"));
    const QStringList runs = {"buy", "1.77", "at", "3,000"};
    for (const auto &[k, x] : characterHalves(edit)) {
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
        EXPECT_TRUE(runs.contains(edit->selectedText()));
        // The caret at the run's end, as after the edit's own word selection.
        EXPECT_EQ(edit->cursorPosition(), end < 0 ? text.size() : end);
    }
}

TEST(EditWordBreak, ATripleClickSelectsTheLineAndADragExtendsFromTheRun)
{
    EditsWindow w;
    QLineEdit *edit = w.add(new QLineEdit);
    edit->setText(QStringLiteral("buy 1.77 at 3,000"));
    const auto halves = characterHalves(edit);
    const int onRate = halves[2 * 6].second; // the second "7"

    doubleClickAt(edit, onRate);
    ASSERT_EQ(edit->selectedText(), QStringLiteral("1.77"));
    QTest::mouseRelease(edit, Qt::LeftButton, Qt::NoModifier, QPoint(onRate, edit->height() / 2));
    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(onRate, edit->height() / 2));
    EXPECT_EQ(edit->selectedText().toStdString(), edit->text().toStdString());

    edit->deselect();
    doubleClickAt(edit, onRate);
    // The button still down, the pointer moves onto the last "0".
    QTest::mouseMove(edit, QPoint(halves.back().second, edit->height() / 2));
    QTest::mouseRelease(edit, Qt::LeftButton, Qt::NoModifier,
                        QPoint(halves.back().second, edit->height() / 2));
    EXPECT_EQ(edit->selectedText().toStdString(), "1.77 at 3,000");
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
