#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "backend/physics/material.h"
#include "backend/physics/scene.h"

namespace physics {

// SDK-wide parameters; actors whose own value is below 0 use these.
struct SdkParameters {
    float skin_width = 0.001f;
    float default_sleep_linear_velocity_squared = 0.0196f;
    float default_sleep_angular_velocity_squared = 0.0196f;
    float max_angular_velocity = 20.0f;
};

// Stands where the physics SDK stood: owns the scenes and the material table that every scene
// shares (index 0 is the default material).
class Sdk {
public:
    Sdk();
    ~Sdk();
    Sdk(const Sdk&) = delete;
    Sdk& operator=(const Sdk&) = delete;

    SdkParameters parameters;

    Scene* create_scene(const SceneDesc& desc);
    std::uint32_t scene_count() const { return static_cast<std::uint32_t>(scenes.size()); }

    // Materials are shared by every scene, so one index is valid in all of them.
    std::uint16_t create_material(const MaterialDesc& desc);
    void set_default_material(const MaterialDesc& desc);
    const MaterialDesc& material(std::uint16_t index) const;
    std::uint32_t material_count() const { return static_cast<std::uint32_t>(materials.size()); }

private:
    std::deque<MaterialDesc> materials;  // stable addresses
    std::vector<std::unique_ptr<Scene>> scenes;
};

}  // namespace physics
