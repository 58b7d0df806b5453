#pragma once
// The parameter record the engine hands to PhysicInterface::create_fluid_surface
// for an object's mesh. Its layout is fixed: a kind word, two tuning values
// and seven words that the surface builder fills in.

#include <cstdint>

struct FluidSurfaceParams {
    std::uint16_t kind = 2;
    float first_value = 0.05f;
    float second_value = 0.013f;
    std::uint32_t words[7] = {};
};
