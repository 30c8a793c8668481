// Broadcasts kept while a file is on its way: each case is a script of files
// asked for and done, broadcasts and what is applied when.
#include "core/objects/HeldBroadcasts.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string>

using korz::HeldBroadcasts;

TEST(HeldBroadcasts, KeptFromTheAskUntilTheLastFileIsInThenAppliedInArrivalOrder)
{
    // Steps, blank-separated: "+F" file F asked, "-F" file F done ("+" and
    // "-" alone: the owner's only file), "up" given up, "forget", any other
    // word a broadcast. Expected: what was applied, step by step ("|" after
    // every step).
    const struct {
        const char *what, *steps, *applied;
    } cases[] = {
        {"no file asked", "a b", "a|b|"},
        {"asked, then in", "+ a b -", "|||ab|"},
        {"after the file, at once again", "+ a - b", "||a|b|"},
        {"two files: the last one frees them", "+A +D a -A b -D", "|||||ab|"},
        {"one file asked twice waits for both", "+A +A a -A -A", "||||a|"},
        {"a file never asked frees nothing", "+A a -D -A", "|||a|"},
        {"a wait that expired gives every file up", "+A +D a b up c", "||||ab|c|"},
        {"forgotten: kept ones dropped, none outstanding", "+ a forget b -", "|||b||"},
    };
    for (const auto &c : cases) {
        std::string applied;
        HeldBroadcasts held([&](const std::string &rec) { applied += rec; });
        std::istringstream steps(c.steps);
        for (std::string step; steps >> step; applied += "|") {
            if (step[0] == '+')
                held.FileAsked(step.substr(1));
            else if (step[0] == '-')
                held.FileDone(step.substr(1));
            else if (step == "up")
                held.GiveUp();
            else if (step == "forget")
                held.Forget();
            else
                held.Receive(step);
        }
        EXPECT_EQ(applied, c.applied) << c.what;
    }
}

// An apply that lets other records in (a message box's event loop) or asks for
// the file again keeps the order of arrival.
TEST(HeldBroadcasts, WhatArrivesWhileTheKeptOnesAreAppliedComesAfterThem)
{
    std::string applied;
    HeldBroadcasts *self = nullptr;
    HeldBroadcasts held([&](const std::string &rec) {
        applied += rec;
        if (rec == "a")
            self->Receive("c"); // arrives during a's box
        if (rec == "b")
            self->FileAsked(); // b's window asks for its file again
    });
    self = &held;
    held.FileAsked();
    held.Receive("a");
    held.Receive("b");
    held.Receive("d");
    held.FileDone();
    EXPECT_EQ(applied, "ab");
    EXPECT_TRUE(held.Holding());
    EXPECT_EQ(held.Kept(), 2u);
    held.FileDone();
    EXPECT_EQ(applied, "abdc");
    EXPECT_EQ(held.Kept(), 0u);
}
