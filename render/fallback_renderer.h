#pragma once
// Render path 0: the fixed-function pipeline, no effect files. One
// directional light and a material per model material, the sky box, the
// cloth sail as a grid, every visible part culled against the view frustum,
// and on request the collision spheres in wireframe.

#include <cstdint>
#include <memory>

#include "backend/gpu/mesh.h"
#include "render/cloth_grid.h"
#include "render/renderer.h"
#include "render/view_frustum.h"

class FallbackRenderer : public Renderer {
public:
    FallbackRenderer();
    ~FallbackRenderer() override;

    std::uint32_t init(RenderContext* context) override;
    void render(float dt) override;

    void update_cloth();
    void set_up_frame();
    void update_particles(float dt);
    // No fog and no specular light for the sky, the cloth and the scene.
    void set_sky_states();
    // The sky box behind what the scene drew.
    void draw_sky();
    void draw_cloth();
    void draw_scene();
    void create_cloth();

    const RenderFeatures& get_features() const { return *features; }
    ViewFrustum& get_frustum() { return *frustum; }
    const ClothGrid& get_cloth() const { return cloth; }
    // Frames the particles have been stepped for; only grows.
    std::uint32_t particle_frame_count() const { return particle_frames; }
    // The time step the particles were last given (0 when they were skipped).
    float last_particle_step() const { return last_particle_dt; }

private:
    void set_scene_states();
    void draw_collision_spheres();

    gpu::Ref<gpu::Texture> cloth_texture;
    ClothGrid cloth;
    gpu::Ref<gpu::Mesh> sphere;  // the unit sphere of the collision view
    const bool* debug_render = nullptr;
    std::uint32_t particle_frames = 0;
    float last_particle_dt = 0.0f;
};
