/*
 * Runs the column grid's drop-down list as a separate top-level tool window that stays on top and
 * never takes focus or activation. Typed characters build a search prefix that selects the first
 * matching item; a gap of more than 2000 ms on the injectable Clock restarts the prefix. Key
 * events become KeyChar calls, and OnMouseRelease reports whether a left-button release landed
 * inside the list.
 */
#include "components/nugrid/NuGridPopupListbox.h"
#include "platform/VirtualKeys.h"
#include "platform/widgets/StayOnTop.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>

namespace korz::NuGrid
{

namespace
{
// One static timer, shared by every list, started on the first call; values count from that
// moment.
qint64 monotonicMs()
{
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    return timer.elapsed();
}
} // namespace

// No parent, so the list is its own window; the owner only lends its font.
TPopupListbox::TPopupListbox(QWidget *owner) : QListWidget(nullptr), Clock(monotonicMs)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    // Without activation and focus, the grid's editor keeps the keyboard while the list is shown.
    StayOnTop::keep(this);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::Box);
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (owner)
        setFont(owner->font());
    hide();
}

void TPopupListbox::SetItems(const std::vector<QString> &items)
{
    clear();
    for (const QString &text : items) {
        auto *item = new QListWidgetItem(text, this);
        // Width 0 leaves the width to the view; each row is ItemHeight (11) pixels high.
        item->setSizeHint(QSize(0, ItemHeight()));
    }
}

void TPopupListbox::KeyChar(QChar ch)
{
    // 8 is Backspace and 27 is Escape: both clear the search without selecting anything.
    if (ch.unicode() == 8 || ch.unicode() == 27) {
        searchText_.clear();
        return;
    }
    // Other control characters are ignored and do not count as a key for the pause timer.
    if (ch.unicode() < 32)
        return;
    // A cleared Clock falls back to the shared timer.
    const qint64 now = Clock ? Clock() : monotonicMs();
    // The first key after construction never clears; with keys at 0 and 2500 ms, the second starts
    // a new search.
    if (hadKey_ && now - lastKey_ > 2000)
        searchText_.clear();
    lastKey_ = now;
    hadKey_ = true;
    // Past 32 characters new ones are dropped, but the search still runs on the kept prefix.
    if (searchText_.size() < 32)
        searchText_ += ch;
    // The first item in list order whose text starts with the prefix, in any case, becomes
    // current; with no match, the current row stays.
    for (int i = 0; i < count(); ++i) {
        if (item(i)->text().startsWith(searchText_, Qt::CaseInsensitive)) {
            setCurrentRow(i);
            break;
        }
    }
}

void TPopupListbox::keyPressEvent(QKeyEvent *event)
{
    const QString text = event->text();
    const VirtualKey vk = VirtualKeyOf(event->key());
    if (vk == VK_BACK || vk == VK_ESCAPE) {
        // Both keys go through KeyChar, so they clear the search, not the list's default handling.
        KeyChar(QChar(vk == VK_BACK ? kCharBack : kCharEscape));
        event->accept();
        return;
    }
    // Only one printable character without Ctrl counts as typing; arrows, paging and shortcuts
    // fall to QListWidget.
    if (text.size() == 1 && text[0].unicode() >= 32 &&
        !(event->modifiers() & Qt::ControlModifier)) {
        KeyChar(text[0]);
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

void TPopupListbox::mouseReleaseEvent(QMouseEvent *event)
{
    // The base handles the release first; the inside test uses the widget's own rectangle, so a
    // drag that ends outside reports false.
    QListWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && OnMouseRelease)
        OnMouseRelease(rect().contains(event->position().toPoint()));
}

} // namespace korz::NuGrid
