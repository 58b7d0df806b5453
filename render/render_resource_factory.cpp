/*
 * Makes and owns the render resources the engine asks for: textures reduced by the quality
 * setting, models read from their tangent-frame .x files with bounds and empty material arrays,
 * sky boxes built from a shared cube layout and six face files, fonts, and the per-object mesh and
 * particle parts. Each creator writes the new handle into the request record and keeps the owning
 * pointer in one of the factory's lists, so resources live until the factory is deleted; only
 * parts can be freed sooner, through release_parts. init takes the device from the render module's
 * context.
 */
#include "render/render_resource_factory.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "backend/gpu/font.h"
#include "backend/gpu/mesh.h"
#include "backend/gpu/mesh_topology.h"
#include "backend/gpu/x_file.h"
#include "kernel/data_file.h"
#include "kernel/interfaces.h"
#include "kernel/log.h"
#include "kernel/repository.h"
#include "render/render_device.h"
#include "render/render_handles.h"
#include "render/render_interface.h"
#include "render/render_mesh_part.h"
#include "render/render_particle_part.h"
#include "render/resource_loaders.h"
#include "scene/engine_record.h"
#include "scene/object_parts.h"

namespace {

// The longest model name the loader accepts, as the file-name buffer it was built around.
constexpr std::size_t MAX_MODEL_NAME = 2047;

// Read at each call, so a changed setting applies to the next load; with no repository the
// fallback is used.
std::uint32_t repository_number(const char* name, std::uint32_t fallback) {
    std::uint32_t value = fallback;
    if (g_repository != nullptr) g_repository->get_number(name, &value);
    return value;
}

struct SkyVertex {
    float x, y, z, u, v;
};

// Texel centres half a texel in from each edge of a 512-texel face, so the
// faces meet without showing their clamped borders.
constexpr float A = 0.001953125f;
constexpr float B = 0.998046875f;

// Six vertices per face, two triangles each, in the order of SKY_FACE_FILES; the index buffer
// simply numbers them 0 to 35.
constexpr SkyVertex SKY_CUBE[36] = {
    // up
    {-1, 1, -1, A, A},
    {1, 1, -1, B, A},
    {1, 1, 1, B, B},
    {-1, 1, -1, A, A},
    {1, 1, 1, B, B},
    {-1, 1, 1, A, B},
    // front
    {-1, 1, 1, A, A},
    {1, 1, 1, B, A},
    {1, -1, 1, B, B},
    {-1, 1, 1, A, A},
    {1, -1, 1, B, B},
    {-1, -1, 1, A, B},
    // right
    {1, 1, 1, A, A},
    {1, 1, -1, B, A},
    {1, -1, -1, B, B},
    {1, 1, 1, A, A},
    {1, -1, -1, B, B},
    {1, -1, 1, A, B},
    // back
    {1, 1, -1, A, A},
    {-1, 1, -1, B, A},
    {-1, -1, -1, B, B},
    {1, 1, -1, A, A},
    {-1, -1, -1, B, B},
    {1, -1, -1, A, B},
    // left
    {-1, 1, -1, A, A},
    {-1, 1, 1, B, A},
    {-1, -1, 1, B, B},
    {-1, 1, -1, A, A},
    {-1, -1, 1, B, B},
    {-1, -1, -1, A, B},
    // down
    {-1, -1, -1, A, B},
    {1, -1, 1, B, A},
    {1, -1, -1, B, B},
    {-1, -1, -1, A, B},
    {-1, -1, 1, A, A},
    {1, -1, 1, B, A},
};

constexpr const char* SKY_FACE_FILES[RenderSkyBoxHandle::FACE_COUNT] = {
    "up.dds", "front.dds", "right.dds", "back.dds", "left.dds", "down.dds"};
constexpr const char* SKY_ALPHA_FILES[RenderSkyBoxHandle::FACE_COUNT] = {
    "up_alpha.dds",   "front_alpha.dds", "right_alpha.dds",
    "back_alpha.dds", "left_alpha.dds",  "down_alpha.dds"};

gpu::Ref<gpu::Mesh> make_sky_cube() {
    std::vector<gpu::VertexElement> layout = {
        {0, 0, gpu::DeclType::FLOAT3, gpu::DeclUsage::POSITION, 0},
        {0, 12, gpu::DeclType::FLOAT2, gpu::DeclUsage::TEXCOORD, 0}};
    // 12 triangles over 36 vertices: no vertex is shared, so each face keeps its own texture
    // coordinates at the cube's corners.
    gpu::Ref<gpu::Mesh> cube = gpu::Mesh::create(12, 36, layout);
    if (!cube) return cube;
    std::memcpy(cube->lock_vertex_buffer(), SKY_CUBE, sizeof SKY_CUBE);
    cube->unlock_vertex_buffer();
    std::uint16_t* indices = cube->lock_index_buffer();
    for (std::uint16_t i = 0; i < 36; ++i) indices[i] = i;
    cube->unlock_index_buffer();
    // The table below is written after the optimization, so the subsets are these fixed ranges:
    // face f covers triangles 2f and 2f+1 and vertices 6f to 6f+5; back (face 3) starts at
    // triangle 6, vertex 18.
    cube->optimize_inplace(gpu::OPTIMIZE_ATTRSORT);
    std::vector<gpu::AttributeRange> table;
    for (std::uint32_t face = 0; face < RenderSkyBoxHandle::FACE_COUNT; ++face) {
        table.push_back({face, 2 * face, 2, 6 * face, 6});
    }
    cube->set_attribute_table(std::move(table));
    return cube;
}

}  // namespace

FontHandle::~FontHandle() = default;

std::uint32_t texture_size_divisor(std::uint32_t quality, bool software_vertex_processing) {
    // Software vertex processing always quarters the size, whatever the quality; quality 1 halves,
    // 2 quarters, any other value keeps full size.
    if (software_vertex_processing) return 4;
    if (quality == 1) return 2;
    if (quality == 2) return 4;
    return 1;
}

void texture_request_size(const TextureSizeTable& table, const std::string& name,
                          std::uint32_t divisor, std::uint32_t* width, std::uint32_t* height) {
    *width = gpu::DEFAULT_SIZE;
    *height = gpu::DEFAULT_SIZE;
    // Full size, and names missing from the table, load at the size stored in the file.
    if (divisor == 1) return;
    // Example: a 1024 x 512 entry with divisor 4 asks for 256 x 128; a 2 x 2 entry with divisor 4
    // gives 0 x 0.
    if (const TexSizeRecord* record = table.find(name)) {
        // A size that divides to 0 reads as "from the file" in the loader.
        *width = record->width / divisor;
        *height = record->height / divisor;
    }
}

bool make_tbn_name(const std::string& in, std::string* out) {
    if (in.size() < 2) return false;
    // The last two characters are dropped without being checked: "ship.x" becomes "ship_tbn.x".
    std::string name = in.substr(0, in.size() - 2) + "_tbn.x";
    // Longer names fail here, before any file is opened.
    if (name.size() > MAX_MODEL_NAME) return false;
    *out = std::move(name);
    return true;
}

RenderResourceFactory::RenderResourceFactory(const std::string& size_file) {
    texture_sizes.read_file(size_file);
}

RenderResourceFactory::~RenderResourceFactory() = default;

std::uint32_t RenderResourceFactory::init(Kernel* /*kernel*/) {
    // The device is taken from the render module's context, so the factory has to be made after
    // the device exists.
    RenderContext* context = g_render != nullptr ? g_render->get_context() : nullptr;
    if (context != nullptr && context->device != nullptr) {
        set_device(context->device->get_device(), context->device->is_software_vertex_processing());
    }
    return RESULT_OK;
}

void RenderResourceFactory::set_device(gpu::Device* new_device, bool software_vp) {
    device = new_device;
    software_vertex_processing = software_vp;
}

std::uint32_t RenderResourceFactory::load_texture(TextureRecord* request) {
    if (request == nullptr) return RESULT_FAIL;
    auto handle = std::make_unique<RenderTextureHandle>();
    const std::uint32_t divisor = texture_size_divisor(
        repository_number("Render - TextureQuality", 0), software_vertex_processing);
    std::uint32_t width = 0, height = 0;
    texture_request_size(texture_sizes, request->name, divisor, &width, &height);
    // A texture that does not load is drawn as missing; the handle still stands.
    load_texture_file_ex(device, request->name.c_str(), width, height, gpu::DEFAULT_SIZE, 0,
                         gpu::Format::UNKNOWN, gpu::Pool::MANAGED, &handle->texture);
    // The handle is published and kept even when the texture is null.
    request->handle = handle.get();
    textures.push_back(std::move(handle));
    return RESULT_OK;
}

std::uint32_t RenderResourceFactory::load_model(ModelRecord* request) {
    if (request == nullptr) return RESULT_FAIL;
    std::string name;
    // On this failure the request's name is left unchanged.
    if (!make_tbn_name(request->name, &name)) {
        morvel::trace::error("FAILD to load Model from file %s", request->name.c_str());
        return RESULT_FAIL;
    }
    // The request now carries the tangent-frame name, whether or not the load below succeeds.
    request->name = name;

    std::vector<std::uint8_t> bytes;
    std::vector<gpu::MeshMaterial> materials;
    std::string why;
    gpu::Ref<gpu::Mesh> mesh;
    bool too_large = false;
    // The read stops at MAX_FILE_BYTES; too_large tells that case from a missing file, so the
    // message names the right cause.
    if (!load_data_file(name, bytes, gpu::xfile::MAX_FILE_BYTES, &too_large) || bytes.empty()) {
        why = too_large ? "the file is larger than a model may be" : "the file is missing or empty";
    } else {
        mesh = gpu::load_mesh_x(bytes.data(), bytes.size(), materials, &why);
    }
    if (!mesh) {
        // The reason goes with the name, so a damaged model is found at once.
        morvel::trace::error("FAILD to load Model from file %s: %s", name.c_str(), why.c_str());
        return RESULT_FAIL;
    }
    // Optimized once here, so every renderer that draws this handle gets the compacted,
    // attribute-sorted, cache-ordered mesh.
    mesh->optimize_inplace(gpu::OPTIMIZE_COMPACT | gpu::OPTIMIZE_ATTRSORT |
                           gpu::OPTIMIZE_VERTEXCACHE);

    log_message("File %s", name.c_str());
    for (std::size_t i = 0; i < materials.size(); ++i) {
        if (materials[i].texture_file.empty()) {
            log_message("\tId %d, Material UNKNOWN", static_cast<int>(i));
        } else {
            log_message("\tId %d, Material %s", static_cast<int>(i),
                        materials[i].texture_file.c_str());
        }
    }
    log_message("\n");

    auto handle = std::make_unique<RenderModelHandle>();
    const auto count = static_cast<std::uint32_t>(materials.size());
    handle->material_count = count;
    handle->mesh = mesh;
    handle->closed_surface = gpu::is_closed_surface(*mesh);
    bound_mesh(*mesh, &handle->bounds_centre, &handle->bounds_radius);
    // The parentheses zero the arrays: every type id starts at 0 and every texture slot null. With
    // no materials the count is 0 and new[] returns an empty array.
    handle->material_type_ids = new std::uint32_t[count]();
    handle->diffuse = new TextureHandle*[count]();
    // Normal maps only for the shader paths; the fixed-function path never reads them.
    const auto path = static_cast<std::int32_t>(repository_number("Render - Renderpath", 0));
    // With path 0 or below, normal_maps is not set here.
    if (path > 0) handle->normal_maps = new TextureHandle*[count]();
    request->handle = handle.get();
    models.push_back(std::move(handle));
    return RESULT_OK;
}

std::uint32_t RenderResourceFactory::create_sky_box(SkyBoxRecord* request) {
    if (request == nullptr) return RESULT_FAIL;
    auto handle = std::make_unique<RenderSkyBoxHandle>();
    RenderSkyBoxHandle* sky = handle.get();
    // The handle is published before the cube and textures are made, so a failed cube or face
    // still leaves a handle, which draw_sky_box draws as nothing.
    request->handle = sky;
    sky_boxes.push_back(std::move(handle));

    sky->cube = make_sky_cube();
    for (std::uint32_t face = 0; face < RenderSkyBoxHandle::FACE_COUNT; ++face) {
        const std::string base = request->name + "\\";
        load_texture_file(device, (base + SKY_FACE_FILES[face]).c_str(), &sky->faces[face]);
        load_texture_file(device, (base + SKY_ALPHA_FILES[face]).c_str(), &sky->alpha[face]);
    }
    return RESULT_OK;
}

std::uint32_t RenderResourceFactory::create_font(FontRecord* request) {
    if (request == nullptr || device == nullptr) return RESULT_FAIL;
    auto handle = std::make_unique<FontHandle>();
    handle->font = gpu::Font::create(*device, request->size, false, request->face);
    if (!handle->font) {
        request->handle = nullptr;
        return RESULT_FAIL;
    }
    // Set only on success: face "Arial" at size 12 gives "Arial12".
    request->name = request->face + std::to_string(request->size);
    request->handle = handle.get();
    fonts.push_back(std::move(handle));
    return RESULT_OK;
}

namespace {

// Keeps the part the allocator made, if any, in the factory's list.
template <class Part>
void keep_part(std::vector<std::unique_ptr<Part>>& list, Part** out,
               std::uint32_t (*alloc)(Part**, std::uint32_t)) {
    if (out == nullptr) return;
    Part* made = nullptr;
    // The allocator must report exactly one part and give a non-null one; otherwise *out is left
    // as it was.
    if (alloc(&made, 1) != 1 || made == nullptr) return;
    // The list takes ownership: the part is deleted when release_parts drops it or when the
    // factory goes.
    list.emplace_back(made);
    *out = made;
}

// Frees the part when the list holds it and clears the caller's pointer.
template <class Part>
void drop_part(std::vector<std::unique_ptr<Part>>& list, Part*& part) {
    auto owned = std::find_if(list.begin(), list.end(),
                              [part](const auto& kept) { return kept.get() == part; });
    // A part this factory did not make is left alone, and the caller's pointer is kept.
    if (part == nullptr || owned == list.end()) return;
    list.erase(owned);
    part = nullptr;
}

}  // namespace

void RenderResourceFactory::create_particle_part(ParticlePart** out) {
    keep_part(particle_parts, out, &alloc_particle_parts);
}

void RenderResourceFactory::create_mesh_part(MeshPart** out) {
    keep_part(mesh_parts, out, &alloc_mesh_parts);
}

void RenderResourceFactory::release_parts(ObjectParts* parts) {
    if (parts == nullptr) return;
    // Dropping the mesh part runs its destructor, which unlocks the clone's buffers before they
    // are freed.
    drop_part(mesh_parts, parts->mesh);
    drop_part(particle_parts, parts->particles);
}

// The engine asks for one part at a time. A larger count would hand back an
// array that its users delete as a single object, so it makes nothing.
std::uint32_t alloc_mesh_parts(MeshPart** out, std::uint32_t count) {
    if (out == nullptr || count != 1) return 0;
    *out = new RenderMeshPart();
    return 1;
}

std::uint32_t alloc_particle_parts(ParticlePart** out, std::uint32_t count) {
    if (out == nullptr || count != 1) return 0;
    *out = new RenderParticlePart();
    return 1;
}
