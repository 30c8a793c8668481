/*
 * Converts between Qt key codes and Windows key numbers. Letters, digits and Space share their
 * values, and F1 to F12 are matching consecutive ranges. The other keys come from one pair table,
 * searched in either direction. KeyCharOf builds on VirtualKeyOf.
 */
#include "platform/VirtualKeys.h"

#include <QString>
#include <Qt>

namespace korz
{
namespace
{

struct Pair {
    int qt;
    VirtualKey vk;
};

// Keys whose codes differ; letters, digits and Space are the same in both.
constexpr Pair kPairs[] = {
    {Qt::Key_Backspace, VK_BACK},   {Qt::Key_Tab, VK_TAB},       {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Return, VK_RETURN},    {Qt::Key_Enter, VK_RETURN},  {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CONTROL},  {Qt::Key_Alt, VK_MENU},      {Qt::Key_Pause, VK_PAUSE},
    {Qt::Key_CapsLock, VK_CAPITAL}, {Qt::Key_Escape, VK_ESCAPE}, {Qt::Key_PageUp, VK_PRIOR},
    {Qt::Key_PageDown, VK_NEXT},    {Qt::Key_End, VK_END},       {Qt::Key_Home, VK_HOME},
    {Qt::Key_Left, VK_LEFT},        {Qt::Key_Up, VK_UP},         {Qt::Key_Right, VK_RIGHT},
    {Qt::Key_Down, VK_DOWN},        {Qt::Key_Insert, VK_INSERT}, {Qt::Key_Delete, VK_DELETE},
};

} // namespace

VirtualKey VirtualKeyOf(int qtKey)
{
    if (qtKey == Qt::Key_Space || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) ||
        (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z))
        return VirtualKey(qtKey);
    // The offset carries over: Qt::Key_F3 is two past Key_F1, which gives VK_F1 + 2, that is VK_F3
    // (114).
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12)
        return VirtualKey(VK_F1 + (qtKey - Qt::Key_F1));
    for (const Pair &p : kPairs)
        if (p.qt == qtKey)
            return p.vk;
    return VK_NONE;
}

int QtKeyOf(VirtualKey key)
{
    if (key == VK_NONE)
        return 0;
    if (key == VK_SPACE || (key >= VK_0 && key <= VK_9) || (key >= VK_A && key <= VK_Z))
        return int(key);
    if (key >= VK_F1 && key <= VK_F12)
        return Qt::Key_F1 + (key - VK_F1);
    // The table is searched in order, so VK_TAB and VK_RETURN, which are listed twice, give their
    // first pair: Key_Tab, not Key_Backtab, and Key_Return, not Key_Enter.
    for (const Pair &p : kPairs)
        if (p.vk == key)
            return p.qt;
    return 0;
}

VirtualKey VirtualKeyOfLetter(char letter)
{
    if (letter >= 'a' && letter <= 'z')
        letter = char(letter - 'a' + 'A');
    return letter >= 'A' && letter <= 'Z' ? VirtualKey(letter) : VK_NONE;
}

QChar KeyCharOf(int qtKey, const QString &text)
{
    switch (VirtualKeyOf(qtKey)) {
    case VK_RETURN:
        return QChar(kCharReturn);
    case VK_ESCAPE:
        return QChar(kCharEscape);
    case VK_BACK:
        return QChar(kCharBack);
    case VK_TAB:
        return QChar(kCharTab);
    case VK_DELETE:
        return QChar();
    default:
        break;
    }
    // Other keys type their text only when it is exactly one character other than DEL (127), so a
    // control character such as kCharCopy still comes through.
    if (text.size() != 1 || text[0].unicode() == kCharDelete)
        return QChar();
    return text[0];
}

} // namespace korz
