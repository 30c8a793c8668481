#include "platform/widgets/EditWordBreak.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>

namespace korz
{

namespace
{

QPointer<EditWordBreak> &installed()
{
    static QPointer<EditWordBreak> filter;
    return filter;
}

// Widens the edit's selection to the run of non-blank characters at the
// caret position `at`, when the selection lies inside that run. The run takes
// the characters on both sides of the position, so a click on either half of
// a character finds it. A selection reaching past the run is not the edit's
// word and is left as it is.
void selectRun(QLineEdit *edit, int at)
{
    const QString text = edit->text();
    int first = at;
    int last = at;
    while (first > 0 && !text[first - 1].isSpace())
        --first;
    while (last < text.size() && !text[last].isSpace())
        ++last;
    if (first == last || !edit->hasSelectedText())
        return;
    const int start = edit->selectionStart();
    if (start < first || start + edit->selectionLength() > last)
        return;
    edit->setSelection(first, last - first);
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
    if (event->type() != QEvent::MouseButtonDblClick || event == delivering_)
        return false;
    auto *edit = qobject_cast<QLineEdit *>(watched);
    auto *mouse = static_cast<QMouseEvent *>(event);
    // A password's blanks stay hidden; a date editor's double-click is its section's.
    if (!edit || mouse->button() != Qt::LeftButton || edit->echoMode() != QLineEdit::Normal ||
        qobject_cast<QDateTimeEdit *>(edit->parentWidget()))
        return false;
    const QString text = edit->text();
    const int at = edit->cursorPositionAt(mouse->position().toPoint());
    // The edit (and whoever watches it) handles the double-click as ever: its
    // own word selection, the triple-click that follows, a button area that
    // ignores it. What it selected is widened afterwards.
    QPointer<QLineEdit> alive(edit);
    bool selected = false;
    const QMetaObject::Connection watch =
        connect(edit, &QLineEdit::selectionChanged, this, [&selected] { selected = true; });
    delivering_ = event;
    QCoreApplication::sendEvent(edit, event);
    delivering_ = nullptr;
    disconnect(watch);
    if (selected && alive && alive->text() == text)
        selectRun(alive, at);
    // Handed on already, to the parents too when the edit left it.
    event->accept();
    return true;
}

} // namespace korz
