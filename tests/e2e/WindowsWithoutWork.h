#pragma once
// The windows of the program that hold no typed work, each with its reason,
// and the window classes the client's sources declare, which the typed-work
// test walks: each is driven in the typed-work table or named here.
#include <string>
#include <vector>

namespace korztest
{

// A window of the program that holds no typed work in the rule's sense.
struct NoWorkWindow {
    const char *className;
    const char *why;
    bool holdsWork; // it is a HoldsUnsavedWork all the same (a fault)
};
const std::vector<NoWorkWindow> &noWorkWindows();

// Every concrete window class of the client's sources: each class that
// derives, directly or through others, from Form and that no class derives
// from.
std::vector<std::string> windowClassesInSources(const std::string &clientDir);

} // namespace korztest
