#pragma once
// The render module's builder of resources and object parts: textures (at
// the size the texture quality asks for), the tangent-space version of each
// model, sky boxes, fonts, and the mesh and particle parts of objects. It
// owns every handle and part it makes; the engine's records only point at
// them.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "physic/resource_factory.h"
#include "render/texture_size_table.h"
#include "scene/resource_handles.h"

namespace gpu {
class Device;
class Font;
}  // namespace gpu

class FontHandle {
public:
    ~FontHandle();
    std::unique_ptr<gpu::Font> font;
};

struct FontRecord {
    std::string name;  // written by the factory: the face followed by the size
    std::string face;
    std::uint16_t size = 0;
    FontHandle* handle = nullptr;
};

// Where "tex_sizes.cfg" is read: always the working folder, never the archive.
inline constexpr const char* TEXTURE_SIZE_FILE = "tex_sizes.cfg";

// 2 for texture quality 1, 4 for quality 2, else 1; always 4 on software
// vertex processing, which cannot afford larger textures.
std::uint32_t texture_size_divisor(std::uint32_t quality, bool software_vertex_processing);

// The size to ask the loader for: the table's size over the divisor, or
// "from the file" (gpu::DEFAULT_SIZE) at full quality or for a name the
// table lacks.
void texture_request_size(const TextureSizeTable& table, const std::string& name,
                          std::uint32_t divisor, std::uint32_t* width, std::uint32_t* height);

// The model file that is really read: the name less its last two characters
// ("." and "x") followed by "_tbn.x". False for a name too short to have them.
bool make_tbn_name(const std::string& in, std::string* out);

class RenderResourceFactory : public ResourceFactory {
public:
    // Reads the size table from `size_file`.
    explicit RenderResourceFactory(const std::string& size_file = TEXTURE_SIZE_FILE);
    ~RenderResourceFactory() override;

    std::uint32_t init(Kernel* kernel) override;
    // Takes the device straight away; for tests of the factory alone.
    void set_device(gpu::Device* device, bool software_vertex_processing);

    std::uint32_t create_sky_box(SkyBoxRecord* request) override;
    std::uint32_t load_model(ModelRecord* request) override;
    std::uint32_t load_texture(TextureRecord* request) override;
    std::uint32_t create_font(FontRecord* request) override;
    void create_particle_part(ParticlePart** out) override;
    void create_mesh_part(MeshPart** out) override;
    // Frees the record's mesh and particle parts when this factory made them.
    void release_parts(ObjectParts* parts) override;

    const TextureSizeTable& get_texture_sizes() const { return texture_sizes; }

private:
    bool software_vertex_processing = false;
    TextureSizeTable texture_sizes;
    gpu::Device* device = nullptr;  // the render device's; not owned
    std::vector<std::unique_ptr<TextureHandle>> textures;
    std::vector<std::unique_ptr<ModelHandle>> models;
    std::vector<std::unique_ptr<SkyBoxHandle>> sky_boxes;
    std::vector<std::unique_ptr<FontHandle>> fonts;
    std::vector<std::unique_ptr<MeshPart>> mesh_parts;
    std::vector<std::unique_ptr<ParticlePart>> particle_parts;
};

// One mesh part for count 1, `count` of them (made as an array) above that,
// nothing for 0; answers the number made.
std::uint32_t alloc_mesh_parts(MeshPart** out, std::uint32_t count);
std::uint32_t alloc_particle_parts(ParticlePart** out, std::uint32_t count);
