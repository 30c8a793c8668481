#pragma once
// The grid's in-place editor: a line edit laid over the current cell. It takes
// its text from the grid (GetEditText) and hands every change of the user back
// (SetEditText). Keys that move in the grid go to the grid; Left, Right, Home
// and End always stay in the editor. Its length limit counts Big5 bytes.
#include "components/grid/GridTypes.h"

#include <QLineEdit>

namespace korz
{

class TMyCustomGrid;

class TInplaceEdit : public QLineEdit
{
    Q_OBJECT
    friend class TMyCustomGrid;

  public:
    explicit TInplaceEdit(TMyCustomGrid *grid);

    TMyCustomGrid *Grid() const { return grid_; }

    // Loads the current cell's text and the limit (called when the editor is
    // placed on a cell).
    virtual void UpdateContents();
    // Places the editor over the rectangle and shows it.
    void Move(const TRect &loc);
    // Hides the editor; when it had the focus, the grid takes it back.
    void Hide();
    // Placed on a cell: its edit is open, also while its window is out of
    // sight (minimised, hidden), where the editor is not visible. Every
    // question whether an edit is open asks this: an edit ended out of sight
    // that took it for closed came back with its window, no longer its
    // cell's.
    bool Placed() const { return !isHidden(); }
    void SelectAll();
    void Deselect();

    // A character typed on the grid that opened the editor: it passes the
    // editor's key press and is then typed into the text.
    void ReceiveChar(QChar ch);
    // Sets the text as a user edit would: it goes to the cell.
    void SetText(const QString &text);
    // Big5 bytes the editor accepts; 0: no limit.
    int MaxLength() const { return maxBytes_; }
    void SetMaxLength(int bytes);
    // The user changed the text since it was loaded.
    bool Modified() const { return modified_; }
    // The text as it was loaded from the cell.
    const QString &LoadedText() const { return loadedText_; }
    // The text handed to the cell (a masked edit may drop its literals).
    virtual QString EditText() const { return text(); }

  protected:
    // The caret stands after the text, or the whole text is selected.
    bool AtRightSide() const;
    // Key-down: grid navigation keys go to the grid (and end there); others
    // raise the grid's OnKeyDown and stay in the editor. A key left at 0 gets
    // no key press.
    virtual void KeyDown(int &Key, TShiftState Shift);
    // Key press: the grid's KeyPress sees every typed key first.
    virtual void KeyPress(QChar &Key);
    virtual void KeyUp(int &Key, TShiftState Shift);
    virtual void BoundsChanged();
    // Hands the key to the grid's key-down handling; the key is then 0.
    void SendToParent(int &Key, TShiftState Shift);
    // Raises the grid's OnKeyDown only.
    void ParentEvent(int &Key, TShiftState Shift);
    // Loads a text without counting it as an edit.
    void LoadText(const QString &text);
    void SetModified(bool value) { modified_ = value; }

    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool focusNextPrevChild(bool next) override;

  private:
    void edited();

    TMyCustomGrid *grid_;
    int maxBytes_ = 0;
    bool modified_ = false;
    QString loadedText_;
};

} // namespace korz
