#pragma once
// The column grid's in-place editor: plain, with an ellipsis button that
// raises the grid's OnEditButtonClick, or with a drop-down pick list of the
// column's PickList. The column also sets its length limit, read-only state
// and alignment.
#include "components/grid/TInplaceEdit.h"
#include "components/nugrid/EditMaskFormat.h"
#include "components/nugrid/NuGridPopupListbox.h"
#include "components/nugrid/NuGridTypes.h"

namespace korz
{

class TNuGrid;
class TColumn;

class TNuGridInplaceEdit : public TInplaceEdit
{
    Q_OBJECT

  public:
    enum TEditStyle { esSimple = 0, esEllipsis = 1, esPickList = 2 };

    explicit TNuGridInplaceEdit(TNuGrid *grid);
    ~TNuGridInplaceEdit() override;

    TEditStyle EditStyle() const { return editStyle_; }
    TAlignment Alignment() const { return alignment_; }
    bool ListVisible() const { return listVisible_; }
    // The pick list, null until a pick-list column was edited.
    NuGrid::TPopupListbox *PickList() const { return pickList_; }
    int ButtonWidth() const { return buttonWidth_; }
    QRect ButtonRect() const;

    void DropDown();
    // Accepting writes the selected item into the grid's current cell.
    void CloseUp(bool accept);

    void UpdateContents() override;
    // The grid's edit mask for the current cell, as loaded.
    const EditMaskFormat &Mask() const { return mask_; }
    QString EditText() const override;

  protected:
    void KeyDown(int &Key, TShiftState Shift) override;
    void KeyPress(QChar &Key) override;
    void BoundsChanged() override;

    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

  private:
    TColumn *currentColumn() const;
    void setEditStyle(TEditStyle style);
    void stopTracking();

    TNuGrid *nuGrid_;
    int buttonWidth_;
    NuGrid::TPopupListbox *pickList_ = nullptr;
    NuGrid::TPopupListbox *activeList_ = nullptr;
    TEditStyle editStyle_ = esSimple;
    TAlignment alignment_ = taLeftJustify;
    bool listVisible_ = false;
    bool tracking_ = false;
    bool pressed_ = false;
    EditMaskFormat mask_;
};

} // namespace korz
