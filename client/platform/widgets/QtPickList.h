/*
 * Two PickList implementations, one for each kind of Qt widget, each working on a widget it is
 * given.
 */
#pragma once
// PickList over a real combo box or list widget: texts cross to Unicode here.
#include "platform/PickList.h"

class QComboBox;
class QListWidget;

namespace korz
{

class ComboPickList : public PickList
{
  public:
    // The combo box is neither created nor deleted here, so it must outlive this object.
    explicit ComboPickList(QComboBox *combo) : combo(combo) {}
    void Clear() override;
    void Add(const std::string &item) override;
    int Count() const override;
    std::string Item(int index) const override;
    void SetItemIndex(int index) override;
    int ItemIndex() const override;
    void SetEnabled(bool enabled) override;
    bool Enabled() const override;

  private:
    // Used by every method without a null check, so it must not be null.
    QComboBox *combo;
};

class ListWidgetPickList : public PickList
{
  public:
    // The list widget is neither created nor deleted here, so it must outlive this object.
    explicit ListWidgetPickList(QListWidget *list) : list(list) {}
    void Clear() override;
    void Add(const std::string &item) override;
    int Count() const override;
    std::string Item(int index) const override;
    void SetItemIndex(int index) override;
    int ItemIndex() const override;
    void SetEnabled(bool enabled) override;
    bool Enabled() const override;

  private:
    QListWidget *list;
};

} // namespace korz
