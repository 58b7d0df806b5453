/*
 * Creates the high-end path's effect holders. Each set-up gets a context gathered from the device,
 * the features, the light direction and the shaders_missing flag. init builds the holders the
 * feature flags ask for in a fixed order, HDR first and main lighting last, because later set-ups
 * read what earlier ones left. The material table is filled with or without a device.
 */
#include "render/highend_renderer.h"

#include "kernel/results.h"
#include "render/render_device.h"
#include "render/screen_quad.h"
#include "scene/camera.h"

// Process-wide start values. They outlive any renderer, so a new renderer continues the cloud
// drift where the last one left it.
float HighendRenderer::middle_gray_level = 0.6f;
float HighendRenderer::soft_scene_cloud_offset = 0.0f;

HighendRenderer::HighendRenderer()
    : Renderer(RENDER_PATH_HIGHEND), light(std::make_unique<LightSetup>()) {}

// The holders drop their device objects (and the light cameras) as they go.
HighendRenderer::~HighendRenderer() = default;

// Built afresh for each set-up, so each one sees the features as earlier set-ups left them.
// Without a context or render device, the back-buffer size and render device keep their defaults.
// shaders_missing goes by address so a set-up can mark this renderer.
HighendSetupContext HighendRenderer::setup_context() {
    HighendSetupContext c;
    c.device = device();
    if (context != nullptr && context->device != nullptr) {
        c.back_buffer_width = context->device->get_back_buffer_width();
        c.back_buffer_height = context->device->get_back_buffer_height();
        c.render_device = context->device;
    }
    c.features = features.get();
    c.light_direction = light->direction;
    c.shaders_missing = &shaders_missing;
    return c;
}

std::uint32_t HighendRenderer::setup_hdr(HdrEffect* holder) {
    return ::setup_hdr(setup_context(), holder);
}
// The parameter is ignored; the high-end bloom set-up reads what it needs from the context.
std::uint32_t HighendRenderer::setup_bloom(BloomEffect* holder, std::uint32_t /*parameter*/) {
    return setup_highend_bloom(setup_context(), holder);
}
std::uint32_t HighendRenderer::setup_post_process(PostProcessEffect* holder,
                                                  std::uint32_t /*parameter*/) {
    return setup_highend_post_process(setup_context(), holder);
}
std::uint32_t HighendRenderer::setup_shadow_map(HighendShadowMapEffect* holder) {
    return setup_highend_shadow_map(setup_context(), holder);
}
std::uint32_t HighendRenderer::setup_main_lighting(MainLightingEffect* holder) {
    // lighting_techniques is filled here with the handles that render_scene and
    // render_scene_soft_shadows select.
    return setup_highend_main_lighting(setup_context(), holder, lighting_techniques);
}

// f and the context's features pointer name the same object, so a flag an earlier set-up changes
// is what the later checks read. Set-up results are not checked; init returns RESULT_OK.
std::uint32_t HighendRenderer::init(RenderContext* new_context) {
    context = new_context;
    RenderFeatures& f = *features;
    if (device() != nullptr) {
        // HDR first: the main-lighting set-up reads the flags it leaves.
        if (f.hdr_on) setup_hdr((hdr = std::make_unique<HdrEffect>()).get());
        if (f.bloom_on)
            setup_bloom((bloom = std::make_unique<BloomEffect>()).get(), f.bloom_parameter);
        // Each enabled slot gets its own holder; has_empty_effects reports whether any did.
        if (f.effect_slot_5) ::setup_empty_effect((empty5 = std::make_unique<EmptyEffect>()).get());
        if (f.effect_slot_0) ::setup_empty_effect((empty0 = std::make_unique<EmptyEffect>()).get());
        if (f.effect_slot_7) ::setup_empty_effect((empty7 = std::make_unique<EmptyEffect>()).get());
        if (f.post_process_on) {
            post_process = std::make_unique<PostProcessEffect>();
            setup_post_process(post_process.get(), f.post_process_parameter);
        }
        if (f.effect_slot_4) ::setup_empty_effect((empty4 = std::make_unique<EmptyEffect>()).get());
        if (f.shadow_map_on) {
            shadow_map = std::make_unique<HighendShadowMapEffect>();
            setup_shadow_map(shadow_map.get());
        }
        create_particles();
        // Last: it chooses its light colours and its scene target from what
        // the earlier set-ups left.
        main_lighting = std::make_unique<MainLightingEffect>();
        setup_main_lighting(main_lighting.get());
    }
    fill_material_table(material_table);
    return RESULT_OK;
}

// Needs a device: it is dereferenced unchecked.
void HighendRenderer::draw_screen_quad(gpu::Surface* target, float u_min, float v_min, float u_max,
                                       float v_max) {
    ::draw_screen_quad(*device(), target, u_min, v_min, u_max, v_max);
}
