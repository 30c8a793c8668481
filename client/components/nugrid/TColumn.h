#pragma once
// One column of the column grid: title, width, alignment, colours, font,
// read-only state and what the in-place editor offers in it. Values not set
// explicitly follow the grid (or fixed defaults when the column belongs to no
// grid); every change is reported to the collection, which relays it to the
// grid.
#include "components/grid/TMyFont.h"
#include "components/nugrid/NuGridTypes.h"
#include "components/nugrid/TColumnTitle.h"

#include <QPointer>
#include <QString>

#include <memory>
#include <string>
#include <vector>

class QMenu;

namespace korz
{

class TNuGridColumns;
class TCustomNuGrid;

class TColumn
{
  public:
    // A column of a collection is made by TNuGridColumns::Add; one made with
    // no collection belongs to no grid.
    explicit TColumn(TNuGridColumns *collection = nullptr);
    ~TColumn();
    TColumn(const TColumn &) = delete;
    TColumn &operator=(const TColumn &) = delete;

    TNuGridColumns *Collection() const { return collection_; }
    TCustomNuGrid *Grid() const;
    int Index() const;

    TColumnValues AssignedValues() const { return assigned_; }

    TColor Color() const;
    void SetColor(TColor value);
    int Width() const;
    void SetWidth(int value);
    TMyFont &Font();
    void SetFont(const TMyFont &value);
    TAlignment Alignment() const;
    void SetAlignment(TAlignment value);
    bool ReadOnly() const;
    void SetReadOnly(bool value);
    bool WordWrap() const;
    void SetWordWrap(bool value);
    TColumnTitle &Title() { return *title_; }
    const TColumnTitle &Title() const { return *title_; }
    void SetTitle(const TColumnTitle &value) { title_->Assign(value); }

    // Lines are Unicode texts; a list that was never set reads empty.
    const std::vector<QString> &PickList();
    void SetPickList(const std::vector<QString> *lines);
    bool HasPickList() const { return pickList_ && !pickList_->empty(); }
    QMenu *PopupMenu() const;
    void SetPopupMenu(QMenu *menu);
    unsigned DropDownRows() const { return dropDownRows_; }
    void SetDropDownRows(unsigned value) { dropDownRows_ = value; }
    int DropDownWidth() const { return dropDownWidth_; }
    void SetDropDownWidth(int value);
    bool LimitToList() const { return limitToList_; }
    void SetLimitToList(bool value) { limitToList_ = value; }
    const QString &EditMask() const { return editMask_; }
    void SetEditMask(const QString &value) { editMask_ = value; }
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int value) { maxLength_ = value; }
    TColumnFormat Format() const { return format_; }
    void SetFormat(TColumnFormat value);
    const QString &DisplayMask() const { return displayMask_; }
    void SetDisplayMask(const QString &value);
    TColumnButtonStyle ButtonStyle() const { return buttonStyle_; }
    void SetButtonStyle(TColumnButtonStyle value);
    int InternalCol() const { return 0; }
    bool AutoFitColWidth() const { return autoFitColWidth_; }
    void SetAutoFitColWidth(bool value);
    // The column's share in automatic fitting.
    int AutoFitBaseWidth() const { return autoFitBase_; }
    void SetAutoFitBaseWidth(int value) { autoFitBase_ = value; }

    TColor DefaultColor() const;
    TMyFont DefaultFont() const;
    TAlignment DefaultAlignment() const { return taLeftJustify; }
    bool DefaultReadOnly() const;
    bool DefaultWordWrap() const { return true; }

    // Whether the stored form description keeps a value.
    bool IsColorStored() const;
    bool IsWidthStored() const;
    bool IsFontStored() const;
    bool IsAlignmentStored() const;
    bool IsReadOnlyStored() const;
    bool IsWordWrapStored() const;

    void Assign(const TColumn &source);
    void RestoreDefaults();
    // Copies the fallback fonts in without counting it as a change.
    void RefreshDefaultFont();

    // Reports a change of this column (or of the whole grid) to the collection.
    void Changed(bool allItems);

  private:
    friend class TColumnTitle;
    void markAssigned(TColumnValues v) { assigned_ |= v; }
    void clearAssigned(TColumnValues v) { assigned_ &= ~v; }
    void fontChanged();

    TNuGridColumns *collection_;
    TColumnValues assigned_ = 0;
    TColor color_ = clWindow;
    int width_ = kDefaultColumnWidth;
    TMyFont font_;
    TAlignment alignment_ = taLeftJustify;
    bool readOnly_ = false;
    bool wordWrap_ = true;
    std::unique_ptr<std::vector<QString>> pickList_;
    QPointer<QMenu> popupMenu_;
    unsigned dropDownRows_ = 7;
    int dropDownWidth_ = 0;
    bool limitToList_ = false;
    QString editMask_;
    int maxLength_ = 0;
    TColumnFormat format_ = cfString;
    QString displayMask_;
    TColumnButtonStyle buttonStyle_ = cbsAuto;
    bool autoFitColWidth_ = true;
    int autoFitBase_ = kDefaultColumnWidth;
    bool refreshing_ = false;
    std::unique_ptr<TColumnTitle> title_;
};

} // namespace korz
