#pragma once
// Whether a user is logged in (the main window's LoggedIn), as the desk
// windows read it in their close rules and before they send a trade. Tests
// without a main window give their own answer.
#include <functional>

namespace korz
{

bool DeskLoggedIn();
// Replaces the answer (an empty function: the main window's flag again).
void setDeskLoggedIn(std::function<bool()> source);

} // namespace korz
