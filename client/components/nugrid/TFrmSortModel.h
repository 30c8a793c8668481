#pragma once
// What the sort dialog "排序" holds and decides, without widgets: the three
// key lists, the chosen key and direction of each, and the sort order text
// built from them on OK.
#include "components/nugrid/SortKey.h"

#include <array>
#include <string>
#include <vector>

namespace korz
{

class TNuGrid;

class TFrmSortModel
{
  public:
    TFrmSortModel(TNuGrid &grid, const TSortKeyList &firstKeys, const TSortKeyList &secondKeys,
                  const TSortKeyList &thirdKeys);

    TNuGrid &Grid() const { return grid_; }
    // Fills the working column order 1 .. last column and selects "無" in
    // every key.
    void FormShow();
    // "無" and the captions of key k's list (k 0, 1, 2).
    std::vector<QString> KeyItems(int k) const;
    // 0 is "無", i the i-th entry of the list.
    int KeyIndex(int k) const { return keyIndex_[static_cast<size_t>(k)]; }
    void SetKeyIndex(int k, int index);
    bool Ascending(int k) const { return ascending_[static_cast<size_t>(k)]; }
    void SetAscending(int k, bool value) { ascending_[static_cast<size_t>(k)] = value; }

    // OK: with at least one key chosen, builds the sort order text and sorts
    // the grid with it. False when nothing was sorted.
    bool Confirm();
    bool Confirmed() const { return confirmed_; }
    const std::string &Spec() const { return spec_; }
    // The working column order (texts "1", "2", ...).
    const std::vector<std::string> &Order() const { return order_; }

    static QString NoKeyText();

  private:
    const TSortKeyList &list(int k) const;
    int keyTypeOf(int column) const;

    TNuGrid &grid_;
    std::array<const TSortKeyList *, 3> lists_;
    std::array<int, 3> keyIndex_{0, 0, 0};
    std::array<bool, 3> ascending_{true, true, true};
    std::vector<std::string> order_;
    std::string spec_;
    bool confirmed_ = false;
};

} // namespace korz
