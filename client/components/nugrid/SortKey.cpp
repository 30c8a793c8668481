/*
 * Sorts the data rows of a column grid and moves the key columns to the front. ApplySortSpec
 * checks the whole sort text against the grid first. It then sorts copies of the cells with the
 * shared text-row sorter and writes titles, alignments and cells back in the new order inside
 * layout and cell-update brackets. ShowSortDialog runs the sort dialog modally over a model and
 * takes the model's text only when the sort was confirmed.
 */
#include "components/nugrid/SortKey.h"

#include "components/nugrid/TFrmSort.h"
#include "components/nugrid/TFrmSortModel.h"
#include "components/nugrid/TNuGrid.h"
#include "platform/TextRowSort.h"

namespace korz
{

int SortColumnOfChar(char ch)
{
    return TextRowSortColumn(ch);
}

char SortCharOfColumn(int column)
{
    // Numbers 0-9 become digits and 10-20 become "a"-"k"; for example, 12 gives 'c'.
    if (column >= 0 && column <= 9)
        return static_cast<char>('0' + column);
    if (column >= 10 && column <= 20)
        return static_cast<char>('a' + column - 10);
    return 0;
}

bool ApplySortSpec(TNuGrid &grid, const std::string &spec)
{
    // Column 0 takes no part, so n counts only the data columns.
    const int n = grid.ColCount() - 1;
    const size_t comma = spec.find(',');
    const std::string order = spec.substr(0, comma);
    const std::string rest = comma == std::string::npos ? std::string() : spec.substr(comma + 1);

    // Everything is checked before the first cell is written.
    std::vector<int> cols;
    for (int i = 0; i < n; ++i) {
        // The order text must name at least n columns; characters after the first n are ignored.
        if (i >= static_cast<int>(order.size()))
            return false;
        const int c = SortColumnOfChar(order[static_cast<size_t>(i)]);
        if (c < 0 || c >= grid.Columns().Count())
            return false;
        cols.push_back(c);
    }
    const TextRowSortKeys keys = ReadTextRowSortKeys(rest);
    // The keys are read even when there are no data columns, but with none there is nothing to
    // move.
    if (n <= 0)
        return true;

    // Captions and alignments are copied out first, because writing column i+1 can overwrite a
    // source column that has not been read yet.
    std::vector<QString> captions;
    std::vector<TAlignment> alignments;
    for (int c : cols) {
        const TColumn &column = grid.Columns().Items(c);
        captions.push_back(column.Title().Caption());
        alignments.push_back(column.Alignment());
    }
    std::vector<std::vector<std::string>> rows;
    // Only rows from 1 onwards are collected, so row 0 keeps its cells.
    for (int r = 1; r < grid.RowCount(); ++r) {
        std::vector<std::string> row;
        for (int c : cols)
            row.push_back(grid.Cells(c, r));
        rows.push_back(std::move(row));
    }
    SortTextRows(rows, keys);

    grid.BeginLayout();
    grid.BeginCellUpdate();
    // The column named i-th in the order goes to position i+1; with order "91…" column 9 becomes
    // column 1.
    for (int i = 0; i < n; ++i) {
        TColumn &column = grid.Columns().Items(i + 1);
        column.Title().SetCaption(captions[static_cast<size_t>(i)]);
        column.SetAlignment(alignments[static_cast<size_t>(i)]);
    }
    for (size_t k = 0; k < rows.size(); ++k)
        for (int i = 0; i < n; ++i)
            grid.SetCells(i + 1, static_cast<int>(k) + 1, rows[k][static_cast<size_t>(i)]);
    grid.EndCellUpdate();
    grid.EndLayout();
    return true;
}

void ShowSortDialog(TNuGrid &grid, std::string &spec, const TSortKeyList &firstKeys,
                    const TSortKeyList &secondKeys, const TSortKeyList &thirdKeys, QWidget *owner)
{
    TFrmSortModel model(grid, firstKeys, secondKeys, thirdKeys);
    TFrmSort dialog(model, owner);
    dialog.ShowModal();
    // A dialog closed with OK but without a confirmed model leaves spec unchanged.
    if (dialog.ModalResult() == mrOk && model.Confirmed())
        spec = model.Spec();
}

} // namespace korz
