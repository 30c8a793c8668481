/*
 * Builds and parses the grid's clipboard text. FromCells walks a completed range row by row and,
 * within a row, left to right, asking the Cell callback for each text. Lines and Fields split a
 * pasted text back into rows and then cells.
 */
#include "components/grid/GridClipText.h"

namespace korz
{
namespace GridClipText
{

std::string FromCells(const std::function<const std::string &(int col, int row)> &Cell,
                      const TGridRect &Range, char Separator)
{
    std::string out;
    for (int r = Range.Top; r <= Range.Bottom; ++r) {
        for (int c = Range.Left; c <= Range.Right; ++c) {
            out += Cell(c, r);
            out += Separator;
        }
        out += "\r\n";
    }
    return out;
}

std::vector<std::string> Lines(const std::string &Text)
{
    std::vector<std::string> lines;
    // Anything from the first NUL on is ignored, so a buffer with a trailing terminator gives no
    // extra empty line.
    const size_t end = Text.find('\0');
    const size_t size = end == std::string::npos ? Text.size() : end;
    size_t start = 0;
    while (start < size) {
        size_t stop = start;
        while (stop < size && Text[stop] != '\r' && Text[stop] != '\n')
            ++stop;
        lines.push_back(Text.substr(start, stop - start));
        // CR followed by LF is one line end; a lone CR or a lone LF is also one, so "a\r\rb" gives
        // "a", "" and "b".
        if (stop < size && Text[stop] == '\r' && stop + 1 < size && Text[stop + 1] == '\n')
            ++stop;
        start = stop + 1;
    }
    return lines;
}

std::vector<std::string> Fields(const std::string &Line, char Separator)
{
    std::vector<std::string> fields;
    const std::string rest = Line + Separator;
    size_t at = 0;
    // Example with TAB: "a\tb\t" becomes "a\tb\t\t" and gives "a" and "b", then stops with one
    // character left; "a\tb" gives the same two cells; an empty line becomes "\t" and gives none.
    while (rest.size() - at > 1) {
        const size_t sep = rest.find(Separator, at);
        fields.push_back(rest.substr(at, sep - at));
        at = sep + 1;
    }
    return fields;
}

} // namespace GridClipText
} // namespace korz
