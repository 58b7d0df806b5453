/*
 * Holds the rows mapping engine key codes to virtual keys and finds a code by binary search. A
 * compile-time check rejects a table whose codes are not strictly ascending, since the search
 * depends on that order.
 */
#include "platform/platform_key_table.h"

#include <algorithm>

namespace {

// Escape, the digit row, the letters, return, the shifts and controls, space, caps lock, the
// function keys, the keypad, pause, the arrows, delete and the three mouse buttons have keys;
// every other row names none.
constexpr std::array<PlatformKeyRow, PLATFORM_KEY_ROW_COUNT> ROWS = {{
    {0, 0},     {1, 27},    {2, 49},   {3, 50},    {4, 51},   {5, 52},   {6, 53},   {7, 54},
    {8, 55},    {9, 56},    {10, 57},  {11, 48},   {12, 0},   {13, 0},   {14, 0},   {15, 0},
    {16, 81},   {17, 87},   {18, 69},  {19, 82},   {20, 84},  {21, 89},  {22, 85},  {23, 73},
    {24, 79},   {25, 80},   {26, 0},   {27, 0},    {28, 13},  {29, 162}, {30, 65},  {31, 83},
    {32, 68},   {33, 70},   {34, 71},  {35, 72},   {36, 74},  {37, 75},  {38, 76},  {39, 0},
    {40, 0},    {41, 0},    {42, 160}, {43, 0},    {44, 90},  {45, 88},  {46, 67},  {47, 86},
    {48, 66},   {49, 78},   {50, 77},  {51, 0},    {52, 0},   {53, 0},   {54, 161}, {55, 0},
    {56, 0},    {57, 32},   {58, 20},  {59, 112},  {60, 113}, {61, 114}, {62, 115}, {63, 116},
    {64, 117},  {65, 118},  {66, 119}, {67, 120},  {68, 121}, {69, 0},   {70, 0},   {71, 71},
    {72, 72},   {73, 73},   {74, 0},   {75, 75},   {76, 76},  {77, 77},  {78, 0},   {79, 79},
    {80, 80},   {81, 81},   {82, 82},  {83, 0},    {86, 0},   {87, 87},  {88, 88},  {100, 100},
    {101, 101}, {102, 102}, {112, 0},  {115, 0},   {121, 0},  {123, 0},  {125, 0},  {126, 0},
    {141, 146}, {144, 0},   {145, 0},  {146, 0},   {147, 0},  {148, 0},  {149, 0},  {150, 0},
    {151, 0},   {153, 0},   {156, 0},  {157, 163}, {160, 0},  {161, 0},  {162, 0},  {164, 0},
    {174, 0},   {176, 0},   {178, 0},  {179, 0},   {181, 0},  {183, 0},  {184, 0},  {197, 19},
    {199, 0},   {200, 38},  {201, 0},  {203, 37},  {205, 39}, {207, 0},  {208, 40}, {209, 0},
    {210, 0},   {211, 46},  {219, 0},  {220, 0},   {221, 0},  {222, 0},  {223, 0},  {227, 0},
    {229, 0},   {230, 0},   {231, 0},  {232, 0},   {233, 0},  {234, 0},  {235, 0},  {236, 0},
    {237, 0},   {256, 0},   {257, 0},  {258, 0},   {262, 1},  {263, 4},  {264, 2},  {288, 0},
    {289, 0},   {290, 0},   {291, 0},  {292, 0},   {293, 0},  {294, 0},  {295, 0},  {296, 0},
    {297, 0},   {298, 0},   {299, 0},  {300, 0},   {301, 0},  {302, 0},  {303, 0},  {304, 0},
    {305, 0},   {306, 0},
}};

// The comparison is strict, so a duplicated code fails the check just as an out-of-order one does.
constexpr bool ascending() {
    for (std::size_t i = 1; i < ROWS.size(); ++i)
        if (!(ROWS[i - 1].code < ROWS[i].code)) return false;
    return true;
}
static_assert(ascending(), "the look-up below needs the rows in ascending code order");

}  // namespace

// The constexpr rows copied into an object with external linkage, the one the header declares.
const std::array<PlatformKeyRow, PLATFORM_KEY_ROW_COUNT> platform_key_table = ROWS;

// Examples: code 200 finds row {200, 38} and gives 38. Code 84 lands on row {86, 0}; the codes
// differ, so it gives 0. A code above 306 runs off the end and also gives 0. A row holding 0, such
// as code 12, gives the same 0, so callers cannot tell a missing row from a keyless one.
std::uint16_t platform_virtual_key(std::uint32_t code) {
    // Rows above 83 are not at the index of their code, so a code is looked up, never indexed.
    const auto row =
        std::lower_bound(platform_key_table.begin(), platform_key_table.end(), code,
                         [](const PlatformKeyRow& r, std::uint32_t c) { return r.code < c; });
    return row != platform_key_table.end() && row->code == code ? row->virtual_key : 0;
}
