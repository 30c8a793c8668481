#pragma once
// A combo box's drop-down list as wide as its longest item, never cut short
// with "…", however narrow the box itself is (a bond's code and name in a box
// as wide as the code).
class QComboBox;

namespace korz
{

// Called after the items change.
void FitComboListToItems(QComboBox *combo);

} // namespace korz
