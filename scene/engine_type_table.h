#pragma once
// The engine's own object types: the HUD console, the camera, four camera
// controllers and twenty render materials (ids 1 to 26).

#include <cstdint>
#include <vector>

#include "scene/type_entry.h"

constexpr std::uint32_t ENGINE_TYPE_COUNT = 26;

// The table with a fresh factory for each object-making row; registration
// hands the factories to the Kernel.
std::vector<TypeEntry> make_engine_type_table();
