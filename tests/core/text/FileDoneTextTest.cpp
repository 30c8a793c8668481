// The text of a finished transfer: what the main window writes is what the
// windows read, and a short text never reads past its end.
#include "core/text/FileDoneText.h"

#include <gtest/gtest.h>

using namespace korz;

TEST(FileDoneText, TheWindowsReadWhatTheMainWindowWrites)
{
    const FileDoneText t = FileDoneText::Parse(FileDoneText::Make("0003", "U09"));
    EXPECT_EQ(t.Status, "0003");
    EXPECT_EQ(t.FileCode, "U09");
    EXPECT_TRUE(t.Complete());
    EXPECT_FALSE(t.Ok());
    EXPECT_TRUE(FileDoneText::Parse(FileDoneText::Make("0000", "K17")).Ok());
}

TEST(FileDoneText, AShortTextLeavesItsPartsShort)
{
    const struct {
        const char *text, *status, *code;
        bool hasStatus, complete;
    } cases[] = {
        {"0000U0", "0000", "U0", true, false},  {"0000", "0000", "", true, false},
        {"000", "000", "", false, false},       {"", "", "", false, false},
        {"0001A12", "0001", "A12", true, true},
    };
    for (const auto &c : cases) {
        const FileDoneText t = FileDoneText::Parse(c.text);
        EXPECT_EQ(t.Status, c.status) << c.text;
        EXPECT_EQ(t.FileCode, c.code) << c.text;
        EXPECT_EQ(t.HasStatus(), c.hasStatus) << c.text;
        EXPECT_EQ(t.Complete(), c.complete) << c.text;
    }
}
