#pragma once
// The column grid in a stored window description: the base grid's published
// values (not its column widths and row heights, which the layout makes), the
// column grid's own ones and the "Columns" collection, e.g.
//     Columns = <
//       item
//         Alignment = taRightJustify
//         Title.Caption = 'Buy|Rate'
//         Width = 80
//       end>
// Each column keeps only the values its stored rules name.
#include "components/grid/GridStoredForm.h"
#include "platform/FormValue.h"

#include <string>
#include <vector>

namespace korz
{

class TNuGrid;
class TNuGridColumns;

class NuGridStoredForm
{
  public:
    using ReadResult = GridStoredForm::ReadResult;

    static std::vector<FormProperty> Write(const TNuGrid &grid);
    static ReadResult Read(TNuGrid &grid, const std::string &key, const FormValue &value,
                           std::string *error = nullptr);

    static FormValue WriteColumns(const TNuGridColumns &columns);
    // Replaces the columns by those of the value; a malformed value changes
    // nothing and names the fault.
    static bool ReadColumns(TNuGridColumns &columns, const FormValue &value,
                            std::string *error = nullptr);

    // A whole description; reading runs inside BeginLoad / EndLoad. A fault
    // names the key and leaves the keys before it applied.
    static std::string StoredForm(const TNuGrid &grid);
    static bool LoadStoredForm(TNuGrid &grid, const std::string &text,
                               std::string *error = nullptr);
};

} // namespace korz
