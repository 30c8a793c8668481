#pragma once
// The coloured grid's own keys in a stored window description: its hint
// texts, cell texts and property records ("HintCell", "Cells", "PropCell",
// "PropCol", "PropRow", "PropFixedCol", "PropFixedRow"), and the older keys it
// still reads but never writes ("AlignCell", "FontCol", "ColorFixedCol" ...).
// A property record is written as tagged items ended by 0, e.g.
//     PropCol = (2 1 1 4 12320767 0 0)
// (column 2: alignment 1, brush colour 12320767 style 0, end).
#include "components/grid/CellPropertyModel.h"
#include "components/grid/GridCellStore.h"
#include "platform/FormValue.h"

#include <string>
#include <vector>

namespace korz
{

class GridStoredForm
{
  public:
    // The grid's keys in writing order, for the cells inside the counts.
    static std::vector<FormProperty> Write(const CellPropertyModel &model,
                                           const GridCellStore &cells, int colCount, int rowCount);

    enum class ReadResult { Read, NotMine, Malformed };
    // Names the key whose value was not understood.
    static ReadResult Malformed(std::string *error, const std::string &key);
    // Reads one key. A malformed value changes nothing and names the fault.
    static ReadResult Read(CellPropertyModel &model, const std::string &key, const FormValue &value,
                           std::string *error = nullptr);

    // After the whole description: texts read from it fill every cell inside
    // the counts (empty where it had none); the table is then dropped unless
    // the grid is being designed.
    static void Loaded(CellPropertyModel &model, GridCellStore &cells, int colCount, int rowCount,
                       bool designing = false);
};

} // namespace korz
