#pragma once
// Where particle systems get their textures and models. The render module
// may hand the manager a source backed by its own loaders and the engine's
// model cache; tests hand it stubs. The built-in source reads the data files.

#include <cstdint>
#include <map>
#include <string>

#include "backend/gpu/device.h"
#include "backend/gpu/mesh.h"

struct ParticleModel {
    gpu::Ref<gpu::Mesh> mesh;          // null: nothing to draw
    std::uint32_t material_count = 0;  // subsets 0 .. material_count - 1 are drawn
};

class ParticleResources {
public:
    virtual ~ParticleResources() = default;
    // The texture of a data file at its own size; null when it cannot be read.
    virtual gpu::Ref<gpu::Texture> load_texture(gpu::Device* device, const std::string& file) = 0;
    // The model a file name asks for; an empty model when there is none.
    virtual ParticleModel get_model(const std::string& file) = 0;
};

// Textures and models straight from the data files, each file read once.
// Models follow the engine's naming: "name.x" loads "name_tbn.x".
class DataParticleResources : public ParticleResources {
public:
    gpu::Ref<gpu::Texture> load_texture(gpu::Device* device, const std::string& file) override;
    ParticleModel get_model(const std::string& file) override;
    // Drops the textures made on a device that is going away, and the
    // models (whose copies may be on it), so a later device at the same
    // address never gets them.
    void forget_device(gpu::Device* device);
    // Every texture and model, and with them every failure already reported.
    void forget_all();

private:
    // A texture belongs to the device it was made on.
    std::map<std::pair<gpu::Device*, std::string>, gpu::Ref<gpu::Texture>> textures;
    std::map<std::string, ParticleModel> models;
};
