#pragma once
// The pictures of the recent entries in a trade window's menu (contracts,
// tenors, bonds): the window's image list holds them from image 2 on, and
// entry k (0 the newest) shows image 2 + k, a numbered tab that pales with age.
class QPixmap;

namespace korz
{

constexpr int kRecentEntries = 4;

// Image 2 + entry of the list; entry 0 to kRecentEntries - 1 (others: the last).
const QPixmap &RecentEntryImage(int entry);

} // namespace korz
