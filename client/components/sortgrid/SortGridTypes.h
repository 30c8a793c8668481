#pragma once
// Value types of the sortable string grid: sort settings, the cell format its
// user hands back for each cell, the font settings of whole columns and rows,
// and the print settings the forms store with it.
#include "components/grid/Colors.h"
#include "components/grid/GridTypes.h"
#include "components/grid/RoseGridTypes.h"
#include "components/grid/TMyBrush.h"
#include "components/grid/TMyFont.h"

#include <functional>
#include <string>

namespace korz
{

enum TSortStyle {
    ssAutomatic,
    ssNormal,
    ssNumeric,
    ssNumericExtended,
    ssDateTime,
    ssTime,
    ssCustom
};
enum TSortDirection { sdAscending, sdDescending };
// The coloured grid has a TVertAlignment of its own; this one is the
// sortable grid's, qualified by its unit as SortGrid::TVertAlignment.
namespace SortGrid
{
enum TVertAlignment { taTopJustify, taBottomJustify, taMiddle };
}
using SortGrid::taBottomJustify;
using SortGrid::taMiddle;
using SortGrid::taTopJustify;
enum TCellBevelStyle { cbNone, cbRaised, cbLowered };
enum TMyPrintRange { prAll, prSelected };

// Negative, zero or positive, as a before b, equal, b before a.
using TSortCompare = std::function<int(const std::string &a, const std::string &b)>;

struct TSortOptions {
    bool CanSort = true;
    // Further key columns, comma-separated, most important first.
    std::string SecondaryIndex;
    TSortStyle SortStyle = ssNormal;
    bool SortCaseSensitive = false;
    int SortCol = 0;
    TSortDirection SortDirection = sdAscending;
    bool UpdateOnSizeChange = false;
    // For ssCustom; set before a sort, cleared by the grid after each one.
    TSortCompare SortCompare;
};

// Kept for the forms that store it; the grid itself does not print.
struct TPrintOptions {
    std::string JobTitle;
    std::string PageTitle;
    unsigned Copies = 0;
    TMyPrintRange PrintRange = prAll;
    unsigned FromRow = 0;
    unsigned ToRow = 0;
    unsigned PreviewPage = 0;
};

// What a cell looks like; OnGetCellFormat changes it in place. Brush and Font
// are the grid canvas's own.
struct TFormatOptions {
    TMyBrush *Brush = nullptr;
    TMyFont *Font = nullptr;
    TAlignment AlignmentHorz = taLeftJustify;
    SortGrid::TVertAlignment AlignmentVert = taTopJustify;
    TCellBevelStyle BevelStyle = cbNone;
    TColor TopLeftColor = clWindow;
    TColor BottomRightColor = clWindow;
    bool HideText = false;
};

// Colours and style of a whole column or row; only an Active one is used.
struct TFontSetting {
    TColor FontColor = 0;
    TColor BackColor = 0;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool Active = false;
};

} // namespace korz
