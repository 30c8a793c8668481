#pragma once
// The property record of one cell, column, row, fixed column or fixed row of
// the coloured grid. Every field has a value that means "not set"; a record
// made only for painting stays default and is not stored.
#include "components/grid/RoseGridTypes.h"
#include "components/grid/TMyBrush.h"
#include "components/grid/TMyFont.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace korz
{

struct FormValue;
class FormListReader;

class TCellProperties
{
  public:
    // notify: the owner's repaint, called when a font or brush of the record changes.
    explicit TCellProperties(std::function<void()> notify = {});
    virtual ~TCellProperties();
    TCellProperties(const TCellProperties &) = delete;
    TCellProperties &operator=(const TCellProperties &) = delete;

    std::unique_ptr<TMyBrush> Brush;
    std::unique_ptr<TMyBrush> SelectedBrush; // only its colour is used
    std::unique_ptr<TMyFont> Font;
    std::unique_ptr<TMyFont> SelectedFont; // only its colour is used
    int MergeFirstCol = -1;
    int MergeLastCol = -1;
    TColor GradientBeginColor = clNone;
    TColor GradientEndColor = clNone;
    TAlignment Alignment = taLeftJustify;    // not set
    TVertAlignment VertAlignment = vaCenter; // not set
    T_Wordwrap Wordwrap = ww_default;        // not set
    std::uint8_t Editable = 0;               // 0 not set, 1 not editable, 2 editable
    TColor TextBorder = clNone;              // not set

    // The record's own font or brush, made on first use as a copy of the given one.
    TMyFont &OwnFont(const TMyFont &copyOf);
    TMyBrush &OwnBrush(const TMyBrush &copyOf);
    TMyBrush &OwnSelectedBrush(const TMyBrush &copyOf);
    TMyFont &OwnSelectedFont(const TMyFont &copyOf);
    void DropFont() { Font.reset(); }

    // Stored form: the tagged items in tag order, then the end tag 0.
    virtual void WriteData(std::vector<FormValue> &out) const;
    // Reads the values of one item whose tag was read; false when the tag is
    // unknown or its values are missing or out of range.
    virtual bool ReadItem(int Tag, FormListReader &Reader);
    // Copies alignment, word wrap, fonts and brushes (as copies), editability,
    // merge span and gradient colours; vertical alignment and text border stay.
    // Without a source: resets what IsDefault looks at, keeps span and gradient.
    virtual void CopyFrom(const TCellProperties *Source);
    virtual bool IsDefault() const;
    virtual std::unique_ptr<TCellProperties> Clone() const;

    void SetNotify(std::function<void()> notify);

  protected:
    template <typename T> T &attach(std::unique_ptr<T> &slot, const T &copyOf);
    std::function<void()> notify_;
};

// Font and brush values of the stored form (Color, Height, Name, Pitch, Style;
// Color, Style) read into an existing object; false when malformed.
bool ReadFontValue(FormListReader &reader, TMyFont &font);
bool ReadBrushValue(FormListReader &reader, TMyBrush &brush);

} // namespace korz
