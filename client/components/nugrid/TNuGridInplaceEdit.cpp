/*
 * Extends the grid's in-place editor so that each cell is edited according to its column.
 * UpdateContents reads the current column and picks a plain, ellipsis or pick-list style, loads
 * the grid's edit mask, and sets the read-only state, the alignment and a right text margin that
 * leaves room for the button. The pick list is created the first time a pick-list column is edited
 * and is kept after that. DropDown fills, sizes and places the list, and CloseUp hides it and can
 * write the chosen item into the grid's current cell. The key and mouse handlers send input to the
 * open list or raise the grid's OnEditButtonClick, while tracking_ and pressed_ follow a drag that
 * starts on the editor and may carry on into the list.
 */
#include "components/nugrid/TNuGridInplaceEdit.h"

#include "components/nugrid/TNuGrid.h"
#include "platform/Big5Text.h"
#include "platform/VirtualKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>

namespace korz
{

// The button is as wide as a scroll bar in the grid's style.
TNuGridInplaceEdit::TNuGridInplaceEdit(TNuGrid *grid)
    : TInplaceEdit(grid), nuGrid_(grid),
      buttonWidth_(grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent))
{
}

TNuGridInplaceEdit::~TNuGridInplaceEdit()
{
    // The editor deletes the list it created in setEditStyle; activeList_ only points at that same
    // object.
    delete pickList_;
}

// Checks Col against the collection first, so Items never throws here. Callers read null as a
// column with defaults: simple style, left alignment and 7 drop-down rows.
TColumn *TNuGridInplaceEdit::currentColumn() const
{
    const int col = nuGrid_->Col();
    if (col < 0 || col >= nuGrid_->Columns().Count())
        return nullptr;
    return &nuGrid_->Columns().Items(col);
}

QRect TNuGridInplaceEdit::ButtonRect() const
{
    // The button covers the rightmost buttonWidth_ pixels at full height. BoundsChanged reserves
    // the same width as the right text margin, so text does not run under the button.
    return QRect(width() - buttonWidth_, 0, buttonWidth_, height());
}

void TNuGridInplaceEdit::setEditStyle(TEditStyle style)
{
    // The list is created only on the first switch to esPickList and is then reused for every
    // later pick-list cell. activeList_ is null in every other style, and DropDown and paintEvent
    // use that to tell whether a list can open. A mouse release closes the list, accepting the
    // item only when the release falls inside the list.
    if (style == esPickList && !pickList_) {
        pickList_ = new NuGrid::TPopupListbox(this);
        pickList_->OnMouseRelease = [this](bool inside) { CloseUp(inside); };
    }
    editStyle_ = style;
    activeList_ = style == esPickList ? pickList_ : nullptr;
    update();
}

void TNuGridInplaceEdit::UpdateContents()
{
    // Closes a list that is still open from the previous cell without accepting it, so that list
    // cannot write into the new cell.
    if (listVisible_)
        CloseUp(false);
    TColumn *column = currentColumn();
    TEditStyle style = esSimple;
    // An ellipsis button comes first. cbsAuto gives a pick list only for a column that has
    // pick-list items and is not read-only. Every other case, including no column, stays esSimple.
    if (column) {
        if (column->ButtonStyle() == cbsEllipsis)
            style = esEllipsis;
        else if (column->ButtonStyle() == cbsAuto && column->HasPickList() && !column->ReadOnly())
            style = esPickList;
    }
    setEditStyle(style);
    setReadOnly(column && column->ReadOnly());
    // The mask stays empty when the grid has no OnGetEditMask handler.
    QString mask;
    if (nuGrid_->OnGetEditMask)
        nuGrid_->OnGetEditMask(nuGrid_, nuGrid_->Col(), nuGrid_->Row(), mask);
    mask_ = EditMaskFormat(mask);
    setInputMask(mask_.InputMask()); // before the text, which it formats
    TInplaceEdit::UpdateContents();  // text, and the column's MaxLength as limit
    // Runs after setEditStyle, so the right margin fits the style that was just chosen.
    BoundsChanged();
}

QString TNuGridInplaceEdit::EditText() const
{
    // With a mask, the displayed text (shaped by the input mask) goes through the mask's Text.
    // Without a mask, the plain text is returned.
    return mask_.IsMasked() ? mask_.Text(displayText()) : text();
}

void TNuGridInplaceEdit::BoundsChanged()
{
    TColumn *column = currentColumn();
    // Takes the column's horizontal alignment, or left when there is no column. Text is always
    // centred vertically.
    alignment_ = column ? column->Alignment() : taLeftJustify;
    setAlignment(alignment_ == taRightJustify ? Qt::AlignRight | Qt::AlignVCenter
                 : alignment_ == taCenter     ? Qt::AlignHCenter | Qt::AlignVCenter
                                              : Qt::AlignLeft | Qt::AlignVCenter);
    // The right margin equals the button width for the ellipsis and pick-list styles, and is 0 for
    // the plain style.
    setTextMargins(2, 2, editStyle_ != esSimple ? buttonWidth_ : 0, 0);
}

void TNuGridInplaceEdit::DropDown()
{
    // Does nothing when the list is already open or the current style has no list.
    if (listVisible_ || !activeList_)
        return;
    TColumn *column = currentColumn();
    NuGrid::TPopupListbox &list = *activeList_;
    list.setFont(font());
    list.SetItems(column ? column->PickList() : std::vector<QString>{});
    // The list shows at most DropDownRows rows (7 without a column), plus 4 pixels. For example,
    // 12 items with 7 rows and an item height of 16 give 7*16+4 = 116 pixels.
    const unsigned rows = column ? column->DropDownRows() : 7;
    const int count = list.count();
    // The comparison is done unsigned because DropDownRows is unsigned; count is never negative.
    const int shown = static_cast<unsigned>(count) < rows ? count : static_cast<int>(rows);
    const int listHeight = shown * list.ItemHeight() + 4;
    // Selects the first item whose text equals the editor's text exactly. Failing that it selects
    // the first item, or nothing when the list is empty.
    int exact = -1;
    for (int i = 0; i < count && exact < 0; ++i)
        if (list.item(i)->text() == text())
            exact = i;
    list.setCurrentRow(exact >= 0 ? exact : (count > 0 ? 0 : -1));
    // As wide as its longest item: the text with the item's margins, the
    // frame and, when not every item shows, the scroll bar.
    const QFontMetrics fm(list.font());
    const int margin =
        2 * (list.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &list) + 1);
    int listWidth = 0;
    for (int i = 0; i < count; ++i)
        listWidth = std::max(listWidth, fm.horizontalAdvance(list.item(i)->text()) + margin);
    listWidth += 2 * list.frameWidth();
    if (count > shown)
        listWidth += list.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &list);
    // The list is never narrower than the editor.
    listWidth = std::max(listWidth, width());
    // The list opens below the editor. When it would go past the bottom of the screen, it opens
    // above instead, with its bottom at the editor's top.
    QPoint at = mapToGlobal(QPoint(0, height()));
    const QScreen *screen = this->screen();
    if (screen && at.y() + listHeight > screen->geometry().bottom())
        at.setY(mapToGlobal(QPoint(0, 0)).y() - listHeight);
    list.setGeometry(at.x(), at.y(), listWidth, listHeight);
    list.show();
    listVisible_ = true;
    update();
    // Focus stays in the editor, so its KeyDown and KeyPress keep steering the open list.
    setFocus();
}

void TNuGridInplaceEdit::CloseUp(bool accept)
{
    if (!listVisible_)
        return;
    // Releases a grab left over from a press that opened the list.
    if (QWidget::mouseGrabber() == this)
        releaseMouse();
    tracking_ = false;
    NuGrid::TPopupListbox &list = *activeList_;
    // The selection is read before the list is hidden. With no current item it is an empty string.
    const QString chosen = list.currentItem() ? list.currentItem()->text() : QString();
    list.hide();
    listVisible_ = false;
    update();
    // The chosen text goes through toBig5 before SetCells. Accepting with no current item writes
    // that empty text into the cell.
    if (accept)
        nuGrid_->SetCells(nuGrid_->Col(), nuGrid_->Row(), toBig5(chosen));
    // Also without a choice: Escape in the grid then puts the loaded text back.
    SetModified(true);
}

void TNuGridInplaceEdit::KeyDown(int &Key, TShiftState Shift)
{
    // In the pick-list style with the list open, Enter accepts and Escape cancels (both without
    // Alt). Alt+Up or Alt+Down opens the list, or closes it and accepts. Clearing Key keeps the
    // base editor from acting on these keys too.
    const VirtualKey vk = VirtualKeyOf(Key);
    const bool enter = vk == VK_RETURN;
    if (editStyle_ == esPickList) {
        const bool alt = (Shift & ssAlt) != 0;
        if (listVisible_ && !alt && (enter || vk == VK_ESCAPE)) {
            CloseUp(enter);
            Key = 0;
            return;
        }
        if (alt && (vk == VK_UP || vk == VK_DOWN)) {
            if (listVisible_)
                CloseUp(true);
            else
                DropDown();
            Key = 0;
            return;
        }
        if (listVisible_ && Key != 0) {
            // Keys move in the open list, not in the editor.
            if (vk == VK_BACK) {
                activeList_->KeyChar(QChar(kCharBack));
            } else if (vk == VK_UP || vk == VK_DOWN || vk == VK_PRIOR || vk == VK_NEXT ||
                       vk == VK_HOME || vk == VK_END) {
                QKeyEvent press(QEvent::KeyPress, Key, Qt::NoModifier);
                QApplication::sendEvent(activeList_, &press);
            } else {
                // Leaves through this path before the base KeyDown, with Key unchanged.
                return; // characters reach the list as key presses
            }
            Key = 0;
            return;
        }
    }
    // Ctrl+Enter with Shift and Alt up raises OnEditButtonClick on an ellipsis column, and the
    // base handler is skipped.
    if (enter && editStyle_ == esEllipsis && (Shift & (ssShift | ssAlt | ssCtrl)) == ssCtrl) {
        if (nuGrid_->OnEditButtonClick)
            nuGrid_->OnEditButtonClick(nuGrid_);
        Key = 0;
        return;
    }
    // Any other Enter first reports the cell to OnCellReturned, and the base KeyDown still runs
    // after it.
    if (enter && nuGrid_->OnCellReturned)
        nuGrid_->OnCellReturned(this, nuGrid_->Col(), nuGrid_->Row());
    TInplaceEdit::KeyDown(Key, Shift);
}

void TNuGridInplaceEdit::KeyPress(QChar &Key)
{
    // On a LimitToList column, a printable character (code 32 or above) opens the list first.
    // While the list is open, every character goes to its KeyChar and is cleared, so the editor's
    // text stays the same.
    if (editStyle_ == esPickList) {
        TColumn *column = currentColumn();
        if (!listVisible_ && Key.unicode() >= 32 && column && column->LimitToList())
            DropDown();
        if (listVisible_) {
            activeList_->KeyChar(Key);
            Key = QChar(0);
            return;
        }
    }
    TInplaceEdit::KeyPress(Key);
}

void TNuGridInplaceEdit::paintEvent(QPaintEvent *event)
{
    TInplaceEdit::paintEvent(event);
    // No button is drawn for plain or read-only editors; the base painting stays as it is.
    if (editStyle_ == esSimple || isReadOnly())
        return;
    QPainter p(this);
    const QRect r = ButtonRect();
    if (editStyle_ == esPickList) {
        QStyleOptionComboBox opt;
        opt.initFrom(this);
        opt.rect = r;
        opt.subControls = QStyle::SC_ComboBoxArrow;
        // The arrow is drawn disabled when no list exists and sunken while the mouse holds it
        // down.
        if (!activeList_)
            opt.state &= ~QStyle::State_Enabled;
        if (pressed_)
            opt.state |= QStyle::State_Sunken;
        style()->drawComplexControl(QStyle::CC_ComboBox, &opt, &p, this);
        return;
    }
    QStyleOptionButton opt;
    opt.initFrom(this);
    opt.rect = r;
    opt.state |= pressed_ ? QStyle::State_Sunken : QStyle::State_Raised;
    style()->drawControl(QStyle::CE_PushButton, &opt, &p, this);
    // The ellipsis is three square dots of side height/8 (at least 1), spaced 2w apart and shifted
    // one pixel right while pressed. For example, a height of 20 gives w = 2 and dots at -4, 0 and
    // +4 from the centre.
    const int w = std::max(1, height() / 8);
    const int x = r.width() / 2 - 1 + (pressed_ ? 1 : 0);
    const int top = r.top() + x + 3 - (r.width() - r.height()) / 2;
    // The upper bound is raised to at least r.top(), so std::clamp always gets low <= high; the
    // dots stay inside the button.
    const int y = std::clamp(top, r.top(), std::max(r.top(), r.bottom() - w));
    for (int i = -1; i <= 1; ++i)
        p.fillRect(r.left() + x + 2 * w * i, y, w, w, Qt::black);
}

void TNuGridInplaceEdit::mousePressEvent(QMouseEvent *event)
{
    // Only left presses on an ellipsis or pick-list editor are handled here. On an ellipsis editor
    // such a press raises OnEditButtonClick wherever it lands.
    if (event->button() != Qt::LeftButton || editStyle_ == esSimple) {
        TInplaceEdit::mousePressEvent(event);
        return;
    }
    event->accept();
    if (editStyle_ == esEllipsis) {
        if (nuGrid_->OnEditButtonClick)
            nuGrid_->OnEditButtonClick(nuGrid_);
        return;
    }
    // A press while the list is open just closes it, without accepting.
    if (listVisible_) {
        CloseUp(false);
        return;
    }
    // The grab keeps moves coming to the editor after the list opens over it, so mouseMoveEvent
    // can hand the drag over to the list.
    grabMouse();
    tracking_ = true;
    // pressed_ is set only when the press landed on the button, and that decides whether the arrow
    // is drawn sunken.
    pressed_ = ButtonRect().contains(event->position().toPoint());
    update();
    DropDown();
}

void TNuGridInplaceEdit::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    // The arrow cursor shows over the button and the I-beam everywhere else.
    setCursor(editStyle_ != esSimple && ButtonRect().contains(pos) ? Qt::ArrowCursor
                                                                   : Qt::IBeamCursor);
    if (!tracking_) {
        TInplaceEdit::mouseMoveEvent(event);
        return;
    }
    event->accept();
    const bool over = ButtonRect().contains(pos);
    if (over != pressed_) {
        pressed_ = over;
        update();
    }
    // When the drag reaches the open list, tracking ends, which releases the grab. A left press
    // built at the same point is then sent to the list's viewport, so the list takes over the drag
    // from there.
    if (listVisible_ && activeList_) {
        const QPoint onList = activeList_->mapFromGlobal(mapToGlobal(pos));
        if (activeList_->rect().contains(onList)) {
            stopTracking();
            QMouseEvent press(QEvent::MouseButtonPress, onList, activeList_->mapToGlobal(onList),
                              Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(activeList_->viewport(), &press);
        }
    }
}

// Ends a drag that mousePressEvent started, and repaints only when the button was drawn sunken.
void TNuGridInplaceEdit::stopTracking()
{
    if (QWidget::mouseGrabber() == this)
        releaseMouse();
    tracking_ = false;
    if (pressed_) {
        pressed_ = false;
        update();
    }
}

void TNuGridInplaceEdit::mouseReleaseEvent(QMouseEvent *event)
{
    // Read before stopTracking clears pressed_. The release raises OnEditButtonClick only on an
    // ellipsis editor whose button was drawn pressed.
    const bool wasPressed = pressed_;
    if (tracking_) {
        stopTracking();
        event->accept();
    } else {
        TInplaceEdit::mouseReleaseEvent(event);
    }
    if (event->button() == Qt::LeftButton && editStyle_ == esEllipsis && wasPressed &&
        nuGrid_->OnEditButtonClick)
        nuGrid_->OnEditButtonClick(nuGrid_);
}

void TNuGridInplaceEdit::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Double clicks on the button are accepted here, so they never reach the base editor.
    if (editStyle_ != esSimple && ButtonRect().contains(event->position().toPoint())) {
        event->accept();
        return;
    }
    TInplaceEdit::mouseDoubleClickEvent(event);
}

void TNuGridInplaceEdit::focusOutEvent(QFocusEvent *event)
{
    // Losing focus closes an open list without accepting its item.
    if (listVisible_)
        CloseUp(false);
    TInplaceEdit::focusOutEvent(event);
}

} // namespace korz
