#pragma once
// A font as forms and grids store it: name, height, pitch, style bits and
// colour, with a change notice so that the owner repaints. Height follows the
// class library: negative for the character height in pixels.
#include "components/grid/Colors.h"

#include <QFont>

#include <functional>
#include <string>

namespace korz
{

enum TFontStyleBit : int { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
enum TFontPitch : int { fpDefault = 0, fpVariable = 1, fpFixed = 2 };

class TMyFont
{
  public:
    TMyFont();
    TMyFont(const TMyFont &other);            // values only, no notice
    TMyFont &operator=(const TMyFont &other); // values; notifies
    void Assign(const TMyFont &other) { *this = other; }

    // Name is Big5 bytes, as the stored form holds it.
    const std::string &Name() const { return name_; }
    void SetName(const std::string &name);
    int Height() const { return height_; }
    void SetHeight(int height);
    int Pitch() const { return pitch_; }
    void SetPitch(int pitch);
    int Style() const { return style_; }
    void SetStyle(int style);
    bool HasStyle(TFontStyleBit bit) const { return (style_ & bit) != 0; }
    void SetStyleBit(TFontStyleBit bit, bool on);
    TColor Color() const { return color_; }
    void SetColor(TColor color);

    QFont ToQFont() const;
    // Takes a widget's font (name, size, pitch, style; the colour stays, a
    // QFont has none): a point size becomes a pixel height at the given dots
    // per inch. One change notice.
    void AssignQFont(const QFont &font, int dpi);
    bool operator==(const TMyFont &o) const;
    bool operator!=(const TMyFont &o) const { return !(*this == o); }

    std::function<void()> OnChange;

  private:
    void changed();
    std::string name_;
    int height_ = -11;
    int pitch_ = fpDefault;
    int style_ = 0;
    TColor color_ = clWindowText;
};

} // namespace korz
