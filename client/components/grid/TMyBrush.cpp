/*
 * Each setter raises OnChange only when its value actually changes. Assignment from another brush
 * raises it on every copy, even when the values are equal.
 */
#include "components/grid/TMyBrush.h"

namespace korz
{

TMyBrush &TMyBrush::operator=(const TMyBrush &other)
{
    if (this != &other) {
        color_ = other.color_;
        style_ = other.style_;
        changed();
    }
    return *this;
}

void TMyBrush::SetColor(TColor color)
{
    if (color == color_)
        return;
    color_ = color;
    changed();
}

void TMyBrush::SetStyle(int style)
{
    if (style == style_)
        return;
    style_ = style;
    changed();
}

} // namespace korz
