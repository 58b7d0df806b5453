#pragma once
// Render path 2, the high-end one: the scene drawn with the effect files of
// the high-end shader set into a floating-point target. Each frame: a shadow
// map from the sun, the sky box, every visible part lit per pixel (soft or
// hard shadows, or none), the particles, a bloom built from the HDR scene
// and the composite onto the back buffer. With luminance measurement on, the
// scene's average luminance is measured, the eye adapts to it over time and
// the final pass tone-maps the picture. No cloth is drawn on this path.

#include <cstdint>
#include <memory>

#include "render/default_renderer.h"
#include "render/effects/highend_holders.h"
#include "render/effects/highend_setups.h"
#include "render/renderer.h"

class Camera;
class EngineObject;
struct PassMatrices;
struct VisiblePart;

namespace gpu {
class Surface;
}

class HighendRenderer : public Renderer {
public:
    HighendRenderer();
    ~HighendRenderer() override;

    std::uint32_t init(RenderContext* context) override;
    void render(float dt) override;

    // Set-ups of the holders (what they do: render/effects/highend_setups.h).
    std::uint32_t setup_hdr(HdrEffect* holder);
    std::uint32_t setup_bloom(BloomEffect* holder, std::uint32_t parameter);
    std::uint32_t setup_post_process(PostProcessEffect* holder, std::uint32_t parameter);
    std::uint32_t setup_shadow_map(HighendShadowMapEffect* holder);
    std::uint32_t setup_main_lighting(MainLightingEffect* holder);

    // The frame, in this order.
    void begin_scene_target();
    void render_shadow_map();
    void render_sky_box();
    void render_scene();
    void render_scene_soft_shadows();
    void render_bloom();
    void measure_luminance();
    void adapt_luminance(float elapsed);
    void compose_to_back_buffer();
    void draw_screen_quad(gpu::Surface* target, float u_min, float v_min, float u_max, float v_max);

    RenderFeatures& get_features() { return *features; }
    const MaterialLighting& get_material(std::uint32_t id) const { return material_table[id]; }
    const LightSetup& get_light() const { return *light; }
    HighendShadowMapEffect* get_shadow_map() const { return shadow_map.get(); }
    HdrEffect* get_hdr() const { return hdr.get(); }
    MainLightingEffect* get_main_lighting() const { return main_lighting.get(); }
    BloomEffect* get_bloom() const { return bloom.get(); }
    PostProcessEffect* get_post_process() const { return post_process.get(); }
    ParticleEffectLibrary* get_particles() const { return particles.get(); }
    bool has_empty_effects() const { return empty0 || empty4 || empty5 || empty7; }
    gpu::EffectHandle get_lighting_technique(HighendLightingTechnique t) const {
        return lighting_techniques[t];
    }

    // Process-wide, as the debug keys that change it are.
    static float middle_gray_level;
    static float soft_scene_cloud_offset;

private:
    HighendSetupContext setup_context();
    PassMatrices lighting_pass(Camera& camera, bool drift_clouds);
    // Every material of the part with its diffuse texture (and normal map),
    // lit by the light colours the effect holds.
    void draw_textured_materials(const VisiblePart& part, bool normal_maps);
    // One post-processing step: the effect's technique on a quad filling `target`;
    // `stage0` and `stage1` go on the device's stages inside the pass.
    bool run_quad_pass(gpu::Effect& effect, gpu::EffectHandle technique, gpu::Texture* target,
                       gpu::Texture* stage0 = nullptr, gpu::Texture* stage1 = nullptr,
                       bool point_sampling = false);
    // The bloom's sample offsets: a 4 x 4 grid `spacing` back-buffer texels apart.
    void set_back_buffer_grid(float spacing);
    void down_sample_hdr(gpu::Texture* target);
    void blur_bloom(std::uint32_t spacing1, float multiplier1, std::uint32_t spacing2,
                    float multiplier2, BloomTechnique technique, gpu::Texture* source);
    void bloom_low_range();
    // The off-screen scene drawn this frame, or null when the scene went
    // straight into the back buffer.
    gpu::Texture* scene_drawn_into() const;

    std::unique_ptr<LightSetup> light;
    float frame_dt = 0.01f;
    MaterialLighting material_table[MATERIAL_TABLE_SIZE] = {};
    std::unique_ptr<EmptyEffect> empty0;
    std::unique_ptr<HighendShadowMapEffect> shadow_map;
    std::unique_ptr<HdrEffect> hdr;
    std::unique_ptr<MainLightingEffect> main_lighting;
    std::unique_ptr<EmptyEffect> empty4, empty5, empty7;
    std::unique_ptr<BloomEffect> bloom;
    std::unique_ptr<PostProcessEffect> post_process;
    gpu::EffectHandle lighting_techniques[HL_TECHNIQUE_COUNT] = {};
    // Set when begin_scene_target redirected drawing off screen this frame.
    bool scene_target_bound = false;
    bool sky_drawn = false;  // in this frame
};
