#pragma once
// The published properties of the grids in a stored window description, in
// the notation of FormValue ("ColCount = 8", "Options = [goFixedVertLine,
// goEditing]", "ColWidths = (64 -1 80)", "FixedColor = clBtnFace",
// "Font.Style = [fsBold]"). Only values that differ from the defaults are
// written, in an order that reads back correctly (counts before widths,
// Decorated before the three properties it switches).
#include "components/grid/GridStoredForm.h"
#include "platform/FormValue.h"

#include <string>
#include <vector>

namespace korz
{

class TMyCustomGrid;
class TRoseColoredGrid;

class GridFormProperties
{
  public:
    using ReadResult = GridStoredForm::ReadResult;

    static std::vector<FormProperty> Write(const TMyCustomGrid &grid);
    static ReadResult Read(TMyCustomGrid &grid, const std::string &key, const FormValue &value,
                           std::string *error = nullptr);

    static std::vector<FormProperty> Write(const TRoseColoredGrid &grid);
    static ReadResult Read(TRoseColoredGrid &grid, const std::string &key, const FormValue &value,
                           std::string *error = nullptr);

    // A whole description of a coloured grid: its published properties and
    // its own keys; reading runs Loaded at the end. A fault names the key and
    // leaves the keys before it applied.
    static std::string StoredForm(const TRoseColoredGrid &grid);
    static bool LoadStoredForm(TRoseColoredGrid &grid, const std::string &text,
                               std::string *error = nullptr);
};

} // namespace korz
