/*
 * Checks that ComboPickList and ListWidgetPickList fill a real QComboBox and QListWidget: items
 * added as Big5 bytes show as Unicode text and read back as the same bytes, and no step emits
 * currentIndexChanged.
 */
#include "platform/widgets/QtPickList.h"
#include "platform/Big5Text.h"

#include <QComboBox>
#include <QListWidget>
#include <gtest/gtest.h>

using namespace korz;

// The objects fill real lists through the adapters: Big5 items arrive as
// Unicode, and choosing an item raises no change event.
TEST(QtPickList, ComboAndListKeepBig5ItemsAndSelectQuietly)
{
    QComboBox combo;
    int changes = 0;
    // Counts every index change the combo signals; the final check expects zero after adds,
    // selections and the clear.
    QObject::connect(&combo, qOverload<int>(&QComboBox::currentIndexChanged),
                     [&](int) { ++changes; });
    ComboPickList c(&combo);
    c.Add(big5("全公司"));
    c.Add("V01T");
    c.SetItemIndex(1);
    EXPECT_EQ(combo.itemText(0), QString::fromUtf8("全公司"));
    EXPECT_EQ(c.Item(0), big5("全公司"));
    EXPECT_EQ(c.ItemIndex(), 1);
    // Index 7 is past the two items, so nothing stays selected and ItemIndex reads -1.
    c.SetItemIndex(7);
    EXPECT_EQ(c.ItemIndex(), -1);
    c.SetEnabled(false);
    EXPECT_FALSE(combo.isEnabled());
    c.Clear();
    EXPECT_EQ(c.Count(), 0);
    EXPECT_EQ(changes, 0);

    QListWidget list;
    ListWidgetPickList l(&list);
    l.Add(big5("甲銀行"));
    l.SetItemIndex(0);
    EXPECT_EQ(list.item(0)->text(), QString::fromUtf8("甲銀行"));
    EXPECT_EQ(l.Item(0), big5("甲銀行"));
    // Reading past the single item gives an empty string.
    EXPECT_EQ(l.Item(3), "");
    EXPECT_EQ(l.ItemIndex(), 0);
}
