#include "components/grid/CellTextWidths.h"

#include "platform/Big5Text.h"

#include <QFontMetrics>

#include <cmath>

namespace korz
{

CellTextWidths::Measured &CellTextWidths::of(const TMyFont &font)
{
    for (const std::unique_ptr<Measured> &m : fonts_)
        if (m->seen == &font && m->font == font)
            return *m;
    for (const std::unique_ptr<Measured> &m : fonts_)
        if (m->font == font) {
            m->seen = &font;
            return *m;
        }
    const QFont q = font.ToQFont();
    fonts_.push_back(std::make_unique<Measured>(Measured{font, &font, q, QFontMetricsF(q), {}}));
    return *fonts_.back();
}

int CellTextWidths::Width(const TMyFont &font, const std::string &text)
{
    if (text.empty())
        return 0;
    Measured &m = of(font);
    const auto known = m.widths.find(text);
    if (known != m.widths.end())
        return known->second;
    const QString shown = fromBig5(text);
    bool plain = true;
    for (const QChar ch : shown)
        if (ch.unicode() < 0x20) {
            plain = false;
            break;
        }
    // A single line is as wide as its advance rounded up, which is what the
    // platform's bounding rectangle of right-aligned text gives, at a third
    // of its cost; line breaks and tabs take the platform's own way.
    const int width = plain ? int(std::ceil(m.metrics.horizontalAdvance(shown)))
                            : QFontMetrics(m.qfont)
                                  .boundingRect(QRect(0, 0, 0, 0), Qt::AlignRight, shown)
                                  .width();
    m.widths.emplace(text, width);
    return width;
}

} // namespace korz
