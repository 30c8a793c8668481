#pragma once
// A list that owns its items: deleting an entry frees its item, and the list
// frees every item, from the last to the first, when it goes.
#include <memory>
#include <vector>

namespace korz
{

template <typename T> class TObjectList
{
  public:
    TObjectList() = default;
    TObjectList(const TObjectList &) = delete;
    TObjectList &operator=(const TObjectList &) = delete;
    ~TObjectList() { Clear(); }

    int Count() const { return static_cast<int>(items_.size()); }
    T *Items(int index) const
    {
        return index >= 0 && index < Count() ? items_[index].get() : nullptr;
    }
    T *Add(std::unique_ptr<T> item)
    {
        items_.push_back(std::move(item));
        return items_.back().get();
    }
    // Frees the item at index, then removes the entry.
    void Delete(int index)
    {
        if (index >= 0 && index < Count())
            items_.erase(items_.begin() + index);
    }
    // Deletes the item when found; its former index, or -1.
    int Remove(const T *item)
    {
        int i = IndexOf(item);
        if (i >= 0)
            Delete(i);
        return i;
    }
    int IndexOf(const T *item) const
    {
        for (int i = 0; i < Count(); ++i)
            if (items_[i].get() == item)
                return i;
        return -1;
    }
    void Clear()
    {
        while (!items_.empty())
            items_.pop_back();
    }

  private:
    std::vector<std::unique_ptr<T>> items_;
};

} // namespace korz
