#pragma once
// Value types of the column grid and its columns.
#include "components/grid/GridTypes.h"
#include "components/grid/RoseGridTypes.h" // TAlignment, shared by the grids

namespace korz
{

enum TSortMarkerEH { smNoneEh, smDownEh, smUpEh };
enum TColumnFormat { cfString, cfNumber, cfDate };
enum TColumnButtonStyle { cbsAuto, cbsEllipsis, cbsNone };

enum TNgOption : unsigned {
    dgTitles = 1u << 0,
    dgAlwaysShowSelection = 1u << 1,
    dgMultiSelect = 1u << 2,
};
using TNgOptions = unsigned;

// Which values of a column (and its title) were set explicitly; the others
// follow their fallback.
enum TColumnValue : unsigned {
    cvColor = 1u << 0,
    cvWidth = 1u << 1,
    cvFont = 1u << 2,
    cvAlignment = 1u << 3,
    cvReadOnly = 1u << 4,
    cvWordWrap = 1u << 5,
    cvTitleColor = 1u << 6,
    cvTitleCaption = 1u << 7,
    cvTitleAlignment = 1u << 8,
    cvTitleFont = 1u << 9,
};
using TColumnValues = unsigned;

// The column width when none was set: fixed, not the grid's default width.
constexpr int kDefaultColumnWidth = 64;

} // namespace korz
