#pragma once
// The keys the platform's key polling can see: one row per engine key code (keyboard scan-code
// numbering, with the mouse buttons further up), each with the Windows virtual-key number the
// platform names it by, 0 for a code it has no key for.

#include <array>
#include <cstdint>

struct PlatformKeyRow {
    std::uint16_t code;
    std::uint16_t virtual_key;
};

constexpr std::size_t PLATFORM_KEY_ROW_COUNT = 170;

// Rows by ascending code: the codes 0 to 83 (row index = code), then the higher codes.
extern const std::array<PlatformKeyRow, PLATFORM_KEY_ROW_COUNT> platform_key_table;

// The virtual key of a code; 0 for a code without a row or whose row names no key.
std::uint16_t platform_virtual_key(std::uint32_t code);
