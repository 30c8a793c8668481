#pragma once
// The columns of a column grid, column i being grid column i. The grid owns
// the collection, the collection its columns. Changes of columns reach the
// grid through Update, held back while an update of the collection runs.
#include "components/nugrid/TColumn.h"

#include <memory>
#include <vector>

namespace korz
{

class TCustomNuGrid;

class TNuGridColumns
{
  public:
    explicit TNuGridColumns(TCustomNuGrid *grid = nullptr);
    ~TNuGridColumns();
    TNuGridColumns(const TNuGridColumns &) = delete;
    TNuGridColumns &operator=(const TNuGridColumns &) = delete;

    TCustomNuGrid *Grid() const { return grid_; }
    int Count() const { return static_cast<int>(items_.size()); }
    // An index outside 0 .. Count - 1 throws std::out_of_range (the list's
    // index error); callers that take indexes from outside check first.
    TColumn &Items(int index) const;
    TColumn &operator[](int index) const { return Items(index); }
    int IndexOf(const TColumn *column) const;

    // Appends a column with all defaults.
    TColumn *Add();
    void Delete(int index);
    void Clear();
    // The column object moves; its values go with it.
    void Move(int from, int to);
    // Makes this collection a copy of the source.
    void Assign(const TNuGridColumns &source);

    void BeginUpdate() { ++updateCount_; }
    void EndUpdate();
    int UpdateCount() const { return updateCount_; }
    // A change of one column, or of all (null); relayed to the grid.
    void Update(TColumn *item);

  private:
    TCustomNuGrid *grid_;
    std::vector<std::unique_ptr<TColumn>> items_;
    int updateCount_ = 0;
};

} // namespace korz
