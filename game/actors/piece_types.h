#pragma once
// Type ids of the level pieces whose classes look their parts up by type (the
// rows of the game's type table).

#include <cstdint>

constexpr std::uint32_t ACTOR_BALANCE_LARGE = 29;
constexpr std::uint32_t ACTOR_BALANCE_MEDIUM = 30;
constexpr std::uint32_t ACTOR_BALANCE_SMALL = 31;
constexpr std::uint32_t ACTOR_BALANCE_STAND = 32;
constexpr std::uint32_t ACTOR_BOARD_ONE_FIT = 41;
constexpr std::uint32_t ACTOR_BOARD_QUAD_FIT = 42;
constexpr std::uint32_t ACTOR_CURVED_BOARD = 58;
constexpr std::uint32_t ACTOR_METALCRATE_LARGE = 82;
constexpr std::uint32_t ACTOR_METALCRATE_MEDIUM = 83;
constexpr std::uint32_t ACTOR_METALCRATE_SMALL = 84;
constexpr std::uint32_t ACTOR_PUSHPOLE = 100;
constexpr std::uint32_t ACTOR_PUSHPOLE_STAND = 101;
constexpr std::uint32_t ACTOR_SWINGBOARD = 125;
constexpr std::uint32_t ACTOR_SWINGBOARD_STAND = 126;
constexpr std::uint32_t ACTOR_SWINGPOLE = 127;
constexpr std::uint32_t ACTOR_SWINGPOLE_STAND = 128;
constexpr std::uint32_t ACTOR_WOODCRATE_LARGE = 132;
constexpr std::uint32_t ACTOR_WOODCRATE_MEDIUM = 133;
constexpr std::uint32_t ACTOR_WOODCRATE_SMALL = 134;
