#pragma once
// The pace of the test tools that send at a set interval (the automatic trade
// windows, the quote load generator): an edit of seconds read as whole
// milliseconds.
#include <string>

namespace korz
{

// The interval in ms of a text of seconds (one that is no number counts as
// the unreadable seconds); false, with an error box, when it is not above 0
// or not a whole number of milliseconds.
bool PaceIntervalOf(const std::string &text, int &ms, double unreadable);

} // namespace korz
