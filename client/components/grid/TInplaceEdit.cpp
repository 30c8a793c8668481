#include "components/grid/TInplaceEdit.h"

#include "components/grid/TMyCustomGrid.h"
#include "platform/Big5Text.h"
#include "platform/VirtualKeys.h"

#include <QKeyEvent>
#include <QValidator>

namespace korz
{

namespace
{
// Refuses input whose Big5 form would pass the limit (typing and pasting).
class Big5LimitValidator : public QValidator
{
  public:
    Big5LimitValidator(int limit, QObject *parent) : QValidator(parent), limit_(limit) {}
    State validate(QString &input, int &) const override
    {
        return big5Length(input) > limit_ ? Invalid : Acceptable;
    }

  private:
    int limit_;
};
} // namespace

TInplaceEdit::TInplaceEdit(TMyCustomGrid *grid) : QLineEdit(grid->viewport()), grid_(grid)
{
    setFrame(false);
    hide();
    connect(this, &QLineEdit::textEdited, this, [this] { edited(); });
}

void TInplaceEdit::UpdateContents()
{
    LoadText(grid_->GetEditText(grid_->Col(), grid_->Row()));
    SetMaxLength(grid_->GetEditLimit());
}

void TInplaceEdit::LoadText(const QString &text)
{
    QSignalBlocker block(this);
    setText(text);
    loadedText_ = text;
    modified_ = false;
}

void TInplaceEdit::Move(const TRect &loc)
{
    setGeometry(loc.Left, loc.Top, loc.Width(), loc.Height());
    if (!Placed())
        show();
    if (grid_->hasFocus())
        setFocus();
}

void TInplaceEdit::Hide()
{
    // Also while its window is out of sight (minimised, hidden): else it
    // would come back with it, no longer its cell's, and take the keys.
    if (isHidden())
        return;
    // The grid takes the focus first: a focused editor that hides would make
    // Qt walk the window's focus chain, and in an MDI frame that walk can
    // come back to the frame itself without end.
    if (hasFocus())
        grid_->setFocus();
    hide();
}

void TInplaceEdit::SelectAll()
{
    selectAll();
}

void TInplaceEdit::Deselect()
{
    end(false);
}

void TInplaceEdit::SetText(const QString &text)
{
    if (text == this->text())
        return;
    setText(text);
    edited();
}

void TInplaceEdit::ReceiveChar(QChar ch)
{
    KeyPress(ch);
    if (ch.isNull())
        return;
    if (ch.unicode() == 8)
        backspace();
    else if (ch.unicode() >= 32)
        insert(QString(ch));
}

void TInplaceEdit::SetMaxLength(int bytes)
{
    if (bytes < 0)
        bytes = 0;
    if (bytes == maxBytes_)
        return;
    maxBytes_ = bytes;
    delete validator();
    setValidator(bytes > 0 ? new Big5LimitValidator(bytes, this) : nullptr);
}

void TInplaceEdit::edited()
{
    modified_ = true;
    if (grid_->inplaceCol_ >= 0 && grid_->inplaceRow_ >= 0)
        grid_->SetEditText(grid_->inplaceCol_, grid_->inplaceRow_, EditText());
}

void TInplaceEdit::SendToParent(int &Key, TShiftState Shift)
{
    grid_->KeyDown(Key, Shift);
    Key = 0;
}

void TInplaceEdit::ParentEvent(int &Key, TShiftState Shift)
{
    if (grid_->OnKeyDown)
        grid_->OnKeyDown(grid_, Key, Shift);
}

void TInplaceEdit::KeyDown(int &Key, TShiftState Shift)
{
    const bool ctrl = Shift & ssCtrl;
    switch (VirtualKeyOf(Key)) {
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_ESCAPE:
        SendToParent(Key, Shift);
        break;
    case VK_INSERT:
        if ((Shift & (ssShift | ssCtrl | ssAlt)) == 0)
            SendToParent(Key, Shift);
        else if ((Shift & (ssShift | ssCtrl | ssAlt)) == ssShift && !grid_->CanEditModify())
            Key = 0;
        break;
    case VK_TAB:
        if (!(Shift & ssAlt))
            SendToParent(Key, Shift);
        break;
    case VK_DELETE:
        if (ctrl)
            SendToParent(Key, Shift);
        else if (!grid_->CanEditModify())
            Key = 0;
        break;
    case VK_RIGHT:
        if (grid_->RightLeavesEditor() && (Shift & (ssShift | ssCtrl | ssAlt)) == 0 &&
            AtRightSide())
            SendToParent(Key, Shift);
        break;
    case VK_F2:
        ParentEvent(Key, Shift);
        if (VirtualKeyOf(Key) == VK_F2) {
            Deselect();
            Key = 0;
        }
        return;
    default:
        break;
    }
    if (Key != 0)
        ParentEvent(Key, Shift);
}

bool TInplaceEdit::AtRightSide() const
{
    // The caret after the last character, or the whole text selected.
    const int start = hasSelectedText() ? selectionStart() : cursorPosition();
    const int end = start + int(selectedText().size());
    return (start == 0 || start == end) && end == int(text().size());
}

void TInplaceEdit::KeyPress(QChar &Key)
{
    grid_->KeyPress(Key);
    if (Key.unicode() >= 32 && !grid_->CanEditAcceptKey(Key))
        Key = QChar(0);
    switch (Key.unicode()) {
    case kCharTab:
    case kCharEscape:
        Key = QChar(0);
        break;
    case kCharReturn:
        // Enter toggles between the whole text selected and the caret at the end.
        if (selectedText().size() == text().size() && !text().isEmpty())
            Deselect();
        else
            SelectAll();
        Key = QChar(0);
        break;
    case kCharBack:
    case kCharPaste:
    case kCharCut:
        if (!grid_->CanEditModify())
            Key = QChar(0);
        break;
    default:
        if (Key.unicode() >= 32 && !grid_->CanEditModify())
            Key = QChar(0);
        break;
    }
}

void TInplaceEdit::KeyUp(int &Key, TShiftState Shift)
{
    if (grid_->OnKeyUp)
        grid_->OnKeyUp(grid_, Key, Shift);
}

void TInplaceEdit::BoundsChanged() {}

void TInplaceEdit::keyPressEvent(QKeyEvent *event)
{
    event->accept();
    int key = event->key();
    TShiftState shift = TMyCustomGrid::ShiftFromQt(event->modifiers());
    // A character without a key (composed input) has no key-down.
    if (key != 0) {
        KeyDown(key, shift);
        if (key == 0)
            return;
    }
    // Selecting all edits nothing: no typed-character filter may drop it,
    // so that a rate can be selected and typed over.
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        return;
    }
    QChar typed = TMyCustomGrid::charOf(event);
    if (typed.isNull()) {
        QLineEdit::keyPressEvent(event);
        event->accept();
        return;
    }
    QChar ch = typed;
    KeyPress(ch);
    if (ch.isNull())
        return;
    if (ch == typed) {
        QLineEdit::keyPressEvent(event);
    } else {
        QKeyEvent replaced(QEvent::KeyPress, 0, event->modifiers(), QString(ch));
        QLineEdit::keyPressEvent(&replaced);
    }
    event->accept();
}

void TInplaceEdit::keyReleaseEvent(QKeyEvent *event)
{
    int key = event->key();
    KeyUp(key, TMyCustomGrid::ShiftFromQt(event->modifiers()));
    event->accept();
}

void TInplaceEdit::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    BoundsChanged();
}

bool TInplaceEdit::focusNextPrevChild(bool next)
{
    // With goTabs the grid walks with Tab; otherwise Tab leaves the grid.
    if (grid_->HasOption(goTabs))
        return false;
    return QLineEdit::focusNextPrevChild(next);
}

} // namespace korz
