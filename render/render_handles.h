#pragma once
// The render module's resources behind the engine's handle types: what the
// resource factory makes and the renderers draw.

#include <cstdint>
#include <string>

#include "backend/gpu/mesh.h"
#include "scene/resource_handles.h"

class RenderTextureHandle : public TextureHandle {
public:
    gpu::Ref<gpu::Texture> texture;  // null when the file did not load
};

class RenderModelHandle : public ModelHandle {
public:
    RenderModelHandle() = default;
    RenderModelHandle(const RenderModelHandle&) = delete;
    RenderModelHandle& operator=(const RenderModelHandle&) = delete;
    // Frees the three per-material arrays; the textures in them are the engine's.
    ~RenderModelHandle() override;

    gpu::Ref<gpu::Mesh> mesh;
    // The mesh encloses volumes, its front faces outward (gpu::is_closed_surface).
    bool closed_surface = false;
    // A sphere around every vertex of the mesh, in the model's own space; a
    // radius below 0 when the mesh has no positions to bound.
    gpu::Vector3 bounds_centre;
    float bounds_radius = -1.0f;
};

// Face order: up, front, right, back, left, down; subset i of the cube draws face i.
class RenderSkyBoxHandle : public SkyBoxHandle {
public:
    static constexpr std::uint32_t FACE_COUNT = 6;
    gpu::Ref<gpu::Mesh> cube;  // null when it could not be made: nothing is drawn
    gpu::Ref<gpu::Texture> faces[FACE_COUNT];
    gpu::Ref<gpu::Texture> alpha[FACE_COUNT];
};

// The mesh of a model handle, null for a handle that is not ours or has none.
gpu::Mesh* model_mesh(const ModelHandle* model);
// Whether a model handle of ours has a closed surface; false for any other.
bool model_closed_surface(const ModelHandle* model);
// The sphere around a model's vertices in its own space; false when the
// handle is not ours or its mesh has no positions.
bool model_bounds(const ModelHandle* model, gpu::Vector3* centre, float* radius);
// The sphere around every vertex of the mesh; a radius below 0 when it has no positions.
void bound_mesh(const gpu::Mesh& mesh, gpu::Vector3* centre, float* radius);
gpu::Texture* handle_texture(const TextureHandle* handle);
