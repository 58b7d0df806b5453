#pragma once
// What the engine sees of the render module's resources. Rendering derives
// its device-backed handles from these; the engine only caches them and, for
// models, fills the per-material slots from the level's material set-ups.

#include <cstdint>

class TextureHandle {
public:
    virtual ~TextureHandle() = default;
};

class ModelHandle {
public:
    virtual ~ModelHandle() = default;

    std::uint32_t material_count = 0;
    // One entry per material; rendering allocates the arrays, the engine fills
    // them (the textures belong to the engine's texture records).
    std::uint32_t* material_type_ids = nullptr;
    TextureHandle** diffuse = nullptr;
    TextureHandle** normal_maps = nullptr;  // null when the render path uses none
};

class SkyBoxHandle {
public:
    virtual ~SkyBoxHandle() = default;
};
