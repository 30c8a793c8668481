#pragma once
// The small pictures the sortable grid draws: the sort markers "UP" and
// "DOWN" (8 x 7), "CHECKED" and "UNCHECKED" (10 x 10), "COMBOBOX" and
// "ELLIPSIS" (16 x 16). Drawn once in code, so the grid needs no resource file.
class QPixmap;

namespace korz
{

const QPixmap &SortGridGlyph(const char *name);

} // namespace korz
