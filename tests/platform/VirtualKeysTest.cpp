/*
 * Tests the mapping both ways between Qt key codes and the Windows virtual-key numbers through
 * `VirtualKeyOf` and `QtKeyOf`, the letter lookup `VirtualKeyOfLetter`, and `KeyCharOf`, which
 * gives the single character a key press types or a null `QChar`.
 */
#include "platform/VirtualKeys.h"

#include <QString>
#include <Qt>
#include <gtest/gtest.h>

using namespace korz;

// The numbers are the Windows program's: the windows' rules are written in them.
TEST(VirtualKeys, QtKeysMeetTheWindowsNumbers)
{
    struct Case {
        int qt;
        int vk;
        // False where two Qt keys share one number: Tab and Backtab both give 9, Return and Enter
        // both give 13, so 9 maps back only to Tab and 13 only to Return; keys without a number
        // give 0.
        bool back; // the Windows key gives this Qt key back
    } cases[] = {
        {Qt::Key_Backspace, 8, true}, {Qt::Key_Tab, 9, true},     {Qt::Key_Backtab, 9, false},
        {Qt::Key_Return, 13, true},   {Qt::Key_Enter, 13, false}, {Qt::Key_Escape, 27, true},
        {Qt::Key_Space, 32, true},    {Qt::Key_PageUp, 33, true}, {Qt::Key_PageDown, 34, true},
        {Qt::Key_End, 35, true},      {Qt::Key_Home, 36, true},   {Qt::Key_Left, 37, true},
        {Qt::Key_Up, 38, true},       {Qt::Key_Right, 39, true},  {Qt::Key_Down, 40, true},
        {Qt::Key_Insert, 45, true},   {Qt::Key_Delete, 46, true}, {Qt::Key_0, 48, true},
        {Qt::Key_9, 57, true},        {Qt::Key_A, 65, true},      {Qt::Key_T, 84, true},
        {Qt::Key_Z, 90, true},        {Qt::Key_F1, 112, true},    {Qt::Key_F5, 116, true},
        {Qt::Key_F12, 123, true},     {Qt::Key_Alt, 18, true},    {Qt::Key_Shift, 16, true},
        {Qt::Key_Control, 17, true},  {Qt::Key_F13, 0, false},    {Qt::Key_Period, 0, false},
    };
    for (const Case &c : cases) {
        // Prints the Qt key in hex when the number does not match.
        EXPECT_EQ(int(VirtualKeyOf(c.qt)), c.vk) << std::hex << c.qt;
        if (c.back) {
            EXPECT_EQ(QtKeyOf(VirtualKey(c.vk)), c.qt) << c.vk;
        }
    }
    EXPECT_EQ(QtKeyOf(VK_NONE), 0);
    // Lower- and upper-case letters both give their virtual key; a digit gives `VK_NONE`.
    EXPECT_EQ(VirtualKeyOfLetter('t'), VK_T);
    EXPECT_EQ(VirtualKeyOfLetter('S'), VK_S);
    EXPECT_EQ(VirtualKeyOfLetter('1'), VK_NONE);
}

TEST(VirtualKeys, TypedCharactersOfKeys)
{
    // A `ch` of -1 stands for a null `QChar`, compared as -1 in the loop.
    struct Case {
        int qt;
        QString text;
        int ch; // -1: no character
    } cases[] = {
        {Qt::Key_Return, QStringLiteral("\r"), 13},
        {Qt::Key_Enter, QString(), 13},
        {Qt::Key_Escape, QString(), 27},
        {Qt::Key_Backspace, QStringLiteral("\b"), 8},
        {Qt::Key_Backtab, QString(), 9},
        {Qt::Key_Delete, QStringLiteral("\x7f"), -1},
        {Qt::Key_A, QStringLiteral("a"), 'a'},
        {Qt::Key_F1, QString(), -1},
        {0, QStringLiteral("\x7f"), -1},
        {Qt::Key_A, QStringLiteral("ab"), -1},
    };
    for (const Case &c : cases) {
        const QChar ch = KeyCharOf(c.qt, c.text);
        EXPECT_EQ(ch.isNull() ? -1 : int(ch.unicode()), c.ch) << std::hex << c.qt;
    }
}
