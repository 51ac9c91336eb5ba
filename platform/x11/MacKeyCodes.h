#pragma once
// Mac virtual key codes, which the program keeps for its keys, and their X11 counterparts.
// The modifiers follow the desktop's habits: Command is Ctrl, Option is Alt, Control is Super,
// Shift is Shift. Pure functions: no display needed, callable from any thread.

#include <vector>

namespace platform::x11 {

namespace MacKey {
inline constexpr int A = 0, S = 1, D = 2, F = 3, H = 4, G = 5, Z = 6, X = 7, C = 8, V = 9, B = 11, Q = 12,
                     W = 13, E = 14, R = 15, Y = 16, T = 17, O = 31, U = 32, I = 34, P = 35, L = 37, J = 38,
                     K = 40, N = 45, M = 46;
inline constexpr int Digit1 = 18, Digit2 = 19, Digit3 = 20, Digit4 = 21, Digit6 = 22, Digit5 = 23,
                     Digit9 = 25, Digit7 = 26, Digit8 = 28, Digit0 = 29;
inline constexpr int Return = 36, Tab = 48, Space = 49, Delete = 51, Escape = 53, KeypadEnter = 76;
inline constexpr int RightCommand = 54, Command = 55, Shift = 56, CapsLock = 57, Option = 58, Control = 59,
                     RightShift = 60, RightOption = 61, RightControl = 62;
inline constexpr int F1 = 122, F2 = 120, F3 = 99, F4 = 118, F5 = 96, F6 = 97, F7 = 98, F8 = 100, F9 = 101,
                     F10 = 109, F11 = 103, F12 = 111;
inline constexpr int Home = 115, PageUp = 116, ForwardDelete = 117, End = 119, PageDown = 121;
inline constexpr int LeftArrow = 123, RightArrow = 124, DownArrow = 125, UpArrow = 126;
} // namespace MacKey

// The Mac virtual key code of the key that produced an X11 keysym, or -1 for a key the program
// has no code for. Shifted symbols give the code of their key on a US layout ('!' gives 1's).
int MacKeyCodeFromKeysym(unsigned long keysym);

// The keysyms that identify the key with this Mac code when looking for it in the keyboard map
// (unshifted symbols only); empty for an unknown code.
std::vector<unsigned long> KeysymsForMacKeyCode(int macKeyCode);

} // namespace platform::x11
