#pragma once
// Type ids of the machine parts that the actors look up by number (the rows
// of the game's type table). The ball kinds are in game/player.h.

#include <cstdint>

constexpr std::uint32_t ACTOR_CANNONBALL_LARGE = 44;
constexpr std::uint32_t ACTOR_CANNONBALL_MEDIUM = 45;
constexpr std::uint32_t ACTOR_CANNONBALL_SMALL = 46;
constexpr std::uint32_t ACTOR_ENGINE_LARGE = 62;
constexpr std::uint32_t ACTOR_ENGINE_SMALL = 63;
constexpr std::uint32_t ACTOR_FAN = 64;
constexpr std::uint32_t ACTOR_FAN_PROP = 65;
constexpr std::uint32_t ACTOR_FLOORFAN = 66;
constexpr std::uint32_t ACTOR_FLOORFAN_PROP = 67;
constexpr std::uint32_t ACTOR_MAGNET = 78;
constexpr std::uint32_t ACTOR_SWITCH = 129;
constexpr std::uint32_t ACTOR_SWITCH_BUTTON = 130;
