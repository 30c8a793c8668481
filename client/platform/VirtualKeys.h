#pragma once
// Where the Windows program's key numbers meet Qt's key codes. The windows'
// rules name keys by their Windows numbers (Delete 46, F1 112, Alt with 84);
// Qt hands other codes (Qt::Key_Delete is 0x01000007). Every key comparison
// of the client goes through here: a handler converts the Qt key it got with
// VirtualKeyOf and compares with the named keys below, never with a number.
//
// Typed characters (a key press, not a key-down) carry the character itself;
// the control characters the windows look at have names of their own below.
#include <QChar>

namespace korz
{

enum VirtualKey : int {
    VK_NONE = 0,
    VK_BACK = 8,
    VK_TAB = 9,
    VK_RETURN = 13,
    VK_SHIFT = 16,
    VK_CONTROL = 17,
    VK_MENU = 18, // Alt
    VK_PAUSE = 19,
    VK_CAPITAL = 20,
    VK_ESCAPE = 27,
    VK_SPACE = 32,
    VK_PRIOR = 33, // Page Up
    VK_NEXT = 34,  // Page Down
    VK_END = 35,
    VK_HOME = 36,
    VK_LEFT = 37,
    VK_UP = 38,
    VK_RIGHT = 39,
    VK_DOWN = 40,
    VK_INSERT = 45,
    VK_DELETE = 46,
    VK_0 = 48, // VK_0 .. VK_9 are the digits' characters
    VK_9 = 57,
    VK_A = 65, // VK_A .. VK_Z are the upper-case letters' characters
    VK_C = 67,
    VK_D = 68,
    VK_I = 73,
    VK_N = 78,
    VK_R = 82,
    VK_S = 83,
    VK_T = 84,
    VK_W = 87,
    VK_Z = 90,
    VK_F1 = 112,
    VK_F2 = 113,
    VK_F3 = 114,
    VK_F4 = 115,
    VK_F5 = 116,
    VK_F6 = 117,
    VK_F7 = 118,
    VK_F8 = 119,
    VK_F9 = 120,
    VK_F10 = 121,
    VK_F11 = 122,
    VK_F12 = 123,
};

// The Windows key of a Qt key code (QKeyEvent::key()); VK_NONE for a key the
// Windows program had no number for here. Enter of the keypad is VK_RETURN,
// Shift+Tab's Backtab is VK_TAB.
VirtualKey VirtualKeyOf(int qtKey);
// The Qt key code of a Windows key (for building a key event); 0 for VK_NONE.
int QtKeyOf(VirtualKey key);
// The letter's key: 'a' and 'A' both give VK_A; VK_NONE for a non-letter.
VirtualKey VirtualKeyOfLetter(char letter);

// Control characters of typed keys (key presses).
constexpr char16_t kCharBack = 8;
constexpr char16_t kCharTab = 9;
constexpr char16_t kCharReturn = 13;
constexpr char16_t kCharEscape = 27;
constexpr char16_t kCharDelete = 127;
constexpr char16_t kCharCopy = 3;   // Ctrl+C
constexpr char16_t kCharPaste = 22; // Ctrl+V
constexpr char16_t kCharCut = 24;   // Ctrl+X

// The character a key press of this Qt key and text types: Enter, Esc,
// Backspace and Tab their control characters whatever text came with them,
// Delete none, else the text's one character (none for no text or several).
QChar KeyCharOf(int qtKey, const QString &text);

} // namespace korz
