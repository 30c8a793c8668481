/*
 * Stores, reads back, copies and clones a cell property record. WriteData writes a flat list of
 * tag-and-values runs, and ReadItem reads one tag's run at a time. ReadItem builds each font or
 * brush as a new object and puts it in its slot only once all of its values have been read. Every
 * font and brush the record owns takes notify_ as its OnChange, whether attach, ReadItem, CopyFrom
 * or SetNotify made it, so any change reaches the owner's repaint.
 */
#include "components/grid/TCellProperties.h"

#include "platform/FormValue.h"

namespace korz
{

namespace
{
void writeBrush(std::vector<FormValue> &out, const TMyBrush &b)
{
    out.push_back(FormValue::Int(b.Color()));
    out.push_back(FormValue::Int(b.Style()));
}

void writeFont(std::vector<FormValue> &out, const TMyFont &f)
{
    out.push_back(FormValue::Int(f.Color()));
    out.push_back(FormValue::Int(f.Height()));
    out.push_back(FormValue::Str(f.Name()));
    out.push_back(FormValue::Int(f.Pitch()));
    out.push_back(FormValue::Int(f.Style()));
}
} // namespace

bool ReadBrushValue(FormListReader &r, TMyBrush &b)
{
    int color = 0, style = 0;
    // The values are read into locals first, so on any failure b stays as it was. Style must lie
    // from bsSolid to bsDiagCross.
    if (!r.ReadInt(color) || !r.ReadInt(style) || style < bsSolid || style > bsDiagCross)
        return false;
    b.SetColor(color);
    b.SetStyle(style);
    return true;
}

bool ReadFontValue(FormListReader &r, TMyFont &f)
{
    int color = 0, height = 0, pitch = 0, style = 0;
    std::string name;
    // Values come in the order writeFont puts them: colour, height, name, pitch, style. Pitch must
    // lie from fpDefault to fpFixed.
    if (!r.ReadInt(color) || !r.ReadInt(height) || !r.ReadString(name) || !r.ReadInt(pitch) ||
        !r.ReadInt(style) || pitch < fpDefault || pitch > fpFixed)
        return false;
    f.SetColor(color);
    f.SetHeight(height);
    f.SetName(name);
    f.SetPitch(pitch);
    // Stored windows hold styles with other bits set; only the low byte counts.
    f.SetStyle(style & 0xFF);
    return true;
}

TCellProperties::TCellProperties(std::function<void()> notify) : notify_(std::move(notify)) {}

TCellProperties::~TCellProperties() = default;

void TCellProperties::SetNotify(std::function<void()> notify)
{
    notify_ = std::move(notify);
    // Moves the fonts and brushes the record already owns onto the new callback. Ones made later
    // take it from notify_.
    for (TMyBrush *b : {Brush.get(), SelectedBrush.get()})
        if (b)
            b->OnChange = notify_;
    for (TMyFont *f : {Font.get(), SelectedFont.get()})
        if (f)
            f->OnChange = notify_;
}

template <typename T> T &TCellProperties::attach(std::unique_ptr<T> &slot, const T &copyOf)
{
    // Only the first call makes a copy. Later calls return the owned object and ignore copyOf, so
    // changing the result always changes this record's own copy.
    if (!slot) {
        slot = std::make_unique<T>(copyOf);
        // Set after construction because TMyBrush's copy constructor leaves OnChange empty.
        slot->OnChange = notify_;
    }
    return *slot;
}

TMyFont &TCellProperties::OwnFont(const TMyFont &copyOf)
{
    return attach(Font, copyOf);
}

TMyBrush &TCellProperties::OwnBrush(const TMyBrush &copyOf)
{
    return attach(Brush, copyOf);
}

TMyBrush &TCellProperties::OwnSelectedBrush(const TMyBrush &copyOf)
{
    return attach(SelectedBrush, copyOf);
}

TMyFont &TCellProperties::OwnSelectedFont(const TMyFont &copyOf)
{
    return attach(SelectedFont, copyOf);
}

void TCellProperties::WriteData(std::vector<FormValue> &out) const
{
    // Each item is written only when it is set, as its tag followed by its values. A centred cell
    // with a brush writes 1, 2, 4, colour, style, then 0. Vertical alignment, text border, merge
    // span and gradient colours are not part of this form.
    if (Alignment != taLeftJustify) {
        out.push_back(FormValue::Int(1));
        out.push_back(FormValue::Int(Alignment));
    }
    if (Wordwrap != ww_default) {
        out.push_back(FormValue::Int(2));
        out.push_back(FormValue::Int(Wordwrap));
    }
    if (Editable != 0) {
        out.push_back(FormValue::Int(3));
        out.push_back(FormValue::Int(Editable));
    }
    if (Brush) {
        out.push_back(FormValue::Int(4));
        writeBrush(out, *Brush);
    }
    if (SelectedBrush) {
        out.push_back(FormValue::Int(5));
        writeBrush(out, *SelectedBrush);
    }
    if (Font) {
        out.push_back(FormValue::Int(6));
        writeFont(out, *Font);
    }
    if (SelectedFont) {
        out.push_back(FormValue::Int(7));
        writeFont(out, *SelectedFont);
    }
    out.push_back(FormValue::Int(0));
}

bool TCellProperties::ReadItem(int Tag, FormListReader &Reader)
{
    int v = 0;
    // The tags match WriteData's, and each range check matches its enum's ordinals. Any other tag,
    // the end tag 0 among them, gives false.
    switch (Tag) {
    case 1:
        if (!Reader.ReadInt(v) || v < taLeftJustify || v > taCenter)
            return false;
        Alignment = static_cast<TAlignment>(v);
        return true;
    case 2:
        if (!Reader.ReadInt(v) || v < ww_none || v > ww_default)
            return false;
        Wordwrap = static_cast<T_Wordwrap>(v);
        return true;
    case 3:
        if (!Reader.ReadInt(v) || v < 0 || v > 2)
            return false;
        Editable = static_cast<std::uint8_t>(v);
        return true;
    case 4:
    case 5: {
        // Read into a new object so that a malformed value leaves the current slot untouched.
        auto b = std::make_unique<TMyBrush>();
        if (!ReadBrushValue(Reader, *b))
            return false;
        b->OnChange = notify_;
        (Tag == 4 ? Brush : SelectedBrush) = std::move(b);
        return true;
    }
    case 6:
    case 7: {
        auto f = std::make_unique<TMyFont>();
        if (!ReadFontValue(Reader, *f))
            return false;
        f->OnChange = notify_;
        (Tag == 6 ? Font : SelectedFont) = std::move(f);
        return true;
    }
    default:
        return false;
    }
}

void TCellProperties::CopyFrom(const TCellProperties *Source)
{
    // Makes a separate copy of the source's font or brush with this record's callback, or drops
    // this record's own when the source has none.
    auto copySlot = [this](auto &mine, const auto &theirs) {
        using T = typename std::decay_t<decltype(mine)>::element_type;
        if (theirs) {
            mine = std::make_unique<T>(*theirs);
            mine->OnChange = notify_;
        } else {
            mine.reset();
        }
    };
    if (!Source) {
        Alignment = taLeftJustify;
        VertAlignment = vaCenter;
        TextBorder = clNone;
        Wordwrap = ww_default;
        Editable = 0;
        Brush.reset();
        SelectedBrush.reset();
        Font.reset();
        SelectedFont.reset();
        return;
    }
    Alignment = Source->Alignment;
    Wordwrap = Source->Wordwrap;
    copySlot(Brush, Source->Brush);
    copySlot(SelectedBrush, Source->SelectedBrush);
    copySlot(Font, Source->Font);
    copySlot(SelectedFont, Source->SelectedFont);
    Editable = Source->Editable;
    MergeFirstCol = Source->MergeFirstCol;
    MergeLastCol = Source->MergeLastCol;
    GradientBeginColor = Source->GradientBeginColor;
    GradientEndColor = Source->GradientEndColor;
}

bool TCellProperties::IsDefault() const
{
    // Merge span and gradient colours do not count here.
    return Alignment == taLeftJustify && VertAlignment == vaCenter && Wordwrap == ww_default &&
           Editable == 0 && TextBorder == clNone && !Brush && !SelectedBrush && !Font &&
           !SelectedFont;
}

std::unique_ptr<TCellProperties> TCellProperties::Clone() const
{
    // The clone gets the same callback, so changes to it repaint the same owner.
    auto copy = std::make_unique<TCellProperties>(notify_);
    copy->CopyFrom(this);
    return copy;
}

} // namespace korz
