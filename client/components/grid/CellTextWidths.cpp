#include "components/grid/CellTextWidths.h"

#include "platform/Big5Text.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

namespace korz
{

// Whether digits take the same room as "0" in a font, asked of the font as
// the texts need it and kept for the program's run: alone (advance and ink
// past it) and side by side, and beside each ASCII character a text puts
// next to a digit (no kerning tells them apart). Where they do, an ASCII text
// measures as the text with "0" for each digit, and a column of ten thousand
// deal numbers, tickets and times measures a handful of texts.
struct CellTextWidths::DigitRoom {
    explicit DigitRoom(const QFont &font) : fm(font)
    {
        before.fill(-1);
        after.fill(-1);
    }
    QString pair(char16_t a, char16_t b) const
    {
        const QChar two[2] = {QChar(a), QChar(b)};
        return QString(two, 2);
    }
    // Asked per cell: the answer once known costs a look.
    bool alone() { return digits >= 0 ? digits == 1 : learnAlone(); }
    bool learnAlone()
    {
        const QChar zero(u'0');
        bool alike = true;
        // A glyph's ink past its advance counts at the text's end.
        auto over = [&](QChar d) {
            return std::make_pair(std::min(qreal(0), fm.leftBearing(d)),
                                  std::min(qreal(0), fm.rightBearing(d)));
        };
        for (char16_t d = u'1'; alike && d <= u'9'; ++d)
            alike = fm.horizontalAdvance(QChar(d)) == fm.horizontalAdvance(zero) &&
                    over(QChar(d)) == over(zero);
        const qreal two = fm.horizontalAdvance(pair(u'0', u'0'));
        for (char16_t a = u'0'; alike && a <= u'9'; ++a)
            for (char16_t b = u'0'; alike && b <= u'9'; ++b)
                alike = fm.horizontalAdvance(pair(a, b)) == two;
        digits = alike ? 1 : 0;
        return alike;
    }
    // x then a digit (before), or a digit then x (after).
    bool beside(char x, bool digitAfterX)
    {
        const signed char known = (digitAfterX ? before : after)[size_t(x)];
        return known >= 0 ? known == 1 : learnBeside(x, digitAfterX);
    }
    bool learnBeside(char x, bool digitAfterX)
    {
        auto of = [&](char16_t d) {
            return fm.horizontalAdvance(digitAfterX ? pair(char16_t(x), d) : pair(d, char16_t(x)));
        };
        const qreal zero = of(u'0');
        bool alike = true;
        for (char16_t d = u'1'; alike && d <= u'9'; ++d)
            alike = of(d) == zero;
        (digitAfterX ? before : after)[size_t(x)] = alike ? 1 : 0;
        return alike;
    }

    QFontMetricsF fm;
    signed char digits = -1;
    std::array<signed char, 128> before, after;
};

namespace
{

bool digitByte(char ch)
{
    return ch >= '0' && ch <= '9';
}

} // namespace

CellTextWidths::DigitRoom &CellTextWidths::roomOf(const QFont &font)
{
    static std::unordered_map<QString, std::unique_ptr<DigitRoom>> rooms;
    std::unique_ptr<DigitRoom> &room = rooms[font.key()];
    if (!room)
        room = std::make_unique<DigitRoom>(font);
    return *room;
}

CellTextWidths::Measured &CellTextWidths::of(const TMyFont &font)
{
    // The fonts do not change during a pass: the object names its values.
    for (const std::unique_ptr<Measured> &m : fonts_)
        if (m->seen == &font)
            return *m;
    for (const std::unique_ptr<Measured> &m : fonts_)
        if (m->font == font) {
            m->seen = &font;
            return *m;
        }
    const QFont q = font.ToQFont();
    fonts_.push_back(std::make_unique<Measured>(
        Measured{font, &font, QFontMetrics(q), &roomOf(q), {}, {}, {}, false, 0}));
    return *fonts_.back();
}

bool CellTextWidths::fold(Measured &m, const std::string &text)
{
    // Every cell of a column passes here: one look at each byte, written
    // over the last text's room.
    const size_t n = text.size();
    const char *const s = text.data();
    m.folded.resize(n);
    char *const out = &m.folded[0];
    bool digits = false;
    for (size_t i = 0; i < n; ++i) {
        const char ch = s[i];
        if (static_cast<unsigned char>(ch) >= 0x80)
            return false;
        const bool digit = ch >= '1' && ch <= '9';
        digits = digits || digit;
        out[i] = digit ? '0' : ch;
    }
    return digits;
}

bool CellTextWidths::digitsAlike(Measured &m, const std::string &text)
{
    DigitRoom &room = *m.room;
    if (!room.alone())
        return false;
    // Each character beside a digit, once.
    const size_t n = text.size();
    const char *const s = text.data();
    for (size_t i = 0; i < n; ++i) {
        const char ch = s[i];
        if (digitByte(ch))
            continue;
        if (i + 1 < n && digitByte(s[i + 1]) && !room.beside(ch, true))
            return false;
        if (i > 0 && digitByte(s[i - 1]) && !room.beside(ch, false))
            return false;
    }
    return true;
}

int CellTextWidths::InkWidth(const QFont &font, const QString &text)
{
    const QFontMetrics fm(font);
    return std::max(fm.horizontalAdvance(text), fm.boundingRect(text).right() + 1);
}

int CellTextWidths::Width(const TMyFont &font, const std::string &text)
{
    if (text.empty())
        return 0;
    Measured &m = of(font);
    const bool folds = fold(m, text);
    // The shape of the text above, known to measure alike; or that text.
    if (folds ? m.lastFolded && m.folded == m.last : !m.lastFolded && text == m.last)
        return m.lastWidth;
    const bool alike = folds && digitsAlike(m, text);
    const std::string &measured = alike ? m.folded : text;
    int width = 0;
    const auto known = m.widths.find(measured);
    if (known != m.widths.end()) {
        width = known->second;
    } else {
        width =
            m.metrics.boundingRect(QRect(0, 0, 0, 0), Qt::AlignRight, fromBig5(measured)).width();
        m.widths.emplace(measured, width);
    }
    m.last = measured;
    m.lastFolded = alike;
    m.lastWidth = width;
    return width;
}

} // namespace korz
