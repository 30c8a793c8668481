/*
 * The coloured grid's cell editor. UpdateContents reads the current cell's alignment, edit style,
 * limits and list restriction from the grid, and the style decides whether a button is drawn in
 * the right text margin and whether a pop-up pick list is available. Qt key events pass through
 * keyPressEvent, where pick-list keys are handled or sent to the open list. Virtual keys go
 * through KeyDown and characters through KeyPress, each passing numeric limits (plain cells) or
 * FilterListKey (list-restricted cells). Enter posts the grid's accept step and Esc restores
 * StartText and posts the cancel step, both only while EditorCol and EditorRow name a cell.
 */
#include "components/rosegrid/TRxInplaceEdit.h"

#include "components/rosegrid/RoseEditFilter.h"
#include "components/rosegrid/TRoseColoredGrid.h"
#include "components/rosegrid/TRosePopupListbox.h"
#include "platform/Big5Text.h"
#include "platform/VirtualKeys.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>

namespace korz
{

namespace
{
// Rows shown before the list scrolls; also the step of Page Up and Page Down in FilterListKey.
constexpr int kVisibleItems = 8;
// Lower bound in pixels for a row's height when the list's own size hint is smaller.
constexpr int kItemHeight = 11;
} // namespace

// rose_ is the grid itself, typed as TRoseColoredGrid; every cell query below goes through it.
TRxInplaceEdit::TRxInplaceEdit(TRoseColoredGrid *grid) : TInplaceEdit(grid), rose_(grid) {}

TRxInplaceEdit::~TRxInplaceEdit()
{
    // The list has this editor as its Qt parent; deleting it first removes it from the parent's
    // children, so it is not deleted twice.
    delete pickList_;
}

int TRxInplaceEdit::ButtonWidth() const
{
    // The button is as wide as the style's scroll bar, the same width OpenPickList adds for the
    // list's scroll bar.
    return style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

TRosePopupListbox *TRxInplaceEdit::ActiveList() const
{
    // Null for ieSimple and ieEllipsis even when pickList_ still exists from an earlier pick-list
    // cell.
    return editStyle_ == iePickList || editStyle_ == ieDescendingPickList ? pickList_ : nullptr;
}

void TRxInplaceEdit::SetEditAlignment(TAlignment Value)
{
    if (editAlignment_ == Value)
        return;
    editAlignment_ = Value;
    // Anything other than right or centre justification is shown left-aligned, always vertically
    // centred.
    setAlignment(Value == taRightJustify ? Qt::AlignRight | Qt::AlignVCenter
                 : Value == taCenter     ? Qt::AlignHCenter | Qt::AlignVCenter
                                         : Qt::AlignLeft | Qt::AlignVCenter);
}

void TRxInplaceEdit::SetStyle(TInplaceEditStyle Value)
{
    // The early return means margins and repaint happen only on a real style change.
    if (editStyle_ == Value)
        return;
    editStyle_ = Value;
    if (Value == iePickList || Value == ieDescendingPickList) {
        // The list and its search list are made on the first pick-list style and kept for later
        // cells, even after a switch back to a plain edit.
        if (!pickList_) {
            pickList_ = new TRosePopupListbox(this);
            pickList_->OnMouseUp = [this](Qt::MouseButton b, int x, int y) {
                pickListMouseUp(b, x, y);
            };
            searchList_ = std::make_unique<TCaseStrings>();
        }
        // Set on every pick-list style, since a kept list may move between ascending and
        // descending cells.
        searchList_->SetAscending(Value != ieDescendingPickList);
    }
    // Reserves or frees the button's text margin for the new style.
    BoundsChanged();
    update();
}

void TRxInplaceEdit::UpdateContents()
{
    // Alignment and style come first: ActiveList and editStyle_ below depend on the style of this
    // cell. Limits and restriction are reset so nothing carries over from the previous cell.
    SetEditAlignment(rose_->GetCellEditAlign(rose_->Col(), rose_->Row()));
    SetStyle(rose_->GetCellEditStyle(rose_->Col(), rose_->Row()));
    validateWithList_ = false;
    limits_ = TEditLimits();
    if (ActiveList()) {
        // A list-restricted cell fills its list now, because FilterListKey searches it on every
        // key; unrestricted lists are filled when opened.
        validateWithList_ = rose_->InquireValidateEditWithList(rose_->Col(), rose_->Row());
        if (validateWithList_ && rose_->OnGetPicklist)
            fillPickList();
    } else if (editStyle_ == ieSimple) {
        // Only plain edits read limits; FilterNumericKey uses them in KeyDown and KeyPress.
        rose_->GetCellEditInfo(rose_->Col(), rose_->Row(), limits_);
    }
    TInplaceEdit::UpdateContents();
}

void TRxInplaceEdit::fillPickList()
{
    std::vector<std::string> items;
    // Items arrive as Big5 bytes: the list shows them converted, the search list keeps the raw
    // bytes.
    rose_->GetPickList(rose_->Col(), rose_->Row(), items);
    pickList_->clear();
    for (const std::string &s : items)
        pickList_->addItem(fromBig5(s));
    rebuildSearchList(items);
}

void TRxInplaceEdit::rebuildSearchList(const std::vector<std::string> &items)
{
    searchList_->Clear();
    for (size_t i = 0; i < items.size(); ++i)
        searchList_->Add(items[i], int(i));
}

// ---- button ------------------------------------------------------------------------

QRect TRxInplaceEdit::buttonRect() const
{
    // An empty rect means no button; inButton is then false everywhere and paintEvent draws
    // nothing extra.
    if (editStyle_ == ieSimple)
        return QRect();
    // The button covers the full height at the right edge, inside the margin BoundsChanged
    // reserves.
    return QRect(width() - ButtonWidth(), 0, ButtonWidth(), height());
}

bool TRxInplaceEdit::inButton(const QPoint &p) const
{
    return buttonRect().contains(p);
}

void TRxInplaceEdit::BoundsChanged()
{
    // The right margin keeps text from running under the button.
    setTextMargins(0, 0, editStyle_ == ieSimple ? 0 : ButtonWidth(), 0);
    if (editStyle_ == ieSimple)
        SelectAll();
}

void TRxInplaceEdit::paintEvent(QPaintEvent *event)
{
    // The base paints the text first; the button is drawn over the reserved margin.
    TInplaceEdit::paintEvent(event);
    const QRect r = buttonRect();
    if (r.isEmpty())
        return;
    QPainter p(this);
    QStyleOptionButton opt;
    opt.initFrom(this);
    opt.rect = r;
    // Sunken while pressed_, so the button looks held for as long as the pointer stays on it.
    opt.state = QStyle::State_Enabled | (pressed_ ? QStyle::State_Sunken : QStyle::State_Raised);
    style()->drawControl(QStyle::CE_PushButtonBevel, &opt, &p, this);
    if (editStyle_ == ieEllipsis) {
        // Dot gap g is kept between 1 and 3. For a 16-pixel button g = (16 - 12) / 2 = 2, the
        // three 2-pixel dots span 6 + 2*2 = 10 pixels, and x starts (16 - 10) / 2 = 3 pixels in.
        const int g = std::clamp((ButtonWidth() - 12) / 2, 1, 3);
        int x = r.left() + (ButtonWidth() - 6 - 2 * g) / 2 + (pressed_ ? 1 : 0);
        const int y = r.top() + (height() - 2) / 2;
        for (int i = 0; i < 3; ++i, x += g + 2)
            p.fillRect(x, y, 2, 2, Qt::black);
    } else {
        QStyleOption arrow;
        arrow.initFrom(this);
        // Arrow inset 3 pixels and shifted one pixel down and right while pressed, matching the
        // sunken bevel.
        arrow.rect = r.adjusted(3, 3, -3, -3).translated(pressed_ ? 1 : 0, pressed_ ? 1 : 0);
        // Drawn disabled when no pick list is active for the style.
        if (!ActiveList())
            arrow.state &= ~QStyle::State_Enabled;
        style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, &p, this);
    }
}

void TRxInplaceEdit::trackEditButton(int X, int Y)
{
    // pressed_ follows whether the pointer is over the button; a repaint happens only when that
    // changes.
    const bool now = inButton(QPoint(X, Y));
    if (now != pressed_) {
        pressed_ = now;
        update(buttonRect());
    }
}

void TRxInplaceEdit::stopButtonTracking()
{
    if (!tracking_)
        return;
    // (-1, -1) is outside any button rect, so this clears pressed_ and repaints the raised button.
    trackEditButton(-1, -1);
    tracking_ = false;
}

void TRxInplaceEdit::mousePressEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    // Only a left press on a styled edit's button is handled here; all other presses go to the
    // base edit.
    if (event->button() == Qt::LeftButton && editStyle_ != ieSimple && inButton(p)) {
        // A press while the list is open closes it and keeps the text as it is.
        if (listVisible_) {
            ClosePickList(false);
        } else {
            // Tracking makes moves and the release follow the button. A pick list opens on the
            // press with the current text to preselect; an ellipsis click waits for the release.
            tracking_ = true;
            trackEditButton(p.x(), p.y());
            if (ActiveList())
                OpenPickList(text());
        }
        event->accept();
        return;
    }
    TInplaceEdit::mousePressEvent(event);
}

void TRxInplaceEdit::mouseMoveEvent(QMouseEvent *event)
{
    if (tracking_) {
        const QPoint p = event->position().toPoint();
        trackEditButton(p.x(), p.y());
        // A press on the button may be dragged into the list.
        if (listVisible_ && pickList_->rect().contains(
                                pickList_->mapFromGlobal(event->globalPosition().toPoint()))) {
            stopButtonTracking();
            pickList_->setCurrentRow(pickList_->row(pickList_->itemAt(
                pickList_->viewport()->mapFromGlobal(event->globalPosition().toPoint()))));
        }
        // While tracking, the base edit sees no moves, so dragging never selects text.
        return;
    }
    // Arrow cursor over the button, text cursor elsewhere.
    if (editStyle_ != ieSimple && inButton(event->position().toPoint()))
        setCursor(Qt::ArrowCursor);
    else
        setCursor(Qt::IBeamCursor);
    TInplaceEdit::mouseMoveEvent(event);
}

void TRxInplaceEdit::mouseReleaseEvent(QMouseEvent *event)
{
    // Saved first, because stopButtonTracking clears pressed_.
    const bool wasPressed = pressed_;
    if (tracking_) {
        stopButtonTracking();
        // pressed_ is true only when the release is over the button, so a press dragged off the
        // button does not click.
        if (event->button() == Qt::LeftButton && wasPressed && editStyle_ == ieEllipsis)
            rose_->EditButtonClick(EditorCol, EditorRow);
        event->accept();
        return;
    }
    TInplaceEdit::mouseReleaseEvent(event);
}

void TRxInplaceEdit::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Double clicks on the button are swallowed so the base edit does not act on them.
    if (editStyle_ != ieSimple && inButton(event->position().toPoint())) {
        event->accept();
        return;
    }
    TInplaceEdit::mouseDoubleClickEvent(event);
}

// ---- pick list -----------------------------------------------------------------------

void TRxInplaceEdit::OpenPickList(const QString &Value)
{
    TRosePopupListbox *list = ActiveList();
    // Does nothing if the list is already open or the style has no pick list.
    if (listVisible_ || !list)
        return;
    list->setFont(font());
    list->setPalette(palette());
    // Unrestricted lists are refilled on every open; restricted ones were filled in
    // UpdateContents.
    if (!validateWithList_)
        fillPickList();
    const int count = list->count();
    int itemHeight = std::max(kItemHeight, list->sizeHintForRow(0));
    // At most eight rows plus 4 pixels: 20 items of 15 pixels give 8 * 15 + 4 = 124, and 3 items
    // with an 11-pixel row give 37.
    const int h = std::min(count, kVisibleItems) * itemHeight + 4;
    // Starts with no current row, then takes the first item equal to Value ignoring case.
    list->setCurrentRow(-1);
    for (int i = 0; i < count; ++i)
        if (list->item(i)->text().compare(Value, Qt::CaseInsensitive) == 0) {
            list->setCurrentRow(i);
            break;
        }
    // As wide as its longest item as the list lays it out (the item's own
    // margins and the frame included), never sideways scrolled.
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A negative width hint is taken as 0.
    int w = std::max(0, list->sizeHintForColumn(0)) + 2 * list->frameWidth();
    // The scroll bar's width is added only when there are more rows than fit.
    if (count > kVisibleItems)
        w += style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // Never narrower than the editor.
    w = std::max(w, width());
    // Opens below the editor; if it would pass the screen's bottom, it is placed above so its
    // bottom meets the editor's top.
    QPoint at = mapToGlobal(QPoint(0, height()));
    const QScreen *screen = this->screen();
    if (screen && at.y() + h > screen->geometry().bottom())
        at = mapToGlobal(QPoint(0, -h));
    // Global coordinates, since the list is a top-level tool window.
    list->setGeometry(at.x(), at.y(), w, h);
    list->show();
    listVisible_ = true;
    update();
    // The list selects the first item that begins with the text.
    const int found = FindPrefix(searchList_.get(), toBig5(Value), true);
    // The search hit is used only when its item begins with Value (case-sensitive here) and Value
    // is not empty; otherwise the exact match found above stays.
    if (found >= 0 && !Value.isEmpty() && fromBig5((*searchList_)[found].Text).startsWith(Value))
        list->setCurrentRow((*searchList_)[found].Object);
}

void TRxInplaceEdit::ClosePickList(bool Accept)
{
    if (!listVisible_ || !pickList_)
        return;
    // The current item is read before the list is hidden.
    const QListWidgetItem *item =
        pickList_->currentRow() >= 0 ? pickList_->item(pickList_->currentRow()) : nullptr;
    pickList_->hide();
    listVisible_ = false;
    update();
    // Nothing selected keeps the text the user has.
    if (Accept && item && rose_->CanEditModify())
        setEditText(item->text(), int(item->text().size()));
}

void TRxInplaceEdit::pickListMouseUp(Qt::MouseButton button, int x, int y)
{
    // Only left-button releases act. x and y are list-client coordinates: a release inside
    // accepts, outside closes without accepting.
    if (button != Qt::LeftButton)
        return;
    ClosePickList(pickList_->rect().contains(x, y));
    // An Enter is then sent through KeyPress as if typed, so on a single-line edit a list click
    // also posts the accept step.
    QChar enter(kEnterChar);
    KeyPress(enter);
}

bool TRxInplaceEdit::pickListKeys(QKeyEvent *event)
{
    const VirtualKey key = VirtualKeyOf(event->key());
    const bool alt = event->modifiers() & Qt::AltModifier;
    // Alt+Up or Alt+Down opens the list, or closes it and takes the current item.
    if ((key == VK_UP || key == VK_DOWN) && alt) {
        if (listVisible_)
            ClosePickList(true);
        else
            OpenPickList(text());
        return true;
    }
    // Return and Esc only close an open list (Esc without taking the item); they are used up and
    // do not end the edit.
    if ((key == VK_RETURN || key == VK_ESCAPE) && !alt && listVisible_) {
        ClosePickList(key != VK_ESCAPE);
        return true;
    }
    return false;
}

void TRxInplaceEdit::selectListItem(int index)
{
    if (pickList_)
        pickList_->setCurrentRow(index);
}

TEditText TRxInplaceEdit::editState() const
{
    // With no selection, the caret stands as the selection start with length 0.
    if (!hasSelectedText())
        return {text(), cursorPosition(), 0};
    return {text(), selectionStart(), int(selectedText().size())};
}

void TRxInplaceEdit::setEditText(const QString &text, int caret)
{
    SetText(text);
    setCursorPosition(caret);
}

// Used for virtual keys (IsKeyDown true, from KeyDown) and characters (false, from KeyPress). It
// builds the text the key would make, searches the item list and writes back the matching part.
// Key is set to 0 when used, left as Enter so the caller ends the edit, or handed back as a
// navigation key. Example: items apple and apricot, text "ap", caret 2, typed 'r': t = "apr"; if
// the search returns apricot, the common part is 3 characters, one more than before, so the caret
// goes to 3 and apricot's row is selected.
bool TRxInplaceEdit::FilterListKey(TShiftState Shift, bool IsKeyDown, int &Key)
{
    const QString text = this->text();
    // The Esc character restores the text the edit started with.
    if (!IsKeyDown && Key == kEscChar) {
        setEditText(StartText, int(StartText.size()));
        Key = 0;
        return true;
    }
    // Other control characters are dropped; backspace, copy, tab, Enter, paste and cut go on.
    if (!IsKeyDown && Key < 32 && Key != kCharBack && Key != kCharCopy && Key != kCharTab &&
        Key != kEnterChar && Key != kCharPaste && Key != kCharCut) {
        Key = 0;
        return true;
    }
    int remembered = 0;
    bool enter = !IsKeyDown && Key == kEnterChar;
    if (IsKeyDown) {
        const VirtualKey vk = VirtualKeyOf(Key);
        const bool nav = vk == VK_PRIOR || vk == VK_NEXT || vk == VK_UP || vk == VK_DOWN ||
                         vk == VK_LEFT || vk == VK_RIGHT;
        // While the list is open, Page Up, Page Down, Up and Down move the current row and copy
        // its item in with the caret at 0; Left and Right only move the caret. With no current row
        // (-1), Up and Page Up go to row 0, Down to 0 and Page Down to 7 (when there are at least
        // 8 rows).
        if (listVisible_ && nav) {
            const int count = pickList_->count();
            if (count == 0)
                return false;
            if (vk == VK_LEFT || vk == VK_RIGHT) {
                setCursorPosition(cursorPosition() + (vk == VK_LEFT ? -1 : 1));
                Key = 0;
                return true;
            }
            int row = pickList_->currentRow();
            if (vk == VK_PRIOR)
                row = std::max(0, row - kVisibleItems);
            else if (vk == VK_NEXT)
                row = std::min(count - 1, row + kVisibleItems);
            else if (vk == VK_UP)
                row = row < 0 ? 0 : std::max(0, row - 1);
            else
                row = std::min(count - 1, row + 1);
            pickList_->setCurrentRow(row);
            setEditText(pickList_->item(row)->text(), 0);
            Key = 0;
            return true;
        }
        // With the list closed, a navigation key first completes the text like Enter and is handed
        // back afterwards, so the grid still moves.
        if (nav) {
            remembered = Key;
            enter = true;
        } else if (vk != VK_DELETE) {
            // Other key-downs except Delete pass unfiltered, and false is returned.
            return false;
        }
    }
    (void)Shift;
    const TEditText now = editState();
    const int selStart = now.SelStart;
    const int selLength = now.SelLength;
    QString t = text;
    const bool isDelete = IsKeyDown && VirtualKeyOf(Key) == VK_DELETE;
    const bool isBack = !IsKeyDown && Key == kCharBack;
    if (isDelete) {
        // Delete removes the selection, or one character after the caret.
        t.remove(selStart, selLength > 0 ? selLength : 1);
    } else if (isBack) {
        if (selLength > 0)
            t.remove(selStart, selLength);
        else if (selStart > 0)
            t.remove(selStart - 1, 1);
    } else if (!enter) {
        // A typed character replaces the selection.
        t.replace(selStart, selLength, QString(QChar(Key)));
    }
    // Nothing to complete in empty text: a navigation key is handed back, while a plain Enter
    // leaves Key 0.
    if (enter && text.isEmpty()) {
        Key = remembered;
        return true;
    }
    int found = FindPrefix(searchList_.get(), toBig5(t), true);
    int caret = 0;
    // Without a search hit, the edit is emptied and entry 0 is selected if the search list has
    // one.
    if (found < 0) {
        t.clear();
        found = 0;
    } else {
        const QString item = fromBig5((*searchList_)[found].Text);
        if (enter) {
            t = item;
            caret = int(t.size());
        } else {
            int common = 0;
            while (common < t.size() && common < item.size() && t[common] == item[common])
                ++common;
            t.truncate(common);
            // The caret goes after the key when the text grew by one or a selection was replaced,
            // and back one after backspace. After Delete it stays. In any other case the text and
            // caret stay as they were.
            if (t.size() == text.size() + 1 || (selLength > 0 && !isDelete && !isBack)) {
                caret = selStart + 1;
            } else if (isBack) {
                caret = std::max(0, selStart - 1);
            } else if (isDelete) {
                caret = selStart;
            } else {
                Key = 0; // no item begins with the text the key would make
                return true;
            }
        }
    }
    setEditText(t, std::min(caret, int(t.size())));
    // Checked because found is 0 even when the search list is empty.
    if (searchList_->Count() > 0)
        selectListItem((*searchList_)[found].Object);
    if (remembered) {
        Key = remembered;
        return true;
    }
    // A non-Enter character is used up; Enter stays in Key so the caller can end the edit.
    if (!enter)
        Key = 0;
    return true;
}

// ---- keys -------------------------------------------------------------------------------

void TRxInplaceEdit::keyPressEvent(QKeyEvent *event)
{
    if (ActiveList()) {
        if (pickListKeys(event)) {
            event->accept();
            return;
        }
        const VirtualKey vk = VirtualKeyOf(event->key());
        // While an unrestricted list is open, keys other than Up, Down, Page Up and Page Down go
        // to the list, not to the edit.
        if (listVisible_ && !(vk == VK_UP || vk == VK_DOWN || vk == VK_PRIOR || vk == VK_NEXT ||
                              validateWithList_)) {
            QApplication::sendEvent(pickList_, event);
            return;
        }
    }
    TInplaceEdit::keyPressEvent(event);
}

void TRxInplaceEdit::inputMethodEvent(QInputMethodEvent *event)
{
    const QString commit = event->commitString();
    if (commit.isEmpty()) {
        TInplaceEdit::inputMethodEvent(event);
        return;
    }
    // The committed text is typed key by key, through the filters.
    QInputMethodEvent rest(event->preeditString(), event->attributes());
    TInplaceEdit::inputMethodEvent(&rest);
    // Each committed character goes through ReceiveChar, one at a time.
    for (QChar ch : commit)
        ReceiveChar(ch);
    event->accept();
}

void TRxInplaceEdit::focusOutEvent(QFocusEvent *event)
{
    // Losing the focus closes the list without taking an item; a grid set to cancel on focus loss
    // also gets the cancel step while it is still editing.
    ClosePickList(false);
    TInplaceEdit::focusOutEvent(event);
    if (rose_->cancelOnEditorFocusLoss_ && rose_->EditorMode())
        rose_->PostEditStep(TRoseColoredGrid::EditCancel, EditorCol, EditorRow);
}

void TRxInplaceEdit::AcceptAsEnter()
{
    // Goes through this class's KeyPress, so a single-line edit posts the accept step.
    QChar enter(kEnterChar);
    KeyPress(enter);
}

void TRxInplaceEdit::CancelAsEsc()
{
    escape();
}

void TRxInplaceEdit::KeyDown(int &Key, TShiftState Shift)
{
    const VirtualKey vk = VirtualKeyOf(Key);
    // Delete in a plain edit first goes through FilterNumericKey with the cell's limits; when
    // used, the changed text is applied and a completed entry is followed by Enter.
    if (editStyle_ == ieSimple && vk == VK_DELETE) {
        TEditText e = editState();
        bool complete = false;
        const TEditFilterGrid g{rose_->AutoEditNextCell(), rose_->AutoCROnMaxLength()};
        if (FilterNumericKey(limits_, g, Key, Shift, true, e, complete)) {
            if (e.Text != text())
                setEditText(e.Text, e.SelStart);
            Key = 0;
            if (complete) {
                QChar enter(kEnterChar);
                KeyPress(enter);
            }
            return;
        }
    }
    // In list-restricted cells key-downs are filtered; a navigation key comes back nonzero and
    // carries on below.
    if (ActiveList() && validateWithList_) {
        FilterListKey(Shift, true, Key);
        if (Key == 0)
            return;
    }
    // Ctrl+Enter without Shift or Alt clicks an ellipsis cell's button.
    if (editStyle_ == ieEllipsis && vk == VK_RETURN &&
        (Shift & (ssShift | ssAlt | ssCtrl)) == ssCtrl) {
        rose_->EditButtonClick(rose_->Col(), rose_->Row());
        Key = 0;
        return;
    }
    if (vk == VK_ESCAPE && !Multiline) {
        // Esc ends the edit in the key press (the cancel step), not in the grid.
        ParentEvent(Key, Shift);
        if (Key != 0) {
            Key = 0;
            escape();
        }
        return;
    }
    if (Multiline && (vk == VK_PRIOR || vk == VK_NEXT || vk == VK_UP || vk == VK_DOWN ||
                      vk == VK_HOME || vk == VK_END)) {
        // In a multi-line edit vertical moves, Home and End go to ParentEvent instead of the base
        // edit.
        ParentEvent(Key, Shift);
        return;
    }
    TInplaceEdit::KeyDown(Key, Shift);
}

void TRxInplaceEdit::escape()
{
    const int col = EditorCol, row = EditorRow;
    // Does nothing when the editor holds no cell.
    if (col < 0 || row < 0)
        return;
    setEditText(StartText, int(StartText.size()));
    rose_->PostEditStep(TRoseColoredGrid::EditCancel, col, row);
    QChar enter(kEnterChar);
    // The Enter goes straight to the base KeyPress, skipping this class's handling, so no accept
    // step is posted after the cancel.
    TInplaceEdit::KeyPress(enter);
}

void TRxInplaceEdit::KeyPress(QChar &Key)
{
    // With no cell the key is discarded.
    if (EditorCol < 0 || EditorRow < 0) {
        Key = QChar(0);
        return;
    }
    const QChar typed = Key;
    const QString savedText = text();
    const TEditText saved = editState();
    const int savedStart = saved.SelStart;
    const int savedLength = saved.SelLength;
    const bool modifiable = rose_->CanEditModify();

    // In a plain, modifiable edit the character first passes the numeric filter; a used key
    // becomes Enter when the entry is complete and 0 otherwise, and backspace is kept either way.
    if (!Key.isNull() && modifiable && editStyle_ == ieSimple) {
        TEditText e{savedText, savedStart, savedLength};
        bool complete = false;
        const TEditFilterGrid g{rose_->AutoEditNextCell(), rose_->AutoCROnMaxLength()};
        const bool used = FilterNumericKey(limits_, g, Key.unicode(), 0, false, e, complete);
        if (e.Text != savedText)
            setEditText(e.Text, e.SelStart);
        if (used && Key.unicode() != kCharBack)
            Key = complete ? QChar(kEnterChar) : QChar(0);
    }
    // Enter in a list-restricted cell completes the text to its item before the edit ends.
    if (Key.unicode() == kEnterChar && validateWithList_) {
        // Enter completes a list-restricted entry to its item before it ends.
        int k = kEnterChar;
        FilterListKey(0, false, k);
    }
    if (Key.unicode() == kEnterChar) {
        if (!Multiline) {
            // A single-line Enter posts the accept step, then the base handles the Enter.
            rose_->PostEditStep(TRoseColoredGrid::EditAccept, EditorCol, EditorRow);
            TInplaceEdit::KeyPress(Key);
            return;
        }
        // A multi-line edit the grid cannot change drops Enter instead of adding a line.
        if (!modifiable) {
            Key = QChar(0);
            TInplaceEdit::KeyPress(Key);
            return;
        }
    }
    if (Key.unicode() == kEscChar && !Multiline) {
        Key = QChar(0);
        escape();
        return;
    }
    // Tab is always dropped, and cut is dropped in list-restricted cells.
    if (Key.unicode() == kCharTab || (Key.unicode() == kCharCut && validateWithList_))
        Key = QChar(0);
    // Remaining characters in list-restricted cells go through FilterListKey, which may use them
    // up.
    if (validateWithList_ && !typed.isNull() && !Key.isNull()) {
        int k = Key.unicode();
        FilterListKey(0, false, k);
        Key = QChar(k);
    }
    if (!typed.isNull()) {
        QChar t = typed;
        // The base gets the character as typed, not as filtered. If it discards the character, the
        // text and selection saved on entry are restored and Key becomes null. For a multi-line
        // Enter, the base's result is handed back.
        TInplaceEdit::KeyPress(t);
        if (t.isNull()) {
            if (text() != savedText)
                SetText(savedText);
            setSelection(savedStart, savedLength);
            if (savedLength == 0)
                setCursorPosition(savedStart);
            Key = QChar(0);
        } else if (typed.unicode() == kEnterChar && Multiline) {
            Key = t;
        }
    }
}

} // namespace korz
