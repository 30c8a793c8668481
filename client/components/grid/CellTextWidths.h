#pragma once
// The widths of cell texts as a grid sizes its columns to them: a text in its
// font as the platform measures right-aligned text (no prefix character, line
// breaks honoured). One font metrics per font and each text measured once,
// however many cells show it, for one sizing pass (during which the fonts do
// not change): a column of ten thousand rows costs the texts that differ
// (digits counted alike where the font draws them alike), not a text layout
// per cell.
#include "components/grid/TMyFont.h"

#include <QFont>
#include <QFontMetrics>
#include <QFontMetricsF>

#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace korz
{

class CellTextWidths
{
  public:
    // Pixels of a Big5 text in the font; 0 for an empty text.
    int Width(const TMyFont &font, const std::string &text);
    // Pixels a text takes from its origin: its advance, or its glyphs' ink
    // where that reaches further (an italic the system makes by slanting
    // the upright font leans past its advance).
    static int InkWidth(const QFont &font, const QString &text);

  private:
    struct DigitRoom;
    struct Measured {
        TMyFont font;
        const TMyFont *seen; // the object last asked with these values
        QFontMetrics metrics;
        DigitRoom *room;
        std::unordered_map<std::string, int> widths;
        std::string folded; // the text with "0" for each digit (its room kept)
        // The text last measured as it was measured (folded or not): a
        // column's texts often take the shape of the one above them.
        std::string last;
        bool lastFolded = false;
        int lastWidth = 0;
    };
    static DigitRoom &roomOf(const QFont &font);
    Measured &of(const TMyFont &font);
    // The text is ASCII with a digit 1-9: m.folded is it with "0" for each.
    static bool fold(Measured &m, const std::string &text);
    // A text that folds measures as folded: its digits measure as "0"
    // where they stand.
    static bool digitsAlike(Measured &m, const std::string &text);

    std::vector<std::unique_ptr<Measured>> fonts_;
};

} // namespace korz
