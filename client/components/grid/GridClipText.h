#pragma once
// The coloured grid's clipboard text, free of widgets: one line per row, each
// cell's text followed by the separator, CR LF after every line; cell texts
// are written as they are (a TAB or line break inside a cell is not escaped).
// Texts are Big5 bytes.
#include "components/grid/GridTypes.h"

#include <functional>
#include <string>
#include <vector>

namespace korz
{

namespace GridClipText
{

// The lines of Range (completed already) from the cell texts.
std::string FromCells(const std::function<const std::string &(int col, int row)> &Cell,
                      const TGridRect &Range, char Separator);
// The lines of a text: a line ends at CR LF, CR or LF, the text at its first
// NUL; a line end at the very end starts no further line.
std::vector<std::string> Lines(const std::string &Text);
// The cells of one line: the separator is appended, then a cell is taken up
// to each separator while more than one character is left, so that a line of
// two fields, each followed by the separator, gives two cells and an empty
// line none.
std::vector<std::string> Fields(const std::string &Line, char Separator);

} // namespace GridClipText
} // namespace korz
