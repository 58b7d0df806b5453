#include "render/particles/particle_resources.h"

#include <vector>

#include "backend/gpu/texture_loader.h"
#include "kernel/data_file.h"
#include "kernel/log.h"

gpu::Ref<gpu::Texture> DataParticleResources::load_texture(gpu::Device* device,
                                                           const std::string& file) {
    if (device == nullptr) return nullptr;
    const auto key = std::make_pair(device, file);
    auto found = textures.find(key);
    // A file that failed stays failed: it is reported once, not per effect.
    if (found != textures.end()) return found->second;
    gpu::Ref<gpu::Texture> texture;
    std::vector<std::uint8_t> bytes;
    if (!load_data_file(file, bytes) || bytes.empty()) {
        morvel::trace::error("Could NOT find particle texture %s", file.c_str());
    } else {
        std::string error;
        texture = gpu::create_texture_from_memory(*device, bytes.data(), bytes.size(), {}, &error);
        if (!texture) {
            morvel::trace::error("Could NOT read particle texture %s: %s", file.c_str(),
                                 error.c_str());
        }
    }
    textures[key] = texture;
    return texture;
}

ParticleModel DataParticleResources::get_model(const std::string& file) {
    auto found = models.find(file);
    if (found != models.end()) return found->second;
    std::string name = file;
    if (name.size() >= 2 && (name.ends_with(".x") || name.ends_with(".X"))) {
        name.resize(name.size() - 2);
    }
    name += "_tbn.x";
    ParticleModel model;
    std::vector<std::uint8_t> bytes;
    if (!load_data_file(name, bytes) || bytes.empty()) {
        morvel::trace::error("Could NOT find particle model %s", name.c_str());
    } else {
        std::vector<gpu::MeshMaterial> materials;
        std::string error;
        model.mesh = gpu::load_mesh_x(bytes.data(), bytes.size(), materials, &error);
        if (!model.mesh) {
            morvel::trace::error("Could NOT read particle model %s: %s", name.c_str(),
                                 error.c_str());
        } else {
            // A model without materials still draws its one subset.
            model.material_count = materials.empty() ? 1u : std::uint32_t(materials.size());
        }
    }
    models[file] = model;
    return model;
}

void DataParticleResources::forget_device(gpu::Device* device) {
    std::erase_if(textures, [device](const auto& entry) { return entry.first.first == device; });
    // A mesh keeps its drawing copy on the last device it was drawn on, known
    // only by address; a new device there would draw with the old copy.
    models.clear();
}

void DataParticleResources::forget_all() {
    textures.clear();
    models.clear();
}
