#pragma once
// What the caption-bar buttons of a window draw, in the order they were
// made, one line each: "name text G" for a letter or digit of a font this
// machine has, "name shape N" for a symbol drawn as shape N, "name mark" for
// a symbol without a drawing of its own (the neutral dot every such glyph
// gets), "name missing G" for a letter no installed font holds.
#include "components/controls/CaptionSymbol.h"
#include "components/controls/Widget.h"

#include <QFontMetrics>
#include <QWidget>
#include <string>
#include <vector>

namespace korztest
{

inline std::vector<std::string> captionGlyphs(const QWidget &window)
{
    using korz::CaptionSymbol;
    std::vector<std::string> out;
    for (korz::TWidget *w : window.findChildren<korz::TWidget *>()) {
        const std::string name = w->objectName().toStdString();
        const CaptionSymbol::Shape shape = CaptionSymbol::shapeFor(w->Font(), w->Glyph());
        const std::string glyph = QString(w->Glyph()).toStdString();
        if (shape == CaptionSymbol::Shape::None)
            out.push_back(name +
                          (QFontMetrics(w->Font()).inFont(w->Glyph()) ? " text " : " missing ") +
                          glyph);
        else if (shape == CaptionSymbol::Shape::Bullet)
            out.push_back(name + " mark");
        else
            out.push_back(name + " shape " + std::to_string(int(shape)));
    }
    return out;
}

} // namespace korztest
