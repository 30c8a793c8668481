/*
 * Maps the PickList calls onto a QComboBox or QListWidget, converting each text with fromBig5 on
 * the way in and toBig5 on the way out. Clear, Add and SetItemIndex block the widget's signals
 * while they work, so handlers of the widget's signals do not fire on the program's own changes.
 * An index out of range reads back as an empty string and selects nothing.
 */
#include "platform/widgets/QtPickList.h"

#include "platform/Big5Text.h"

#include <QComboBox>
#include <QListWidget>
#include <QSignalBlocker>

namespace korz
{

void ComboPickList::Clear()
{
    const QSignalBlocker block(combo);
    combo->clear();
}

void ComboPickList::Add(const std::string &item)
{
    const QSignalBlocker block(combo);
    combo->addItem(fromBig5(item));
}

int ComboPickList::Count() const
{
    return combo->count();
}

std::string ComboPickList::Item(int index) const
{
    // With 3 items, index 3 or -1 returns an empty string without asking the combo box for the
    // text.
    return index >= 0 && index < combo->count() ? toBig5(combo->itemText(index)) : std::string();
}

void ComboPickList::SetItemIndex(int index)
{
    const QSignalBlocker block(combo);
    // An index out of range becomes -1, which leaves no current item rather than keeping the old
    // one.
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

int ComboPickList::ItemIndex() const
{
    return combo->currentIndex();
}

void ComboPickList::SetEnabled(bool enabled)
{
    combo->setEnabled(enabled);
}

bool ComboPickList::Enabled() const
{
    return combo->isEnabled();
}

void ListWidgetPickList::Clear()
{
    const QSignalBlocker block(list);
    list->clear();
}

void ListWidgetPickList::Add(const std::string &item)
{
    const QSignalBlocker block(list);
    list->addItem(fromBig5(item));
}

int ListWidgetPickList::Count() const
{
    return list->count();
}

std::string ListWidgetPickList::Item(int index) const
{
    // QListWidget::item gives null for an index out of range, which becomes the empty string here.
    const QListWidgetItem *it = list->item(index);
    return it ? toBig5(it->text()) : std::string();
}

void ListWidgetPickList::SetItemIndex(int index)
{
    const QSignalBlocker block(list);
    list->setCurrentRow(index >= 0 && index < list->count() ? index : -1);
}

int ListWidgetPickList::ItemIndex() const
{
    return list->currentRow();
}

void ListWidgetPickList::SetEnabled(bool enabled)
{
    list->setEnabled(enabled);
}

bool ListWidgetPickList::Enabled() const
{
    return list->isEnabled();
}

} // namespace korz
