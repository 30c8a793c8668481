/*
 * Keeps a column title's caption, alignment, colour and font. Each of these is either explicit,
 * shown by a flag in the owning column's assigned-value mask, or follows a fallback taken from the
 * grid. Setters return early only when the value is already explicit and equal. Otherwise they
 * store it, set the flag and call the column's Changed. Font edits arrive through the font's own
 * change notice, and refreshing_ silences that notice while the fallback font is copied in, so a
 * refresh never marks the font explicit.
 */
#include "components/nugrid/TColumnTitle.h"

#include "components/nugrid/TColumn.h"
#include "components/nugrid/TCustomNuGrid.h"

namespace korz
{

TColumnTitle::TColumnTitle(TColumn *column) : column_(column)
{
    // Every font change, whether through SetFont or through the reference that Font() returns,
    // reaches fontChanged and so marks the font explicit.
    font_.OnChange = [this] { fontChanged(); };
    RefreshDefaultFont();
}

bool TColumnTitle::has(TColumnValue v) const
{
    return (column_->AssignedValues() & v) != 0;
}

QString TColumnTitle::Caption() const
{
    return has(cvTitleCaption) ? caption_ : QString();
}

void TColumnTitle::SetCaption(const QString &value)
{
    // The early return needs the value to be explicit already, so explicitly setting a value equal
    // to the fallback still sets the flag, and the title stops following the grid.
    if (has(cvTitleCaption) && caption_ == value)
        return;
    caption_ = value;
    column_->markAssigned(cvTitleCaption);
    column_->Changed(false);
}

TAlignment TColumnTitle::Alignment() const
{
    return has(cvTitleAlignment) ? alignment_ : DefaultAlignment();
}

void TColumnTitle::SetAlignment(TAlignment value)
{
    if (has(cvTitleAlignment) && alignment_ == value)
        return;
    alignment_ = value;
    column_->markAssigned(cvTitleAlignment);
    column_->Changed(false);
}

TColor TColumnTitle::DefaultColor() const
{
    const TCustomNuGrid *grid = column_->Grid();
    // With no grid, the fallback is clBtnFace.
    return grid ? grid->FixedColor() : clBtnFace;
}

TColor TColumnTitle::Color() const
{
    return has(cvTitleColor) ? color_ : DefaultColor();
}

void TColumnTitle::SetColor(TColor value)
{
    if (has(cvTitleColor) && color_ == value)
        return;
    color_ = value;
    column_->markAssigned(cvTitleColor);
    column_->Changed(false);
}

TMyFont TColumnTitle::DefaultFont() const
{
    const TCustomNuGrid *grid = column_->Grid();
    return grid ? grid->Font() : column_->Font();
}

void TColumnTitle::RefreshDefaultFont()
{
    if (has(cvTitleFont))
        return;
    TMyFont def = DefaultFont();
    // Skipping an equal font avoids raising the change notice at all.
    if (font_ == def)
        return;
    // The assignment raises OnChange; with refreshing_ set, fontChanged ignores it, so the copied
    // fallback stays non-explicit.
    refreshing_ = true;
    font_ = def;
    refreshing_ = false;
}

TMyFont &TColumnTitle::Font()
{
    RefreshDefaultFont();
    return font_;
}

void TColumnTitle::SetFont(const TMyFont &value)
{
    font_ = value; // the font's notice marks it explicit
}

void TColumnTitle::fontChanged()
{
    if (refreshing_)
        return;
    column_->markAssigned(cvTitleFont);
    // Font changes pass true to Changed, while the other setters pass false.
    column_->Changed(true);
}

void TColumnTitle::SetTitleButton(bool value)
{
    if (value == titleButton_)
        return;
    titleButton_ = value;
    column_->Changed(false);
}

void TColumnTitle::SetSortMarker(TSortMarkerEH value)
{
    if (value == sortMarker_)
        return;
    sortMarker_ = value;
    column_->Changed(false);
}

bool TColumnTitle::IsCaptionStored() const
{
    return has(cvTitleCaption) && !caption_.isEmpty();
}

bool TColumnTitle::IsAlignmentStored() const
{
    // An explicit centred alignment is not stored, because centred is the default.
    return has(cvTitleAlignment) && alignment_ != taCenter;
}

bool TColumnTitle::IsColorStored() const
{
    // An explicit colour equal to the current fallback colour is not stored.
    return has(cvTitleColor) && color_ != DefaultColor();
}

bool TColumnTitle::IsFontStored() const
{
    return has(cvTitleFont);
}

void TColumnTitle::Assign(const TColumnTitle &source)
{
    if (&source == this)
        return;
    const TColumn *src = source.column_;
    // Only values that are explicit in the source are copied, and they are read from the source's
    // fields directly. Values the source leaves to fallbacks are not reset here.
    if (src->AssignedValues() & cvTitleColor)
        SetColor(source.color_);
    if (src->AssignedValues() & cvTitleCaption)
        SetCaption(source.caption_);
    if (src->AssignedValues() & cvTitleAlignment)
        SetAlignment(source.alignment_);
    if (src->AssignedValues() & cvTitleFont)
        SetFont(source.font_);
    SetTitleButton(source.titleButton_);
    SetSortMarker(source.sortMarker_);
    markerRect_ = source.markerRect_;
}

bool TColumnTitle::RestoreDefaults()
{
    // Read before the flags are cleared, because clearing them changes what has() reports.
    bool fontWasSet = has(cvTitleFont);
    caption_.clear();
    column_->clearAssigned(cvTitleColor | cvTitleCaption | cvTitleAlignment | cvTitleFont);
    // With the font flag now cleared, this copies the fallback font in without marking it
    // explicit.
    RefreshDefaultFont();
    return fontWasSet;
}

} // namespace korz
