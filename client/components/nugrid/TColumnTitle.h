#pragma once
// The title of one column of the column grid. A value not set explicitly
// follows its fallback: the grid's fixed colour and font, centred, no caption.
// Captions are Unicode: a "|" splits title levels, and in Big5 bytes "|" can
// be the second byte of a character.
#include "components/grid/GridTypes.h"
#include "components/grid/TMyFont.h"
#include "components/nugrid/NuGridTypes.h"

#include <QString>

namespace korz
{

class TColumn;

class TColumnTitle
{
  public:
    explicit TColumnTitle(TColumn *column);
    TColumnTitle(const TColumnTitle &) = delete;
    TColumnTitle &operator=(const TColumnTitle &) = delete;

    TColumn *Column() const { return column_; }

    QString Caption() const;
    void SetCaption(const QString &value);
    TAlignment Alignment() const;
    void SetAlignment(TAlignment value);
    TColor Color() const;
    void SetColor(TColor value);
    // Reading a font that was never set refreshes it from its fallback; a
    // change made through the reference marks it explicit.
    TMyFont &Font();
    void SetFont(const TMyFont &value);
    bool TitleButton() const { return titleButton_; }
    void SetTitleButton(bool value);
    TSortMarkerEH SortMarker() const { return sortMarker_; }
    void SetSortMarker(TSortMarkerEH value);
    // Where the sort marker was last drawn (client coordinates of the grid).
    const TRect &MarkerRect() const { return markerRect_; }
    void SetMarkerRect(const TRect &r) { markerRect_ = r; }

    TAlignment DefaultAlignment() const { return taCenter; }
    TColor DefaultColor() const;
    TMyFont DefaultFont() const;

    // Whether the stored form description keeps a value.
    bool IsCaptionStored() const;
    bool IsAlignmentStored() const;
    bool IsColorStored() const;
    bool IsFontStored() const;

    // Explicit values, TitleButton, SortMarker and the marker rectangle.
    void Assign(const TColumnTitle &source);
    // Drops the explicit values; true when the font had been explicit.
    bool RestoreDefaults();
    // Copies the fallback font in without counting it as a change.
    void RefreshDefaultFont();

  private:
    bool has(TColumnValue v) const;
    void fontChanged();

    TColumn *column_;
    QString caption_;
    TMyFont font_;
    TColor color_ = clBtnFace;
    TAlignment alignment_ = taCenter;
    bool titleButton_ = false;
    TSortMarkerEH sortMarker_ = smNoneEh;
    TRect markerRect_;
    bool refreshing_ = false;
};

} // namespace korz
