#include "platform/widgets/DatePicker.h"

#include "platform/Clock.h"

#include <QEvent>
#include <QLineEdit>

namespace korz
{

DatePicker::DatePicker(QWidget *parent) : QDateEdit(parent)
{
    setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    setCalendarPopup(true);
    setDate(Clock::today());
    // The text is clicked in the edit inside, which places the cursor there.
    lineEdit()->installEventFilter(this);
}

bool DatePicker::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonRelease) {
        // The press has placed the cursor and made its field the current one.
        const bool handled = QDateEdit::eventFilter(watched, event);
        setSelectedSection(currentSection());
        return handled;
    }
    return QDateEdit::eventFilter(watched, event);
}

} // namespace korz
