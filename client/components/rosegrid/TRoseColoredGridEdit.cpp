// TRoseColoredGrid's editing flow: the in-place editor and its limits, the
// begin, accept, cancel, leave and restore steps posted to the grid itself,
// validation, the automatic switch into editing and the pick list.
#include "components/rosegrid/TRoseColoredGrid.h"

#include "components/rosegrid/TRxInplaceEdit.h"
#include "platform/Big5Text.h"
#include "platform/VirtualKeys.h"
#include "platform/widgets/RefuseLeave.h"

#include <QCoreApplication>
#include <QEvent>

namespace korz
{

namespace
{
// A custom event type registered once, so event() can tell posted edit steps apart from every
// other event the grid receives.
const QEvent::Type kEditStepEvent = QEvent::Type(QEvent::registerEventType());

// A posted edit step; the step itself waits in the grid's queue, where row
// and column moves can reach it.
class EditStepEvent : public QEvent
{
  public:
    // Only the step's id travels in the event. The cell and kind wait in pending_, so SizeChanged,
    // followRows and followCols can rewrite them before the step runs.
    explicit EditStepEvent(quint64 id) : QEvent(kEditStepEvent), Id(id) {}
    quint64 Id;
};
} // namespace

TInplaceEditStyle TRoseColoredGrid::GetCellEditStyle(int ACol, int ARow)
{
    // Without an OnGetEditStyle handler, every cell gets the simple editor.
    TInplaceEditStyle style = ieSimple;
    if (OnGetEditStyle)
        OnGetEditStyle(this, ACol, ARow, style);
    return style;
}

TAlignment TRoseColoredGrid::GetCellEditAlign(int ACol, int ARow)
{
    TAlignment align = taLeftJustify;
    if (OnGetEditAlign)
        OnGetEditAlign(this, ACol, ARow, align);
    return align;
}

TInplaceEdit *TRoseColoredGrid::CreateEditor()
{
    return new TRxInplaceEdit(this);
}

TRxInplaceEdit *TRoseColoredGrid::RxEditor() const
{
    return static_cast<TRxInplaceEdit *>(InplaceEditor());
}

void TRoseColoredGrid::GetPickList(int ACol, int ARow, std::vector<std::string> &Items)
{
    if (OnGetPicklist)
        OnGetPicklist(this, ACol, ARow, Items);
}

void TRoseColoredGrid::EditButtonClick(int ACol, int ARow)
{
    if (OnEditButtonClick)
        OnEditButtonClick(this, ACol, ARow);
}

bool TRoseColoredGrid::InquireValidateEditWithList(int ACol, int ARow)
{
    bool result = false;
    if (OnInquireValidateEditWithList)
        OnInquireValidateEditWithList(this, ACol, ARow, result);
    return result;
}

void TRoseColoredGrid::GetCellEditInfo(int ACol, int ARow, TEditLimits &Limits)
{
    // Limits is reset first, so any field the handler leaves untouched keeps its default rather
    // than a value from an earlier cell.
    Limits = TEditLimits();
    std::string defaultText;
    if (OnInquireCellEditInfo)
        OnInquireCellEditInfo(this, ACol, ARow, Limits.MaxValue, Limits.MinValue,
                              Limits.MaxIntegerPartLength, Limits.MaxFractionPartLength,
                              Limits.MaxTextLength, defaultText);
    Limits.DefaultText = fromBig5(defaultText);
    Limits.AllowMinus = numericMinus_;
    // A maximum below the minimum collapses both to zero; for example Max 5 and Min 10 become 0
    // and 0.
    if (!(Limits.MaxValue >= Limits.MinValue))
        Limits.MaxValue = Limits.MinValue = 0;
    // A cell that allows fraction digits but no integer digits gets one integer digit; for example
    // integer 0 and fraction 2 become 1 and 2.
    if (Limits.MaxFractionPartLength > 0 && Limits.MaxIntegerPartLength == 0)
        Limits.MaxIntegerPartLength = 1;
}

void TRoseColoredGrid::PostEditStep(EditStep Step, int ACol, int ARow)
{
    // Ids only grow, so each posted event matches exactly one queued step. The entry is queued
    // before the event is posted, so event() always finds it.
    const quint64 id = nextStepId_++;
    pending_.push_back({id, Step, ACol, ARow});
    QCoreApplication::postEvent(this, new EditStepEvent(id));
}

bool TRoseColoredGrid::EditCancelPending() const
{
    for (const PendingStep &s : pending_)
        if (s.Step == EditCancel)
            return true;
    return false;
}

// Events of other types go to the base grid. An edit-step event is always reported as handled,
// even when no queued step carries its id.
bool TRoseColoredGrid::event(QEvent *e)
{
    if (e->type() != kEditStepEvent)
        return TMyStringGrid::event(e);
    const quint64 id = static_cast<EditStepEvent *>(e)->Id;
    for (auto it = pending_.begin(); it != pending_.end(); ++it) {
        if (it->Id == id) {
            const PendingStep step = *it;
            // The entry is erased before it runs. The step can then post further steps without
            // invalidating the iterator, and it can never run twice.
            pending_.erase(it);
            runEditStep(step);
            break;
        }
    }
    return true;
}

void TRoseColoredGrid::runEditStep(const PendingStep &step)
{
    // The cancel, accept and leave steps get the stored cell, which is -1 after its line was
    // removed; their handlers then skip the cell events but still reset the edit state. The
    // restore step ignores the cell.
    switch (step.Step) {
    case EditCancel:
        editCancel(step.Col, step.Row);
        break;
    case EditAccept:
        editAccept(step.Col, step.Row);
        break;
    case EditLeave:
        editLeave(step.Col, step.Row);
        break;
    case EditRestore:
        editRestore();
        break;
    }
}

void TRoseColoredGrid::SizeChanged(int OldColCount, int OldRowCount)
{
    TMyStringGrid::SizeChanged(OldColCount, OldRowCount);
    // A step naming a line that is gone is dropped (its cell events with it).
    for (PendingStep &s : pending_)
        if (s.Col >= ColCount() || s.Row >= RowCount())
            s.Col = s.Row = -1;
    if (TRxInplaceEdit *ed = RxEditor();
        ed && (ed->EditorCol >= ColCount() || ed->EditorRow >= RowCount()))
        ed->EditorCol = ed->EditorRow = -1;
}

// Decides whether the in-place editor may show at the cursor and prepares it. The base call may
// place the editor, so the visibility before the call is taken first.
bool TRoseColoredGrid::CanEditShow()
{
    TRxInplaceEdit *ed = RxEditor();
    const bool wasVisible = ed && ed->Placed();
    bool result = TMyStringGrid::CanEditShow();
    // The editor last served another cell. A leave step for that cell is posted, but only if the
    // editor was showing and the cell still exists, and EditStarted is reset so the begin step
    // runs again for the new cell.
    if (ed && (ed->EditorCol != Col() || ed->EditorRow != Row())) {
        if (wasVisible && ed->EditorCol >= 0 && ed->EditorRow >= 0)
            PostEditStep(EditLeave, ed->EditorCol, ed->EditorRow);
        ed->EditStarted = false;
    }
    result = result && EditCell(Col(), Row());
    // When the cell refuses editing, the editor forgets its cell, so no later leave step is posted
    // for it.
    if (!result) {
        if (ed)
            ed->EditorCol = ed->EditorRow = -1;
        return false;
    }
    // The base grid may not have moved the editor to the cursor yet. Styling waits for a later
    // call in which InplaceCol and InplaceRow match.
    if (!ed || InplaceCol() != Col() || InplaceRow() != Row())
        return true; // prepared on the call after the editor is placed
    ed->SetEditAlignment(AlignCell(Col(), Row()));
    const TMyFont &font = CellFont(Col(), Row());
    ed->setFont(font.ToQFont());
    QPalette pal = ed->palette();
    const TColor border = props_.TextBorderCell(Col(), Row());
    // A cell with a text border shows the border colour as the typed text on a background in the
    // font colour. Otherwise the text takes the font colour and the background the cell colour.
    if (border != clNone) {
        pal.setColor(QPalette::Text, ColorToQColor(border));
        pal.setColor(QPalette::Base, ColorToQColor(font.Color()));
    } else {
        pal.setColor(QPalette::Text, ColorToQColor(font.Color()));
        pal.setColor(QPalette::Base, ColorToQColor(ColorCell(Col(), Row())));
    }
    ed->setPalette(pal);
    ed->EditorCol = Col();
    ed->EditorRow = Row();
    ed->Multiline = editMultiline_;
    // EditStarted lets OnBeforeEdit fire once per edit rather than on every repeated CanEditShow
    // for the same cell. StartText keeps the cell's text as it stood when the edit began.
    if (!ed->EditStarted) {
        ed->EditStarted = true;
        // The begin step runs at once.
        if (OnBeforeEdit)
            OnBeforeEdit(this, Col(), Row());
        editing_ = true;
        ed->StartText = CellText(Col(), Row());
    }
    if (!selectEditText_)
        ed->Deselect();
    return true;
}

void TRoseColoredGrid::StartEdit()
{
    ShowEditor();
    // editing_ follows whether the editor really came on, which it does not when the cell refuses
    // editing.
    editing_ = EditorMode();
}

void TRoseColoredGrid::EndEdit()
{
    editing_ = false;
    TRxInplaceEdit *ed = RxEditor();
    if (ed && ed->Placed()) {
        HideEdit();
        // Here the leave step runs at once rather than through the queue, after the editor is
        // hidden; editLeave itself acts only while LeaveRuns() holds.
        editLeave(Col(), Row());
    }
}

void TRoseColoredGrid::EndEdit(bool Cancel)
{
    TRxInplaceEdit *ed = RxEditor();
    // Cancelling applies only to a placed editor; every other case ends the edit the normal way.
    if (!Cancel || !ed || !ed->Placed()) {
        EndEdit();
        return;
    }
    // Cancellation goes through the editor as an Esc key, so it follows the editor's own cancel
    // path. No leave step or validation runs here.
    ed->CancelAsEsc();
    editing_ = false;
    HideEdit();
}

void TRoseColoredGrid::AcceptEdit()
{
    // Acceptance is sent to the editor as an Enter key, so it takes the same route as a typed
    // Enter.
    if (TRxInplaceEdit *ed = RxEditor(); ed && ed->Placed())
        ed->AcceptAsEnter();
}

void TRoseColoredGrid::endSwitchedEditing()
{
    // goEditing is removed only if WMChar switched it on, so an option set by the grid's owner
    // stays.
    if (!switchedEditingOn_)
        return;
    switchedEditingOn_ = false;
    SetOptions(Options() & ~static_cast<TGridOptions>(goEditing));
}

void TRoseColoredGrid::editCancel(int col, int row)
{
    editing_ = false;
    if (TRxInplaceEdit *ed = RxEditor())
        ed->EditStarted = false;
    // A negative cell, left by a removed line, skips OnCancelEdit but still clears the edit state.
    if (col >= 0 && row >= 0 && OnCancelEdit)
        OnCancelEdit(this, col, row);
    endSwitchedEditing();
}

void TRoseColoredGrid::validateOrReturn(int col, int row)
{
    if (col < 0 || row < 0)
        return;
    bool valid = true;
    if (OnValidateEdit)
        OnValidateEdit(this, col, row, valid);
    // A valid edit fires OnAfterEdit. A refused one puts the cursor back on the cell and reopens
    // the editor, so the user cannot leave it with invalid text.
    if (valid) {
        if (OnAfterEdit)
            OnAfterEdit(this, col, row);
        return;
    }
    SetCol(col);
    SetRow(row);
    StartEdit();
}

void TRoseColoredGrid::editAccept(int col, int row)
{
    editing_ = false;
    if (TRxInplaceEdit *ed = RxEditor())
        ed->EditStarted = false;
    validateOrReturn(col, row);
    if (autoEditNextCell_) {
        // editing_ is still false only when validation passed. A refused edit has already reopened
        // the editor, and the cursor stays on the cell.
        if (!editing_ && col >= 0 && row >= 0) {
            int c = Col(), r = Row();
            NextEditableCell(c, r);
            if (c >= 0 && r >= 0) {
                // Clearing the editor's cell stops CanEditShow from posting a leave step, and so a
                // second validation, for the cell just accepted.
                if (TRxInplaceEdit *ed = RxEditor())
                    ed->EditorCol = ed->EditorRow = -1;
                SetCol(c);
                SetRow(r);
                StartEdit();
            }
        }
    } else {
        // With automatic moving to the next cell, editing switched on by typing stays on.
        // Otherwise it ends here.
        endSwitchedEditing();
    }
}

bool TRoseColoredGrid::LeaveRuns()
{
    TRxInplaceEdit *ed = RxEditor();
    return ed && ed->Placed();
}

void TRoseColoredGrid::editLeave(int col, int row)
{
    // A leave step queued while the editor was hidden meanwhile does nothing, not even reset the
    // edit state.
    if (!LeaveRuns())
        return;
    editing_ = false;
    if (TRxInplaceEdit *ed = RxEditor())
        ed->EditStarted = false;
    validateOrReturn(col, row);
    endSwitchedEditing();
}

void TRoseColoredGrid::editRestore()
{
    ShowEditor();
    if (TRxInplaceEdit *ed = RxEditor()) {
        // This restores the selection that DoExit saved. A negative length selects all, a positive
        // one reselects the range, and zero puts the caret back at the saved position.
        if (savedSelLength_ < 0)
            ed->selectAll();
        else if (savedSelLength_ > 0)
            ed->setSelection(savedSelStart_, savedSelLength_);
        else
            ed->setCursorPosition(savedSelStart_);
    }
}

void TRoseColoredGrid::DoExit()
{
    TRxInplaceEdit *ed = RxEditor();
    if (ed && EditorMode()) {
        restoreEdit_ = true;
        // With no selection the start is the caret position and the length is zero, which
        // editRestore turns back into a caret.
        savedSelStart_ = ed->hasSelectedText() ? ed->selectionStart() : ed->cursorPosition();
        savedSelLength_ = ed->hasSelectedText() ? int(ed->selectedText().size()) : 0;
        EditEndingOnExit();
        EndEdit();
    }
    // An edit the grid refuses to end keeps the focus.
    if (editing_) {
        RefuseLeave(this);
        return;
    }
    TMyStringGrid::DoExit();
    HideEditor();
}

void TRoseColoredGrid::DoEnter()
{
    TMyStringGrid::DoEnter();
    // The restore is posted rather than run at once, so it acts after the focus change has
    // finished. The zero cell is unused by the restore step.
    if (restoreEdit_ && HasOption(goAlwaysShowEditor))
        PostEditStep(EditRestore, 0, 0);
}

void TRoseColoredGrid::WMChar(QChar Key)
{
    TMyStringGrid::WMChar(Key);
    const ushort code = Key.unicode();
    // Only backspace, return and printable characters switch editing on, and only while goEditing
    // is off and automatic switching is enabled.
    if (!autoSwitchEditing_ || HasOption(goEditing) ||
        !(code == kCharBack || code == kCharReturn || code >= 32))
        return;
    if (!EditCell(Col(), Row()))
        return;
    // The flag lets endSwitchedEditing later remove goEditing again.
    switchedEditingOn_ = true;
    SetOptions(Options() | goEditing);
    StartEdit();
    // The typed character goes straight to the editor that just opened.
    TInplaceEdit *ed = InplaceEditor();
    // Return only opens the editor; it is not typed into it.
    if (code != kCharReturn && ed && ed->Placed())
        ed->ReceiveChar(Key);
}

void TRoseColoredGrid::KeyPress(QChar &Key)
{
    // In multi-line mode, Return never reaches the base grid's key handling.
    if (Key.unicode() == kCharReturn && editMultiline_)
        return;
    TMyStringGrid::KeyPress(Key);
}

void TRoseColoredGrid::NextEditableCell(int &ACol, int &ARow)
{
    const int startCol = ACol, startRow = ARow;
    // The walk is capped at one more step than there are cells, so it ends even if NextCell never
    // comes back to the start; for example a 3 by 4 grid allows 13 steps.
    const long long bound = (long long)ColCount() * RowCount() + 1;
    for (long long i = 0; i < bound; ++i) {
        const int cols = ColCount(), rows = RowCount();
        NextCell(nextCellEdit_, afterLastCellEdit_, ACol, ARow);
        if ((ACol == startCol && ARow == startRow) || ACol < 0 || ARow < 0)
            return;
        // Sizes are taken before NextCell. If NextCell changed the grid, the walk stops on the
        // cell it reached without asking EditCell.
        if (cols != ColCount() || rows != RowCount() || EditCell(ACol, ARow))
            return;
    }
    // No editable cell was found within the cap, so the cursor position is left unchanged.
    ACol = startCol;
    ARow = startRow;
}

bool TRoseColoredGrid::EditorListVisible() const
{
    const TRxInplaceEdit *ed = RxEditor();
    // The pick list counts as visible only during an edit whose editor has an active list.
    return editing_ && ed && ed->ActiveList() && ed->ListVisible();
}

void TRoseColoredGrid::ToggleEditorList()
{
    TRxInplaceEdit *ed = RxEditor();
    if (!editing_ || !ed || !ed->ActiveList())
        return;
    // When the list is shown it is closed; otherwise it opens, with the editor's current text
    // passed to it.
    if (ed->ListVisible())
        ed->ClosePickList(true);
    else
        ed->OpenPickList(ed->text());
}

} // namespace korz
