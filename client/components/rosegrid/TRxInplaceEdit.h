#pragma once
// The coloured grid's in-place editor: a plain edit, an edit with an ellipsis
// button, or an edit with a drop-down pick list (ascending or descending).
// Plain edits filter keys by the cell's limits; pick-list edits may be held
// to the list's items. Enter and Esc post the accept and cancel steps to the
// grid. Text committed by an input method passes the same filters as keys.
#include "components/grid/RoseGridTypes.h"
#include "components/grid/TCaseStrings.h"
#include "components/grid/TInplaceEdit.h"
#include "components/rosegrid/RoseEditFilter.h"

#include <memory>

namespace korz
{

class TRoseColoredGrid;
class TRosePopupListbox;

class TRxInplaceEdit : public TInplaceEdit
{
    Q_OBJECT

  public:
    explicit TRxInplaceEdit(TRoseColoredGrid *grid);
    ~TRxInplaceEdit() override;

    TRoseColoredGrid *RoseGrid() const { return rose_; }

    TAlignment EditAlignment() const { return editAlignment_; }
    void SetEditAlignment(TAlignment Value);
    TInplaceEditStyle EditStyle() const { return editStyle_; }
    void SetStyle(TInplaceEditStyle Value);
    // Width of the button at the right (styles other than ieSimple).
    int ButtonWidth() const;
    bool ListVisible() const { return listVisible_; }
    // The pick list while a pick-list style is set, else null.
    TRosePopupListbox *ActiveList() const;
    TRosePopupListbox *PickList() const { return pickList_; }
    TCaseStrings *SearchList() const { return searchList_.get(); }
    bool ValidateWithList() const { return validateWithList_; }
    const TEditLimits &Limits() const { return limits_; }

    void OpenPickList(const QString &Value);
    void ClosePickList(bool Accept);

    // Filter of list-restricted cells; Key 0 when used up.
    bool FilterListKey(TShiftState Shift, bool IsKeyDown, int &Key);

    // The cell the editor was prepared for (-1 none), and the edit's state.
    int EditorCol = -1;
    int EditorRow = -1;
    bool EditStarted = false;
    QString StartText;
    bool Multiline = false;

    void UpdateContents() override;
    // Enter and Esc as typed (the grid's accept call and cancelling end of edit).
    void AcceptAsEnter();
    void CancelAsEsc();

  protected:
    void KeyDown(int &Key, TShiftState Shift) override;
    void KeyPress(QChar &Key) override;
    void BoundsChanged() override;

    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

  private:
    QRect buttonRect() const;
    bool inButton(const QPoint &p) const;
    void trackEditButton(int X, int Y);
    void stopButtonTracking();
    void pickListMouseUp(Qt::MouseButton button, int x, int y);
    bool pickListKeys(QKeyEvent *event);
    void rebuildSearchList(const std::vector<std::string> &items);
    void fillPickList();
    void setEditText(const QString &text, int caret);
    // Text, selection start and length (caret when nothing is selected).
    TEditText editState() const;
    void selectListItem(int index);
    // Enter and Esc of a single-line edit end the edit.
    void escape();

    TRoseColoredGrid *rose_;
    TAlignment editAlignment_ = taLeftJustify;
    TInplaceEditStyle editStyle_ = ieSimple;
    TRosePopupListbox *pickList_ = nullptr;
    std::unique_ptr<TCaseStrings> searchList_;
    bool listVisible_ = false;
    bool tracking_ = false;
    bool pressed_ = false;
    bool validateWithList_ = false;
    TEditLimits limits_;
};

} // namespace korz
