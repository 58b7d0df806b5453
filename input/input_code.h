/*
 * Names each input code and state bit that InputInterface keeps in its per-code table and that
 * callers pass to its queries. It holds constants only.
 */
#pragma once

#include <cstdint>

// The one code space of the input module: keyboard scan codes below 0x100, then
// the mouse and the first joystick. Every entry of the state table is indexed by
// one of these codes.

constexpr std::uint32_t INPUT_CODE_COUNT = 512;

// State bits; callers test them with a mask.
constexpr std::uint32_t INPUT_STATE_RELEASING = 1;
// Each state is its own bit, so one test_state mask can ask for several at once. For example,
// HELD|RELEASED = 6. The updates store a single state per code.
constexpr std::uint32_t INPUT_STATE_HELD = 2;
constexpr std::uint32_t INPUT_STATE_RELEASED = 4;
// Set only on the three INPUT_MOUSE_MOVED codes.
constexpr std::uint32_t INPUT_STATE_MOVED = 8;

// MOVED is set when the cursor changed on any axis. MOVED_X and MOVED_Y are set only when that
// axis alone changed.
constexpr std::uint32_t INPUT_MOUSE_MOVED = 0x100;
constexpr std::uint32_t INPUT_MOUSE_MOVED_X = 0x101;
constexpr std::uint32_t INPUT_MOUSE_MOVED_Y = 0x102;
constexpr std::uint32_t AXIS_MOUSE_X = 0x103;
constexpr std::uint32_t AXIS_MOUSE_Y = 0x104;
constexpr std::uint32_t AXIS_MOUSE_WHEEL = 0x105;
// Left, middle and right are consecutive codes, but the device's own order is left, right, middle.
// InputInterface maps device button 1 to 0x108.
constexpr std::uint32_t INPUT_MOUSE_LEFT = 0x106;
constexpr std::uint32_t INPUT_MOUSE_MIDDLE = 0x107;
constexpr std::uint32_t INPUT_MOUSE_RIGHT = 0x108;
constexpr std::uint32_t AXIS_JOYSTICK_X = 0x121;
constexpr std::uint32_t AXIS_JOYSTICK_Y = 0x122;
// The buttons take codes 0x123 up to 0x123 + 14 = 0x131, well under 512.
constexpr std::uint32_t INPUT_JOYSTICK_BUTTON_0 = 0x123;
constexpr std::uint32_t INPUT_JOYSTICK_BUTTON_COUNT = 15;

// Keyboard scan codes by key position (the classic PC set-1 numbering, with the
// extended keys at 0x80 + their code), whatever the keyboard layout.
constexpr std::uint32_t DIK_ESCAPE = 0x01;
// The digit row runs from 0x02 for 1 to 0x0B for 0. Together with Q–P, A–L, Z–M and SPACE, these
// are the ranges that is_typing_key accepts.
constexpr std::uint32_t DIK_1 = 0x02;
constexpr std::uint32_t DIK_2 = 0x03;
constexpr std::uint32_t DIK_3 = 0x04;
constexpr std::uint32_t DIK_4 = 0x05;
constexpr std::uint32_t DIK_5 = 0x06;
constexpr std::uint32_t DIK_6 = 0x07;
constexpr std::uint32_t DIK_7 = 0x08;
constexpr std::uint32_t DIK_8 = 0x09;
constexpr std::uint32_t DIK_9 = 0x0A;
constexpr std::uint32_t DIK_0 = 0x0B;
constexpr std::uint32_t DIK_MINUS = 0x0C;
constexpr std::uint32_t DIK_EQUALS = 0x0D;
constexpr std::uint32_t DIK_BACK = 0x0E;
constexpr std::uint32_t DIK_TAB = 0x0F;
constexpr std::uint32_t DIK_Q = 0x10;
constexpr std::uint32_t DIK_W = 0x11;
constexpr std::uint32_t DIK_E = 0x12;
constexpr std::uint32_t DIK_R = 0x13;
constexpr std::uint32_t DIK_T = 0x14;
constexpr std::uint32_t DIK_Y = 0x15;
constexpr std::uint32_t DIK_U = 0x16;
constexpr std::uint32_t DIK_I = 0x17;
constexpr std::uint32_t DIK_O = 0x18;
constexpr std::uint32_t DIK_P = 0x19;
constexpr std::uint32_t DIK_LBRACKET = 0x1A;
constexpr std::uint32_t DIK_RBRACKET = 0x1B;
// Releasing RETURN finishes the typed line, and BACK removes its last character.
constexpr std::uint32_t DIK_RETURN = 0x1C;
// While this key's state is not 0, released keys type nothing.
constexpr std::uint32_t DIK_LCONTROL = 0x1D;
constexpr std::uint32_t DIK_A = 0x1E;
constexpr std::uint32_t DIK_S = 0x1F;
constexpr std::uint32_t DIK_D = 0x20;
constexpr std::uint32_t DIK_F = 0x21;
constexpr std::uint32_t DIK_G = 0x22;
constexpr std::uint32_t DIK_H = 0x23;
constexpr std::uint32_t DIK_J = 0x24;
constexpr std::uint32_t DIK_K = 0x25;
constexpr std::uint32_t DIK_L = 0x26;
constexpr std::uint32_t DIK_SEMICOLON = 0x27;
constexpr std::uint32_t DIK_APOSTROPHE = 0x28;
constexpr std::uint32_t DIK_GRAVE = 0x29;
constexpr std::uint32_t DIK_LSHIFT = 0x2A;
constexpr std::uint32_t DIK_BACKSLASH = 0x2B;
constexpr std::uint32_t DIK_Z = 0x2C;
constexpr std::uint32_t DIK_X = 0x2D;
constexpr std::uint32_t DIK_C = 0x2E;
constexpr std::uint32_t DIK_V = 0x2F;
constexpr std::uint32_t DIK_B = 0x30;
constexpr std::uint32_t DIK_N = 0x31;
constexpr std::uint32_t DIK_M = 0x32;
constexpr std::uint32_t DIK_COMMA = 0x33;
constexpr std::uint32_t DIK_PERIOD = 0x34;
constexpr std::uint32_t DIK_SLASH = 0x35;
constexpr std::uint32_t DIK_RSHIFT = 0x36;
constexpr std::uint32_t DIK_MULTIPLY = 0x37;
constexpr std::uint32_t DIK_LMENU = 0x38;
constexpr std::uint32_t DIK_SPACE = 0x39;
constexpr std::uint32_t DIK_CAPITAL = 0x3A;
constexpr std::uint32_t DIK_F1 = 0x3B;
// F1 to F10 are consecutive, so F10 = 0x3B + 9 = 0x44. F11 and F12 sit apart at 0x57 and 0x58.
constexpr std::uint32_t DIK_F10 = 0x44;
constexpr std::uint32_t DIK_NUMLOCK = 0x45;
constexpr std::uint32_t DIK_SCROLL = 0x46;
constexpr std::uint32_t DIK_NUMPAD7 = 0x47;
constexpr std::uint32_t DIK_NUMPAD8 = 0x48;
constexpr std::uint32_t DIK_NUMPAD9 = 0x49;
constexpr std::uint32_t DIK_SUBTRACT = 0x4A;
constexpr std::uint32_t DIK_NUMPAD4 = 0x4B;
constexpr std::uint32_t DIK_NUMPAD5 = 0x4C;
constexpr std::uint32_t DIK_NUMPAD6 = 0x4D;
constexpr std::uint32_t DIK_ADD = 0x4E;
constexpr std::uint32_t DIK_NUMPAD1 = 0x4F;
constexpr std::uint32_t DIK_NUMPAD2 = 0x50;
constexpr std::uint32_t DIK_NUMPAD3 = 0x51;
constexpr std::uint32_t DIK_NUMPAD0 = 0x52;
constexpr std::uint32_t DIK_DECIMAL = 0x53;
constexpr std::uint32_t DIK_F11 = 0x57;
constexpr std::uint32_t DIK_F12 = 0x58;
// For example, NUMPADENTER 0x9C = 0x80 + 0x1C (RETURN), RCONTROL 0x9D = 0x80 + 0x1D, DIVIDE 0xB5 =
// 0x80 + 0x35 (SLASH), and RMENU 0xB8 = 0x80 + 0x38.
constexpr std::uint32_t DIK_NUMPADENTER = 0x9C;
constexpr std::uint32_t DIK_RCONTROL = 0x9D;
constexpr std::uint32_t DIK_DIVIDE = 0xB5;
constexpr std::uint32_t DIK_SYSRQ = 0xB7;
constexpr std::uint32_t DIK_RMENU = 0xB8;
constexpr std::uint32_t DIK_PAUSE = 0xC5;
constexpr std::uint32_t DIK_HOME = 0xC7;
// The arrows and editing keys are the keypad positions plus 0x80: UP 0xC8 = 0x80 + 0x48 (NUMPAD8),
// LEFT 0xCB from NUMPAD4, DOWN 0xD0 from NUMPAD2.
constexpr std::uint32_t DIK_UP = 0xC8;
constexpr std::uint32_t DIK_PRIOR = 0xC9;
constexpr std::uint32_t DIK_LEFT = 0xCB;
constexpr std::uint32_t DIK_RIGHT = 0xCD;
constexpr std::uint32_t DIK_END = 0xCF;
constexpr std::uint32_t DIK_DOWN = 0xD0;
constexpr std::uint32_t DIK_NEXT = 0xD1;
constexpr std::uint32_t DIK_INSERT = 0xD2;
// Every scan code is below 0x100, so it fits the uint8 that the is_key_ queries take.
constexpr std::uint32_t DIK_DELETE = 0xD3;
