#include "components/controls/EditNum.h"
#include "platform/VirtualKeys.h"
#include "platform/widgets/NumericEditKeys.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>

namespace korz
{

namespace
{

QChar firstChar(const QString &s, QChar fallback)
{
    return s.isEmpty() ? fallback : s.at(0);
}

} // namespace

TEditNum::TEditNum(QWidget *parent)
    : QLineEdit(parent), fModel(firstChar(locale().groupSeparator(), QLatin1Char(',')),
                                firstChar(locale().decimalPoint(), QLatin1Char('.')))
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    resize(120, 24);
    // Edits the line edit makes by itself (context-menu paste, drops, undo)
    // are brought back into the mask.
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (!fPushing)
            reformatForeignEdit();
    });
    NumericEditKeys::install(this);
}

void TEditNum::setDecimals(int value)
{
    pullFromBox();
    fModel.setDecimals(value);
    pushToBox();
}

void TEditNum::setMaxLength(int value)
{
    fModel.setMaxLength(value);
}

double TEditNum::TextAsFloat() const
{
    EditNumModel probe = fModel;
    probe.setText(text());
    return probe.TextAsFloat();
}

void TEditNum::setTextAsFloat(double value)
{
    fModel.setTextAsFloat(value);
    pushToBox();
}

void TEditNum::pullFromBox()
{
    fModel.setText(text());
    if (hasSelectedText())
        fModel.setSelection(selectionStart(), int(selectedText().length()));
    else
        fModel.setCaret(cursorPosition());
}

void TEditNum::pushToBox()
{
    fPushing = true;
    if (text() != fModel.text())
        setText(fModel.text());
    if (fModel.selLength() > 0)
        setSelection(fModel.selStart(), fModel.selLength());
    else
        setCursorPosition(fModel.caret());
    fPushing = false;
}

void TEditNum::typeChars(const QString &chars)
{
    pullFromBox();
    for (QChar c : chars) {
        QChar key = c;
        if (OnKeyPress)
            OnKeyPress(this, key);
        if (!key.isNull())
            fModel.keyPress(key);
    }
    pushToBox();
}

void TEditNum::reformatForeignEdit()
{
    const int p = int(text().length()) - cursorPosition();
    fModel.setText(text());
    fModel.Reformat();
    fModel.setCaret(int(fModel.text().length()) - p);
    pushToBox();
}

void TEditNum::keyPressEvent(QKeyEvent *event)
{
    if (isReadOnly()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // Ctrl+Backspace and Ctrl+Delete take a whole word, as in every edit: the
    // line edit deletes it, and the rest is brought back into the mask.
    const bool word =
        (event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier)) ==
        Qt::ControlModifier;
    if (VirtualKeyOf(event->key()) == VK_DELETE && !word) {
        fModel.keyDelete();
        pushToBox();
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        typeChars(QApplication::clipboard()->text());
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Cut)) {
        copy();
        pullFromBox();
        fModel.deleteSelection();
        pushToBox();
        event->accept();
        return;
    }
    if (VirtualKeyOf(event->key()) == VK_BACK && !word) {
        // An editing key: the typed-character filter (OnKeyPress) never drops it.
        pullFromBox();
        fModel.keyPress(QLatin1Char('\b'));
        pushToBox();
        event->accept();
        return;
    }
    if (NumericEditKeys::passes(event)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    const QString chars = event->text();
    const bool command = event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
    const bool printable = !chars.isEmpty() && std::all_of(chars.begin(), chars.end(),
                                                           [](QChar c) { return c.isPrint(); });
    if (printable && !command) {
        typeChars(chars);
        event->accept();
        return;
    }
    // Moving, selecting and copying are the line edit's own.
    QLineEdit::keyPressEvent(event);
}

void TEditNum::keyReleaseEvent(QKeyEvent *event)
{
    if (OnKeyUp)
        OnKeyUp(this, event->key(), event->modifiers());
    QLineEdit::keyReleaseEvent(event);
}

void TEditNum::inputMethodEvent(QInputMethodEvent *event)
{
    // A composition in progress is not shown; the committed text is typed.
    if (!isReadOnly() && !event->commitString().isEmpty())
        typeChars(event->commitString());
    event->accept();
}

void TEditNum::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // Entered by Tab or a click the text is selected, so that a number typed
    // replaces it; entered otherwise the caret goes before the decimals.
    if (NumericEditKeys::selectsOnEntry(event->reason())) {
        selectAll();
        return;
    }
    pullFromBox();
    fModel.enter();
    pushToBox();
}

} // namespace korz
