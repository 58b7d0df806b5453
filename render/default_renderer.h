#pragma once
// Render path 1, the game's usual one: the scene drawn with the effect files
// of the default shader set. Each frame: a shadow map from the sun, the sky
// box, every visible part lit per pixel (normal maps, shadows, projected
// clouds, an environment map), the cloth sail, a bloom of the bright parts
// and the off-screen scene composited onto the back buffer.

#include <cstdint>
#include <memory>

#include "render/cloth_grid.h"
#include "render/effects/default_setups.h"
#include "render/effects/effect_holders.h"
#include "render/renderer.h"
#include "scene/vector3.h"

class Camera;
class EngineObject;
struct PassMatrices;
class LitPassOrder;
class ShadowReach;

namespace gpu {
class Device;
class Surface;
}  // namespace gpu

// The sun. Path 1 reads only its direction.
struct LightSetup {
    std::uint32_t colour = 0xFF64C8FF;
    Vector3 direction{0.7f, -0.5f, 1.0f};
    float diffuse[3] = {1.0f, 1.0f, 1.0f};
    float ambient[3] = {0.1f, 0.1f, 0.1f};
    float specular[3] = {0.5f, 0.5f, 0.5f};
    float range = 0.01f;
    std::uint32_t reserved[2] = {};
};

// Lighting of one render material, indexed by the material's type id.
struct MaterialLighting {
    float ambient[4];
    float diffuse[4];
    float specular[4];
    float env_factor;
};

constexpr std::uint32_t MATERIAL_TABLE_SIZE = 100;
// The lighting rows of the shader paths, MATERIAL_TABLE_SIZE of them.
void fill_material_table(MaterialLighting* table);
// Materials lit by the part's own tint rather than by the table.
constexpr std::uint32_t MATERIAL_POWERBALLCORE = 24;
constexpr std::uint32_t MATERIAL_LAMP = 25;
constexpr std::uint32_t MATERIAL_GLASS = 26;
// Materials drawn as a see-through ball.
constexpr std::uint32_t MATERIAL_PLASTIC = 16;
constexpr std::uint32_t MATERIAL_AIRBALL = 22;

// Full-screen quads: pre-transformed position and one texture coordinate.
constexpr std::uint32_t QUAD_FVF = 0x104;

class DefaultRenderer : public Renderer {
public:
    DefaultRenderer();
    ~DefaultRenderer() override;

    std::uint32_t init(RenderContext* context) override;
    void render(float dt) override;

    // Set-ups of the holders (what they do: render/effects/default_setups.h).
    std::uint32_t setup_empty_effect(EmptyEffect* holder);
    std::uint32_t setup_shadow_map(ShadowMapEffect* holder);
    std::uint32_t setup_main_lighting(MainLightingEffect* holder);
    std::uint32_t setup_bloom(BloomEffect* holder, std::uint32_t parameter);
    std::uint32_t setup_post_process(PostProcessEffect* holder, std::uint32_t parameter);

    void init_material_table();
    void create_cloth_mesh();
    void update_cloth_mesh();

    // The frame, in this order.
    void begin_scene_target();
    void render_shadow_map();
    void render_sky_box();
    void render_scene();
    void render_cloth();
    void render_bloom();
    void compose_to_back_buffer();
    void draw_screen_quad(gpu::Surface* target, float u_min, float v_min, float u_max, float v_max);

    // Side of the light camera's square view for a camera this far from its target.
    static float light_frustum_size(float target_distance);
    // Where the light camera goes: above the point between camera and
    // player, back along the light. Without a player (or straight above
    // one) it centres on the camera.
    static Vector3 light_camera_position(const Vector3& camera, const Vector3* player, float size,
                                         const Vector3& light);
    // Sizes and places the light camera for the view of `camera` and the
    // tagged player, as the two above say.
    static void aim_light_camera(Camera& light_camera, Camera& camera, const Vector3& light);

    RenderFeatures& get_features() { return *features; }
    const MaterialLighting& get_material(std::uint32_t id) const { return material_table[id]; }
    const LightSetup& get_light() const { return *light; }
    ShadowMapEffect* get_shadow_map() const { return shadow_map.get(); }
    MainLightingEffect* get_main_lighting() const { return main_lighting.get(); }
    BloomEffect* get_bloom() const { return bloom.get(); }
    PostProcessEffect* get_post_process() const { return post_process.get(); }
    ParticleEffectLibrary* get_particles() const { return particles.get(); }
    bool has_empty_effects() const { return empty0 || empty4 || empty5 || empty7; }
    const ClothGrid& get_cloth() const { return cloth; }
    float get_scene_cloud_offset() const { return scene_cloud_offset; }
    float get_cloth_cloud_offset() const { return cloth_cloud_offset; }

private:
    EffectSetupContext setup_context();
    gpu::EffectHandle main_technique(MainLightingTechnique hw, MainLightingTechnique sw) const;
    gpu::Texture* shadow_texture() const;
    // The camera's matrices and the shadow and cloud projections of one pass;
    // `cloud_offset` moves on by this frame's drift.
    PassMatrices pass_matrices(Camera& camera, float* cloud_offset) const;
    void draw_shadow_casters(gpu::Effect& effect, const Matrix4& view_projection,
                             const ShadowReach& reach);
    // The visible parts of the object for the scene pass; a cloth sail's
    // parts go to the cloth instead.
    void collect_object(EngineObject* object, LitPassOrder& order);

    void set_part_matrices(const Matrix4& world, const Matrix4& scale, const PassMatrices& pass);

    std::unique_ptr<LightSetup> light;
    float frame_dt = 0.01f;
    MaterialLighting material_table[MATERIAL_TABLE_SIZE] = {};
    std::unique_ptr<EmptyEffect> empty0;
    std::unique_ptr<ShadowMapEffect> shadow_map;
    std::unique_ptr<MainLightingEffect> main_lighting;
    std::unique_ptr<EmptyEffect> empty4, empty5, empty7;
    std::unique_ptr<BloomEffect> bloom;
    std::unique_ptr<PostProcessEffect> post_process;
    ClothGrid cloth;

    float scene_cloud_offset = 0.0f;
    float cloth_cloud_offset = 0.0f;
    bool sky_drawn = false;  // in this frame
};
