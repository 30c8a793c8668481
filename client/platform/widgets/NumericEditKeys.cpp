#include "platform/widgets/NumericEditKeys.h"

#include "platform/VirtualKeys.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace korz
{

bool NumericEditKeys::passes(const QKeyEvent *key)
{
    const VirtualKey vk = VirtualKeyOf(key->key());
    switch (vk) {
    case VK_TAB: // Tab and Shift+Tab move the focus, as in every field
    case VK_BACK:
    case VK_DELETE:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
        return true;
    default:
        break;
    }
    if (!(key->modifiers() & Qt::ControlModifier))
        return false;
    return vk == VirtualKeyOfLetter('A') || vk == VirtualKeyOfLetter('C') ||
           vk == VirtualKeyOfLetter('V');
}

bool NumericEditKeys::changesNoText(const QKeyEvent *key)
{
    const VirtualKey vk = VirtualKeyOf(key->key());
    switch (vk) {
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_HOME:
    case VK_END:
        return true;
    default:
        break;
    }
    return (key->modifiers() & Qt::ControlModifier) &&
           (vk == VirtualKeyOfLetter('A') || vk == VirtualKeyOfLetter('C'));
}

bool NumericEditKeys::selectsOnEntry(Qt::FocusReason reason)
{
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
           reason == Qt::MouseFocusReason;
}

QString NumericEditKeys::typedInto(const QLineEdit *edit)
{
    QString text = edit->text();
    if (edit->hasSelectedText())
        text.remove(edit->selectionStart(), edit->selectionLength());
    return text;
}

int NumericEditKeys::typedAt(const QLineEdit *edit)
{
    return edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
}

void NumericEditKeys::install(QLineEdit *edit)
{
    if (edit)
        new NumericEditKeys(edit);
}

NumericEditKeys::NumericEditKeys(QLineEdit *edit) : QObject(edit), edit_(edit)
{
    edit->installEventFilter(this);
}

bool NumericEditKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != edit_)
        return false;
    switch (event->type()) {
    case QEvent::FocusIn: {
        // Tab selects by itself; any other entry (a click, the window coming
        // to the front with the field focused) waits for the first click.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        clickSelects_ = reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason;
        break;
    }
    case QEvent::FocusOut:
    case QEvent::KeyPress:
        // Typed at the caret first: later clicks place the caret.
        clickSelects_ = false;
        break;
    case QEvent::MouseButtonRelease:
        if (clickSelects_) {
            clickSelects_ = false;
            // The edit ends its click first; then the whole text is selected.
            static_cast<QObject *>(edit_)->event(event);
            edit_->selectAll();
            return true;
        }
        break;
    default:
        break;
    }
    return false;
}

} // namespace korz
