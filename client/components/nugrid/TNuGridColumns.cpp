/*
 * Owns the grid's TColumn objects through unique pointers and reports changes to the grid through
 * ColumnsUpdate. BeginUpdate and EndUpdate nest: while the count is above zero Update does
 * nothing, and the final EndUpdate makes one report for all columns (null). A collection without a
 * grid never reports.
 */
#include "components/nugrid/TNuGridColumns.h"

#include "components/nugrid/TCustomNuGrid.h"

#include <stdexcept>
#include <string>

namespace korz
{

TNuGridColumns::TNuGridColumns(TCustomNuGrid *grid) : grid_(grid) {}

TNuGridColumns::~TNuGridColumns()
{
    // Columns ask their grid for fallbacks; none may be asked any more.
    updateCount_ = 1;
    // Raising updateCount_ before clearing stops Update from reaching the grid while columns are
    // destroyed.
    items_.clear();
}

TColumn &TNuGridColumns::Items(int index) const
{
    if (index < 0 || index >= Count())
        throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
    return *items_[static_cast<size_t>(index)];
}

int TNuGridColumns::IndexOf(const TColumn *column) const
{
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].get() == column)
            return static_cast<int>(i);
    return -1;
}

TColumn *TNuGridColumns::Add()
{
    // Add is wrapped in the grid's layout lock as well as the update count, so a layout pass that
    // the report asks for waits until EndLayout.
    if (grid_)
        grid_->BeginLayout();
    BeginUpdate();
    items_.push_back(std::make_unique<TColumn>(this));
    TColumn *column = items_.back().get();
    EndUpdate();
    if (grid_)
        grid_->EndLayout();
    return column;
}

void TNuGridColumns::Delete(int index)
{
    if (index < 0 || index >= Count())
        throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
    items_.erase(items_.begin() + index);
    Update(nullptr);
}

void TNuGridColumns::Clear()
{
    if (items_.empty())
        return;
    BeginUpdate();
    items_.clear();
    EndUpdate();
}

void TNuGridColumns::Move(int from, int to)
{
    // Equal or out-of-range indexes are ignored, unlike Delete, which throws.
    if (from == to || from < 0 || to < 0 || from >= Count() || to >= Count())
        return;
    auto column = std::move(items_[static_cast<size_t>(from)]);
    items_.erase(items_.begin() + from);
    // Erasing and then inserting at `to` leaves the column at index to: moving 0 to 2 in A,B,C
    // gives B,C,A.
    items_.insert(items_.begin() + to, std::move(column));
    Update(nullptr);
}

void TNuGridColumns::Assign(const TNuGridColumns &source)
{
    // Self-assignment returns early; otherwise clearing items_ would destroy the source's columns
    // too.
    if (&source == this)
        return;
    BeginUpdate();
    items_.clear();
    for (const auto &column : source.items_) {
        items_.push_back(std::make_unique<TColumn>(this));
        // Copies are created with this collection as owner, so they report to this collection's
        // grid, not to the source's.
        items_.back()->Assign(*column);
    }
    EndUpdate();
}

void TNuGridColumns::EndUpdate()
{
    // An EndUpdate without a matching BeginUpdate, at count 0, does nothing.
    if (updateCount_ > 0 && --updateCount_ == 0)
        Update(nullptr);
}

void TNuGridColumns::Update(TColumn *item)
{
    if (updateCount_ > 0 || !grid_)
        return;
    grid_->ColumnsUpdate(item);
}

} // namespace korz
