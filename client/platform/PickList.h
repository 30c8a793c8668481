#pragma once
// What the core objects need of a combo box or list box: items as Big5 bytes,
// a selected index and an enabled state. The objects fill lists through this,
// so they stay testable without widgets.
#include <string>
#include <vector>

namespace korz
{

class PickList
{
  public:
    virtual ~PickList() = default;
    virtual void Clear() = 0;
    virtual void Add(const std::string &item) = 0;
    virtual int Count() const = 0;
    virtual std::string Item(int index) const = 0;
    // -1 selects nothing. Selecting raises no change event.
    virtual void SetItemIndex(int index) = 0;
    virtual int ItemIndex() const = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual bool Enabled() const = 0;
};

// A pick list held in memory.
class StringPickList : public PickList
{
  public:
    void Clear() override
    {
        items.clear();
        index = -1;
    }
    void Add(const std::string &item) override { items.push_back(item); }
    int Count() const override { return static_cast<int>(items.size()); }
    std::string Item(int i) const override
    {
        return i >= 0 && i < Count() ? items[static_cast<size_t>(i)] : std::string();
    }
    void SetItemIndex(int i) override { index = i >= 0 && i < Count() ? i : -1; }
    int ItemIndex() const override { return index; }
    void SetEnabled(bool e) override { enabled = e; }
    bool Enabled() const override { return enabled; }

    std::vector<std::string> items;

  private:
    int index = -1;
    bool enabled = true;
};

} // namespace korz
