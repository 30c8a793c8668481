/*
 * Holds a font's stored values. A setter raises OnChange only when it really changes a value; copy
 * construction raises nothing, and assignment raises once. ToQFont and AssignQFont convert to and
 * from QFont. The name crosses as Big5 bytes through fromBig5/toBig5, and the height keeps the
 * class library's sign rule.
 */
#include "components/grid/TMyFont.h"

#include "platform/Big5Text.h"

#include <cstdlib>

namespace korz
{

// The other fields take their defaults from the header: height -11, default pitch, no style,
// window-text colour.
TMyFont::TMyFont() : name_("MS Sans Serif") {}

TMyFont::TMyFont(const TMyFont &other)
    : name_(other.name_), height_(other.height_), pitch_(other.pitch_), style_(other.style_),
      color_(other.color_)
{
}

TMyFont &TMyFont::operator=(const TMyFont &other)
{
    if (this != &other) {
        name_ = other.name_;
        height_ = other.height_;
        pitch_ = other.pitch_;
        style_ = other.style_;
        color_ = other.color_;
        // Assignment notifies even when every value was already equal.
        changed();
    }
    return *this;
}

void TMyFont::SetName(const std::string &name)
{
    if (name == name_)
        return;
    name_ = name;
    changed();
}

void TMyFont::SetHeight(int height)
{
    if (height == height_)
        return;
    height_ = height;
    changed();
}

void TMyFont::SetPitch(int pitch)
{
    if (pitch == pitch_)
        return;
    pitch_ = pitch;
    changed();
}

void TMyFont::SetStyle(int style)
{
    // Bits other than the four style flags are dropped before the comparison: 16 is stored as 0,
    // and if 0 was already held, no notice is raised.
    style &= fsBold | fsItalic | fsUnderline | fsStrikeOut;
    if (style == style_)
        return;
    style_ = style;
    changed();
}

void TMyFont::SetStyleBit(TFontStyleBit bit, bool on)
{
    // Goes through SetStyle, so turning on a bit that is already set raises no notice.
    SetStyle(on ? style_ | bit : style_ & ~bit);
}

void TMyFont::SetColor(TColor color)
{
    if (color == color_)
        return;
    color_ = color;
    changed();
}

QFont TMyFont::ToQFont() const
{
    QFont f;
    if (!name_.empty())
        f.setFamily(fromBig5(name_));
    // A positive height includes the internal leading; take most of it.
    int px = height_ < 0 ? -height_ : (height_ * 4 + 2) / 5;
    if (px > 0)
        f.setPixelSize(px);
    if (pitch_ == fpFixed)
        f.setFixedPitch(true);
    f.setBold(style_ & fsBold);
    f.setItalic(style_ & fsItalic);
    f.setUnderline(style_ & fsUnderline);
    f.setStrikeOut(style_ & fsStrikeOut);
    return f;
}

void TMyFont::AssignQFont(const QFont &font, int dpi)
{
    // Works on a copy and assigns it once at the end, so the owner gets a single notice, not one
    // per field.
    TMyFont f(*this);
    f.name_ = toBig5(font.family());
    if (font.pixelSize() > 0)
        f.height_ = -font.pixelSize();
    else if (font.pointSizeF() > 0 && dpi > 0)
        f.height_ = -int(font.pointSizeF() * dpi / 72 + 0.5);
    // Variable pitch is not told apart from default here.
    f.pitch_ = font.fixedPitch() ? fpFixed : fpDefault;
    f.style_ = (font.bold() ? fsBold : 0) | (font.italic() ? fsItalic : 0) |
               (font.underline() ? fsUnderline : 0) | (font.strikeOut() ? fsStrikeOut : 0);
    *this = f;
}

bool TMyFont::operator==(const TMyFont &o) const
{
    // OnChange is not part of equality.
    return name_ == o.name_ && height_ == o.height_ && pitch_ == o.pitch_ && style_ == o.style_ &&
           color_ == o.color_;
}

void TMyFont::changed()
{
    if (OnChange)
        OnChange();
}

} // namespace korz
