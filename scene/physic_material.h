#pragma once
// A physic material type's record: the game's level reader fills it and the
// physics module creates the simulation material from it once, storing the
// index its shapes then use.

#include <cstdint>

#include "scene/engine_record.h"

class PhysicMaterial : public EngineRecord {
public:
    PhysicMaterial() : EngineRecord(13) {}

    std::uint32_t material_index = 0;
    std::uint8_t is_static = 1;
    std::uint8_t is_magnetic = 0;
    float density = 0.0f;
    float restitution = 0.1f;
    float static_friction = 0.5f;
    float dynamic_friction = 0.4f;
    std::uint32_t friction_combine_mode = 0;
};
