/*
 * Holds one grid column. Each value has a bit in assigned_ that records whether it was set
 * explicitly; a getter returns the stored value only when its bit is set, and otherwise the grid's
 * value or a fixed default. Setters set the bit and call Changed, which passes the column, or null
 * for all items, to the collection's Update. The font is marked explicit through its change
 * notice, except while refreshing_ is set for copying the fallback font in. RestoreDefaults clears
 * the bits, and Assign replays only the source's explicit values inside the collection's
 * BeginUpdate/EndUpdate.
 */
#include "components/nugrid/TColumn.h"

#include "components/nugrid/TCustomNuGrid.h"
#include "components/nugrid/TNuGridColumns.h"

#include <QMenu>

namespace korz
{

TColumn::TColumn(TNuGridColumns *collection) : collection_(collection)
{
    // The notice is hooked before the first refresh, and refreshing_ keeps that initial copy from
    // marking the font explicit; title_ does not exist yet, so the refresh skips the title.
    font_.OnChange = [this] { fontChanged(); };
    RefreshDefaultFont();
    title_ = std::make_unique<TColumnTitle>(this);
}

TColumn::~TColumn() = default;

TCustomNuGrid *TColumn::Grid() const
{
    return collection_ ? collection_->Grid() : nullptr;
}

int TColumn::Index() const
{
    return collection_ ? collection_->IndexOf(this) : -1;
}

void TColumn::Changed(bool allItems)
{
    // A column outside any collection reports its changes nowhere.
    if (collection_)
        collection_->Update(allItems ? nullptr : this);
}

TColor TColumn::DefaultColor() const
{
    const TCustomNuGrid *grid = Grid();
    return grid ? grid->Color() : clWindow;
}

TColor TColumn::Color() const
{
    return (assigned_ & cvColor) ? color_ : DefaultColor();
}

void TColumn::SetColor(TColor value)
{
    // An equal value that is already explicit sends no notice; an equal value that is not yet
    // explicit still sets the bit.
    if ((assigned_ & cvColor) && color_ == value)
        return;
    color_ = value;
    assigned_ |= cvColor;
    Changed(false);
}

int TColumn::Width() const
{
    return (assigned_ & cvWidth) ? width_ : kDefaultColumnWidth;
}

void TColumn::SetWidth(int value)
{
    // Setting 64 on a column whose width is not explicit leaves it unassigned, but Changed is
    // still called.
    if ((assigned_ & cvWidth) || value != kDefaultColumnWidth) {
        width_ = value;
        assigned_ |= cvWidth;
    }
    Changed(false);
}

TMyFont TColumn::DefaultFont() const
{
    const TCustomNuGrid *grid = Grid();
    return grid ? grid->Font() : font_;
}

void TColumn::RefreshDefaultFont()
{
    if (!(assigned_ & cvFont)) {
        TMyFont def = DefaultFont();
        // The copy is made only when the font differs, and refreshing_ stops fontChanged from
        // counting it as an explicit setting.
        if (font_ != def) {
            refreshing_ = true;
            font_ = def;
            refreshing_ = false;
        }
    }
    if (title_)
        title_->RefreshDefaultFont();
}

TMyFont &TColumn::Font()
{
    // With no grid the column's own font is returned unchanged.
    if (!(assigned_ & cvFont) && Grid()) {
        TMyFont def = DefaultFont();
        if (font_ != def) {
            refreshing_ = true;
            font_ = def;
            refreshing_ = false;
        }
    }
    return font_;
}

void TColumn::SetFont(const TMyFont &value)
{
    font_ = value; // the font's notice marks it explicit
}

void TColumn::fontChanged()
{
    if (refreshing_)
        return;
    assigned_ |= cvFont;
    // A font change is reported for all items, not just this column.
    Changed(true);
}

TAlignment TColumn::Alignment() const
{
    return (assigned_ & cvAlignment) ? alignment_ : DefaultAlignment();
}

void TColumn::SetAlignment(TAlignment value)
{
    if ((assigned_ & cvAlignment) && alignment_ == value)
        return;
    alignment_ = value;
    assigned_ |= cvAlignment;
    Changed(false);
}

bool TColumn::DefaultReadOnly() const
{
    const TCustomNuGrid *grid = Grid();
    return !grid || !grid->HasOption(goEditing);
}

bool TColumn::ReadOnly() const
{
    return (assigned_ & cvReadOnly) ? readOnly_ : DefaultReadOnly();
}

void TColumn::SetReadOnly(bool value)
{
    if ((assigned_ & cvReadOnly) && readOnly_ == value)
        return;
    readOnly_ = value;
    assigned_ |= cvReadOnly;
    Changed(false);
}

bool TColumn::WordWrap() const
{
    return (assigned_ & cvWordWrap) ? wordWrap_ : DefaultWordWrap();
}

void TColumn::SetWordWrap(bool value)
{
    const TCustomNuGrid *grid = Grid();
    // While the grid loads, the value is marked explicit even when it equals the default, so a
    // loaded value is kept.
    if ((assigned_ & cvWordWrap) || value != DefaultWordWrap() || (grid && grid->Loading())) {
        wordWrap_ = value;
        assigned_ |= cvWordWrap;
    }
    Changed(false);
}

const std::vector<QString> &TColumn::PickList()
{
    // The empty list is created on first read so a reference can always be returned; HasPickList
    // stays false for it.
    if (!pickList_)
        pickList_ = std::make_unique<std::vector<QString>>();
    return *pickList_;
}

void TColumn::SetPickList(const std::vector<QString> *lines)
{
    if (!lines) {
        pickList_.reset();
        return;
    }
    // Passing the column's own list back keeps it as is instead of copying it over itself.
    if (lines == pickList_.get())
        return;
    pickList_ = std::make_unique<std::vector<QString>>(*lines);
}

QMenu *TColumn::PopupMenu() const
{
    return popupMenu_;
}

void TColumn::SetPopupMenu(QMenu *menu)
{
    // Held weakly: a freed menu leaves every column that named it without one.
    popupMenu_ = menu;
}

void TColumn::SetDropDownWidth(int value)
{
    if (value == dropDownWidth_)
        return;
    dropDownWidth_ = value;
    Changed(false);
}

void TColumn::SetFormat(TColumnFormat value)
{
    if (value == format_)
        return;
    format_ = value;
    // A new format drops the display mask that was set for the old one.
    displayMask_.clear();
    Changed(false);
}

void TColumn::SetDisplayMask(const QString &value)
{
    displayMask_ = value;
    Changed(false);
}

void TColumn::SetButtonStyle(TColumnButtonStyle value)
{
    if (value == buttonStyle_)
        return;
    buttonStyle_ = value;
    Changed(false);
}

void TColumn::SetAutoFitColWidth(bool value)
{
    autoFitColWidth_ = value;
    TCustomNuGrid *grid = Grid();
    // When the grid fits widths automatically and is not loading, the width goes back to the
    // column's base share.
    if (grid && grid->AutoFitColWidths() && !grid->Loading())
        SetWidth(autoFitBase_);
    Changed(false);
}

bool TColumn::IsColorStored() const
{
    return (assigned_ & cvColor) && color_ != DefaultColor();
}

bool TColumn::IsWidthStored() const
{
    return (assigned_ & cvWidth) && width_ != kDefaultColumnWidth;
}

bool TColumn::IsFontStored() const
{
    return (assigned_ & cvFont) != 0;
}

bool TColumn::IsAlignmentStored() const
{
    // These tests compare against the fixed defaults left-justify and true, not against the getter
    // defaults.
    return (assigned_ & cvAlignment) && alignment_ != taLeftJustify;
}

bool TColumn::IsReadOnlyStored() const
{
    return (assigned_ & cvReadOnly) && readOnly_ != DefaultReadOnly();
}

bool TColumn::IsWordWrapStored() const
{
    return (assigned_ & cvWordWrap) && wordWrap_ != true;
}

void TColumn::RestoreDefaults()
{
    // The font bits are taken before they are cleared, so a change is reported only when a column
    // or title font had been set explicitly.
    const bool fontWasSet = (assigned_ & cvFont) != 0;
    const bool titleFontWasSet = title_->RestoreDefaults();
    assigned_ = 0;
    RefreshDefaultFont();
    // Only the pick list and button style are reset here; values such as format, drop-down rows
    // and masks keep what they held.
    pickList_.reset();
    buttonStyle_ = cbsAuto;
    if (fontWasSet || titleFontWasSet)
        Changed(true);
}

void TColumn::Assign(const TColumn &source)
{
    if (&source == this)
        return;
    // Brackets the many Changed calls of the replay in the collection's update.
    if (collection_)
        collection_->BeginUpdate();
    RestoreDefaults();
    const TColumnValues src = source.assigned_;
    // Only the source's explicit values are copied; the others follow this column's own fallback.
    if (src & cvColor)
        SetColor(source.color_);
    if (src & cvWidth)
        SetWidth(source.width_);
    if (src & cvFont)
        SetFont(source.font_);
    if (src & cvAlignment)
        SetAlignment(source.alignment_);
    if (src & cvReadOnly)
        SetReadOnly(source.readOnly_);
    title_->Assign(*source.title_);
    dropDownRows_ = source.dropDownRows_;
    SetPickList(source.pickList_.get());
    SetPopupMenu(source.popupMenu_);
    // The auto-fit fields are copied directly, so SetAutoFitColWidth's width reset does not run
    // here.
    autoFitBase_ = source.autoFitBase_;
    autoFitColWidth_ = source.autoFitColWidth_;
    // The source's effective word wrap is passed on, and it becomes explicit only if it differs
    // from true or the grid is loading.
    SetWordWrap(source.WordWrap());
    SetDropDownWidth(source.dropDownWidth_);
    if (collection_)
        collection_->EndUpdate();
}

} // namespace korz
