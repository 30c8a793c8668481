#pragma once
// Whether the main window's hidden test menu is enabled (a developer's
// KORZ_TEST_MENU=1 at login). The windows' own test items, which feed fake
// host records, exist only while it is. Tests without a main window give
// their own answer.
#include <functional>

namespace korz
{

bool DeskTestMenuEnabled();
// Replaces the answer (an empty function: the main window's menu again).
void setDeskTestMenuEnabled(std::function<bool()> source);

} // namespace korz
