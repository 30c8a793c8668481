#include "platform/widgets/EditWordBreak.h"

#include "platform/VirtualKeys.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTextLayout>
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <utility>

namespace korz
{

namespace
{

QPointer<EditWordBreak> &installed()
{
    static QPointer<EditWordBreak> filter;
    return filter;
}

// The platform counts a second press that slid this far from where it went
// down as a double-click still.
constexpr int kDoubleClickSlide = 4;

// Date editors select their fields themselves; a password's blanks stay hidden.
bool takesRuns(const QLineEdit *edit)
{
    return edit && edit->echoMode() == QLineEdit::Normal &&
           !qobject_cast<const QDateTimeEdit *>(edit->parentWidget());
}

// The edit a key sent to `watched` is typed into: the edit itself, or the one
// of a combo or spin box, which hand their keys on to it.
QLineEdit *typedInto(QObject *watched)
{
    if (auto *edit = qobject_cast<QLineEdit *>(watched))
        return edit;
    if (auto *combo = qobject_cast<QComboBox *>(watched))
        return combo->lineEdit();
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(watched))
        return spin->findChild<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly);
    return nullptr;
}

// The run of non-blank characters on both sides of caret position `at`, so
// that a point on either half of a character finds it; empty between blanks.
std::pair<int, int> runAround(const QString &text, int at)
{
    int first = at;
    int last = at;
    while (first > 0 && !text[first - 1].isSpace())
        --first;
    while (last < text.size() && !text[last].isSpace())
        ++last;
    return {first, last};
}

// Where Ctrl+Left goes from `at`: back over blanks, then to the run's start.
int runStartBefore(const QString &text, int at)
{
    while (at > 0 && text[at - 1].isSpace())
        --at;
    while (at > 0 && !text[at - 1].isSpace())
        --at;
    return at;
}

// Where Ctrl+Right goes from `at`: past the run, then past the blanks after it.
int nextRunStart(const QString &text, int at)
{
    while (at < text.size() && !text[at].isSpace())
        ++at;
    while (at < text.size() && text[at].isSpace())
        ++at;
    return at;
}

// Where the edit's own word step goes, which stops at "." and ",".
int ownWordStep(const QString &text, int from, bool forward)
{
    const QTextLayout layout(text);
    return forward ? layout.nextCursorPosition(from, QTextLayout::SkipWords)
                   : layout.previousCursorPosition(from, QTextLayout::SkipWords);
}

struct WordKey {
    bool forward; // Ctrl+Right and Ctrl+Delete
    bool mark;    // with Shift: the selection follows the caret
    bool erase;   // Ctrl+Backspace and Ctrl+Delete
};

std::optional<WordKey> wordKeyOf(const QKeyEvent *key)
{
    const Qt::KeyboardModifiers mods = key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier |
                                                           Qt::AltModifier | Qt::MetaModifier);
    const bool ctrl = mods == Qt::ControlModifier;
    const bool ctrlShift = mods == (Qt::ControlModifier | Qt::ShiftModifier);
    switch (VirtualKeyOf(key->key())) {
    case VK_LEFT:
    case VK_RIGHT:
        if (ctrl || ctrlShift)
            return WordKey{VirtualKeyOf(key->key()) == VK_RIGHT, ctrlShift, false};
        break;
    case VK_BACK:
    case VK_DELETE:
        if (ctrl)
            return WordKey{VirtualKeyOf(key->key()) == VK_DELETE, false, true};
        break;
    default:
        break;
    }
    return std::nullopt;
}

} // namespace

EditWordBreak::EditWordBreak(QObject *parent) : QObject(parent) {}

void EditWordBreak::install()
{
    if (installed() || !qApp)
        return;
    installed() = new EditWordBreak(qApp);
    qApp->installEventFilter(installed());
}

bool EditWordBreak::eventFilter(QObject *watched, QEvent *event)
{
    if (event == delivering_)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress: {
        QLineEdit *edit = typedInto(watched);
        return takesRuns(edit) && wordKey(watched, edit, static_cast<QKeyEvent *>(event));
    }
    case QEvent::MouseButtonDblClick: {
        auto *edit = qobject_cast<QLineEdit *>(watched);
        auto *mouse = static_cast<QMouseEvent *>(event);
        return takesRuns(edit) && mouse->button() == Qt::LeftButton && doubleClick(edit, mouse);
    }
    case QEvent::MouseMove:
        if (!held_ || watched != held_)
            return false;
        if (!(static_cast<QMouseEvent *>(event)->buttons() & Qt::LeftButton)) {
            held_.clear();
            return false;
        }
        return dragFromRun(held_, static_cast<QMouseEvent *>(event));
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
        // Whatever comes next, the button was let go or pressed again.
        if (watched == held_)
            held_.clear();
        return false;
    default:
        return false;
    }
}

bool EditWordBreak::doubleClick(QLineEdit *edit, QMouseEvent *mouse)
{
    // Caret positions count the characters shown, an input mask's blanks too.
    const QString text = edit->displayText();
    const int at = edit->cursorPositionAt(mouse->position().toPoint());
    // The edit (and whoever watches it) handles the double-click as ever: its
    // own word selection, the triple-click that follows, a button area that
    // ignores it. What it selected is widened afterwards.
    QPointer<QLineEdit> alive(edit);
    bool selected = false;
    const QMetaObject::Connection watch =
        connect(edit, &QLineEdit::selectionChanged, this, [&selected] { selected = true; });
    deliver(edit, mouse);
    disconnect(watch);
    if (selected && alive && alive->displayText() == text && alive->hasSelectedText()) {
        // Inside the run under the pointer it becomes the whole run; a
        // selection reaching past it is not the edit's word and stays.
        const auto [first, last] = runAround(text, at);
        const int start = alive->selectionStart();
        if (first < last && start >= first && alive->selectionEnd() <= last)
            alive->setSelection(first, last - first);
        held_ = alive;
        heldText_ = text;
        heldFirst_ = alive->selectionStart();
        heldLast_ = alive->selectionEnd();
        heldAt_ = mouse->position().toPoint();
    }
    // Handed on already, to the parents too when the edit left it.
    mouse->accept();
    return true;
}

bool EditWordBreak::dragFromRun(QLineEdit *edit, const QMouseEvent *mouse)
{
    // A text put in meanwhile (a cell reloaded) is no longer the one clicked.
    if (edit->displayText() != heldText_) {
        held_.clear();
        return false;
    }
    const QPoint at = mouse->position().toPoint();
    int first = heldFirst_;
    int last = heldLast_;
    bool back = false;
    if (std::abs(at.x() - heldAt_.x()) > kDoubleClickSlide ||
        std::abs(at.y() - heldAt_.y()) > kDoubleClickSlide) {
        // The selection takes in the run under the pointer whole.
        const auto [from, to] = runAround(edit->displayText(), edit->cursorPositionAt(at));
        back = from < first;
        first = std::min(first, from);
        last = std::max(last, to);
    }
    // The caret follows the pointer's side, as in the edit's own drag.
    if (back)
        edit->setSelection(last, first - last);
    else
        edit->setSelection(first, last - first);
    return true;
}

void EditWordBreak::deliver(QObject *receiver, QEvent *event)
{
    // An event sent on the way (a key a grid hands on) leaves this one marked.
    const QEvent *outer = delivering_;
    delivering_ = event;
    QCoreApplication::sendEvent(receiver, event);
    delivering_ = outer;
}

bool EditWordBreak::wordKey(QObject *watched, QLineEdit *edit, QKeyEvent *key)
{
    const std::optional<WordKey> word = wordKeyOf(key);
    if (!word)
        return false;
    const QString text = edit->displayText();
    const int caret = edit->cursorPosition();
    const int selFirst = edit->hasSelectedText() ? edit->selectionStart() : caret;
    const int selLast = edit->hasSelectedText() ? edit->selectionEnd() : caret;
    const int own = ownWordStep(text, caret, word->forward);
    const int edge = word->forward ? nextRunStart(text, caret) : runStartBefore(text, caret);
    // The key goes where it always went: a grid or a window may take it, a
    // numeric filter may refuse it. When it reaches the edit's own word step
    // (the caret leaving for the edge of Qt's word with the text as it was),
    // the step goes to the run's edge instead; a deletion then removes what
    // lies between, with any selection.
    bool armed = true;
    const QMetaObject::Connection watch =
        connect(edit, &QLineEdit::cursorPositionChanged, this, [&](int from, int to) {
            if (!armed || from != caret || to != own || edit->displayText() != text)
                return;
            // The edit's own step with Shift selects; a cell editor's own
            // one-place step (an open list's arrows) does not.
            if (word->mark && !edit->hasSelectedText())
                return;
            armed = false;
            if (word->erase) {
                const int first = word->forward ? selFirst : std::min(selFirst, edge);
                const int last = word->forward ? std::max(selLast, edge) : selLast;
                edit->setSelection(first, last - first);
            } else if (word->mark) {
                const int anchor = caret == selFirst ? selLast : selFirst;
                edit->setSelection(anchor, edge - anchor);
            } else {
                edit->setCursorPosition(edge);
            }
        });
    deliver(watched, key);
    disconnect(watch);
    return true;
}

} // namespace korz
