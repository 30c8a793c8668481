#pragma once
// Sorted copy of a pick list, searched by the list-restricted editor: items
// compare case-sensitively by character code, in ascending or descending order.
// Items are Big5 bytes; each carries its index in the pick list.
#include <string>
#include <vector>

namespace korz
{

class TCaseStrings
{
  public:
    struct Item {
        std::string Text;
        int Object = -1;
    };

    bool Ascending() const { return ascending_; }
    // Sorts again when the list is sorted.
    void SetAscending(bool v);
    bool Sorted() const { return sorted_; }
    void SetSorted(bool v);
    // Duplicates are accepted (the pick list may repeat an item).
    int Add(const std::string &S, int Object);
    void Clear() { items_.clear(); }
    int Count() const { return int(items_.size()); }
    const Item &operator[](int i) const { return items_[size_t(i)]; }
    // Binary search in the list's order; Index: where S is or would go.
    bool Find(const std::string &S, int &Index) const;
    int IndexOf(const std::string &S) const;
    // -1 (equal order) less, 0, 1 in the list's direction.
    int Compare(const std::string &a, const std::string &b) const;
    void Sort();

  private:
    std::vector<Item> items_;
    bool ascending_ = true;
    bool sorted_ = true;
};

// Index of an item that begins with S (or that S begins with), -1 for an
// empty list; sorts the list first when it is not sorted.
int FindPrefix(TCaseStrings *List, const std::string &S, bool CaseSensitive);

} // namespace korz
