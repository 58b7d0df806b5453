#pragma once
// The game's object types: every actor, static block, task, controller and
// physic material it adds to the engine, with the factory of each type that
// makes objects.

#include <array>
#include <cstdint>

#include "scene/type_entry.h"

constexpr std::size_t GAME_TYPE_COUNT = 152;

// Type ids the game's own code uses by number.
constexpr std::uint32_t TYPE_TASK_GAME = 158;
constexpr std::uint32_t TYPE_CONTROLLER_PLAYER = 159;

using GameTypeTable = std::array<TypeEntry, GAME_TYPE_COUNT>;

// A complete table with a fresh factory for every row that makes objects
// (132 of them; the physic material rows have none). Whoever registers the
// rows hands the factories to the Kernel; rows that are never registered
// must have their factories deleted by the caller.
GameTypeTable make_game_type_table();
