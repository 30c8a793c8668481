/*
 * Two brushes compare equal on colour and style only. Neither the copy constructor nor assignment
 * carries OnChange over, so each brush keeps its own owner's notice.
 */
#pragma once
// A background brush (colour and style) with a change notice for its owner.
#include "components/grid/Colors.h"

#include <functional>

namespace korz
{

enum TBrushStyle : int {
    bsSolid = 0,
    bsClear,
    bsHorizontal,
    bsVertical,
    bsFDiagonal,
    bsBDiagonal,
    bsCross,
    bsDiagCross
};

class TMyBrush
{
  public:
    TMyBrush() = default;
    // The copy starts with no OnChange, so it reports to no one until its new owner sets one.
    TMyBrush(const TMyBrush &other) : color_(other.color_), style_(other.style_) {}
    TMyBrush &operator=(const TMyBrush &other);
    void Assign(const TMyBrush &other) { *this = other; }

    TColor Color() const { return color_; }
    void SetColor(TColor color);
    int Style() const { return style_; }
    void SetStyle(int style);
    bool operator==(const TMyBrush &o) const { return color_ == o.color_ && style_ == o.style_; }
    bool operator!=(const TMyBrush &o) const { return !(*this == o); }

    std::function<void()> OnChange;

  private:
    void changed()
    {
        if (OnChange)
            OnChange();
    }
    TColor color_ = clWhite;
    int style_ = bsSolid;
};

} // namespace korz
