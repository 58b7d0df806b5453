#pragma once

#include <cstdint>

namespace input {

// Key codes follow key positions (the PC scan-code numbering), so a key keeps
// its code whatever the keyboard layout. SDL scancodes are positions too; this
// fixed table maps one onto the other. Unmapped keys give 0.
std::uint8_t key_from_scancode(int scancode);
// The SDL scancode of a key code, 0 when the code names no key.
int scancode_from_key(std::uint8_t key);

}  // namespace input
