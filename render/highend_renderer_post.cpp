// The high-end path's post-processing: bloom from the HDR scene, the
// luminance measurement and eye adaptation, and the composite onto the back
// buffer (tone-mapped, or through the post-process effect).

#include <utility>

#include "input/input_code.h"
#include "kernel/interfaces.h"
#include "render/highend_renderer.h"
#include "render/render_device.h"
#include "render/screen_quad.h"
#include "render/shadow_sampling.h"
#include "scene/engine_interface.h"

namespace {

// The adaptation steps as if the game ran at 60 frames a second, whatever the frame took.
constexpr float ADAPTATION_STEP = 1.0f / 60.0f;
// The debug keys that darken and brighten the tone-mapped picture, per frame held.
constexpr float MIDDLE_GRAY_DOWN = 0.99f;
// Held for 60 frames, either key multiplies the middle gray level by about 0.55 or 1.82; both held
// together give 0.99 × 1.01 = 0.9999 a frame.
constexpr float MIDDLE_GRAY_UP = 1.01f;

// False whenever no engine is set, so the tone-mapping keys do nothing then.
bool key_held(std::uint32_t key) {
    return g_engine != nullptr && g_engine->get_key_state(key, INPUT_STATE_HELD, true);
}

}  // namespace

// HDR on reads only the HDR holder and HDR off only the main lighting one, with no fallback
// between them; null means nothing was drawn off screen, and every post step then has nothing to
// do.
gpu::Texture* HighendRenderer::scene_drawn_into() const {
    if (!scene_target_bound) return nullptr;
    if (features->hdr_on) return hdr ? hdr->scene_texture.get() : nullptr;
    return main_lighting ? main_lighting->scene_texture.get() : nullptr;
}

// Target 0 becomes level 0 of `target`. Returns false, with nothing bound or drawn, when the
// target or its surface is missing; otherwise returns what draw_effect_quad returns. Point
// sampling is set on stages 0 and 1 whether or not a texture was passed for each.
bool HighendRenderer::run_quad_pass(gpu::Effect& e, gpu::EffectHandle technique,
                                    gpu::Texture* target, gpu::Texture* stage0,
                                    gpu::Texture* stage1, bool point_sampling) {
    if (target == nullptr) return false;
    gpu::Device& d = *device();
    gpu::Ref<gpu::Surface> surface = target->get_surface_level(0);
    if (!surface) return false;
    d.set_render_target(0, surface.get());
    return draw_effect_quad(d, e, technique, surface.get(), [&] {
        if (stage0 != nullptr) d.set_texture(0, stage0);
        if (stage1 != nullptr) d.set_texture(1, stage1);
        if (point_sampling) {
            for (std::uint32_t stage : {0u, 1u}) {
                d.set_sampler_state(stage, gpu::SamplerState::MAGFILTER, gpu::TEXF_POINT);
                d.set_sampler_state(stage, gpu::SamplerState::MINFILTER, gpu::TEXF_POINT);
            }
        }
    });
}

// The zeroed array means any entry the grid helper leaves unset is uploaded as 0.
void HighendRenderer::set_back_buffer_grid(float spacing) {
    float offsets[16][2] = {};
    grid_4x4_offsets(context->device->get_back_buffer_width(),
                     context->device->get_back_buffer_height(), spacing, offsets);
    bloom->effect->set_value(bloom->params[BLOOM_SAMPLE_OFFSETS], offsets, sizeof offsets);
}

// Both bloom and hdr must exist, since both are dereferenced; a failed pass goes unreported.
void HighendRenderer::down_sample_hdr(gpu::Texture* target) {
    BloomEffect& b = *bloom;
    gpu::Effect& e = *b.effect;
    set_back_buffer_grid(4.0f);
    e.set_texture(b.params[BLOOM_TEX_RENDERTARGET], hdr->scene_texture.get());
    run_quad_pass(e, e.get_technique_by_name(BLOOM_TECHNIQUE_NAMES[BLOOM_DOWNSAMPLE_HDR]), target);
}

// The first pass blurs `source` into bloom_target2, and the second blurs that back into
// bloom_target1, where the composite reads the bloom. `source` may be bloom_target1 itself, since
// the first pass only reads it and the second overwrites it.
void HighendRenderer::blur_bloom(std::uint32_t spacing1, float multiplier1, std::uint32_t spacing2,
                                 float multiplier2, BloomTechnique technique,
                                 gpu::Texture* source) {
    BloomEffect& b = *bloom;
    gpu::Effect& e = *b.effect;
    const gpu::EffectHandle t = e.get_technique_by_name(BLOOM_TECHNIQUE_NAMES[technique]);
    float offsets[16][2] = {};
    float weights[16] = {};
    // The spacings set how far apart the taps are, not the targets' size.
    gauss_blur_5x5_offsets(spacing1, spacing1, offsets, weights, multiplier1);
    e.set_value(b.params[BLOOM_SAMPLE_OFFSETS], offsets, sizeof offsets);
    e.set_value(b.params[BLOOM_SAMPLE_WEIGHTS], weights, sizeof weights);
    e.set_texture(b.params[BLOOM_TEX_RENDERTARGET], source);
    run_quad_pass(e, t, b.bloom_target2.get());
    gauss_blur_5x5_offsets(spacing2, spacing2, offsets, weights, multiplier2);
    e.set_value(b.params[BLOOM_SAMPLE_OFFSETS], offsets, sizeof offsets);
    e.set_value(b.params[BLOOM_SAMPLE_WEIGHTS], weights, sizeof weights);
    e.set_texture(b.params[BLOOM_TEX_RENDERTARGET], b.bloom_target2.get());
    run_quad_pass(e, t, b.bloom_target1.get());
}

// main_lighting is dereferenced unchecked; render_bloom calls this only after scene_drawn_into
// found that holder's scene texture with HDR off.
void HighendRenderer::bloom_low_range() {
    BloomEffect& b = *bloom;
    gpu::Effect& e = *b.effect;
    set_back_buffer_grid(5.0f);
    e.set_texture(b.params[BLOOM_TEX_RENDERTARGET], main_lighting->scene_texture.get());
    run_quad_pass(e, e.get_technique_by_name(BLOOM_TECHNIQUE_NAMES[BLOOM_DOWNSAMPLE_LDR]),
                  b.bloom_target1.get());
    blur_bloom(64, 1.2f, 32, 1.5f, BLOOM_BLUR_GAUSS_LDR, b.bloom_target1.get());
}

void HighendRenderer::render_bloom() {
    // Everything here reads the off-screen scene; without one drawn this
    // frame there is nothing to read, and a bloom target left bound would
    // keep the frame off the screen.
    gpu::Texture* scene = scene_drawn_into();
    if (scene == nullptr) return;
    // The quads test no depth, and a depth surface smaller than the targets
    // would clip them; the composite binds the saved one again.
    device()->set_depth_stencil_surface(nullptr);
    // The down-sample below runs on bloom_ready rather than bloom_wanted, because the luminance
    // measurement reads the small scene it writes.
    const bool bloom_ready = bloom && bloom->effect && bloom->bloom_target1 && bloom->bloom_target2;
    const bool bloom_wanted = features->bloom_on && bloom_ready;
    if (!features->hdr_on) {
        if (bloom_wanted) bloom_low_range();
        return;
    }
    // hdr is non-null here: with HDR on, scene_drawn_into returned a texture only when hdr exists.
    const bool measuring = features->hdr_option && hdr->effect && hdr->has_luminance_targets();
    gpu::Texture* small_scene = measuring ? hdr->scaled_scene.get() : nullptr;
    // When measuring, the down-sample goes to scaled_scene, which then feeds both the luminance
    // chain and the blur. Otherwise it goes to bloom_target1, and blur_bloom reads it from there.
    if (bloom_ready) down_sample_hdr(measuring ? small_scene : bloom->bloom_target1.get());
    if (measuring) {
        measure_luminance();
        adapt_luminance(ADAPTATION_STEP);
    }
    if (bloom_wanted) {
        blur_bloom(96, measuring ? 1.0f : 1.1f, 48, measuring ? 1.0f : 1.4f, BLOOM_BLUR_GAUSS_HDR,
                   measuring ? small_scene : bloom->bloom_target1.get());
    }
}

// The first pass averages scaled_scene into the largest luminance target. Each later pass shrinks
// luminance[source] into luminance[source - 1], and the pass writing index 0 uses the final
// technique. A failed pass ends the chain, leaving the smaller targets as they were.
void HighendRenderer::measure_luminance() {
    if (!hdr || !hdr->effect || !hdr->has_luminance_targets()) return;
    HdrEffect& h = *hdr;
    gpu::Effect& e = *h.effect;
    // The chain is smallest first: the 64 x 64 target is the last.
    float offsets[16][2] = {};
    const float w = static_cast<float>(h.luminance[LUMINANCE_CHAIN_LENGTH - 1]->width());
    const float ht = static_cast<float>(h.luminance[LUMINANCE_CHAIN_LENGTH - 1]->height());
    int n = 0;
    for (int x = -1; x <= 1; ++x)
        for (int y = -1; y <= 1; ++y, ++n) {
            // For a 64-wide target, x = 1 gives 1 / 192; the nine taps fill entries 0 to 8, and
            // the other seven stay 0.
            offsets[n][0] = static_cast<float>(x) / (3.0f * w);
            offsets[n][1] = static_cast<float>(y) / (3.0f * ht);
        }
    e.set_value(h.params[HDR_SAMPLE_OFFSETS], offsets, sizeof offsets);
    if (!run_quad_pass(e, h.techniques[HDR_SAMPLE_LUM_INITIAL],
                       h.luminance[LUMINANCE_CHAIN_LENGTH - 1].get(), h.scaled_scene.get()))
        return;
    // With a chain of four, the passes go 3 to 2, 2 to 1 and 1 to 0; with a chain of one, the loop
    // does not run.
    for (std::uint32_t source = LUMINANCE_CHAIN_LENGTH - 1; source > 0; --source) {
        gpu::Texture* from = h.luminance[source].get();
        downsample_4x4_offsets(from->width(), from->height(), offsets);
        e.set_value(h.params[HDR_SAMPLE_OFFSETS], offsets, sizeof offsets);
        const HdrTechnique t = source == 1 ? HDR_SAMPLE_LUM_FINAL : HDR_SAMPLE_LUM_ITERATIVE;
        if (!run_quad_pass(e, h.techniques[t], h.luminance[source - 1].get(), from, nullptr, true))
            return;
    }
}

void HighendRenderer::adapt_luminance(float elapsed) {
    if (!hdr || !hdr->effect || !hdr->has_luminance_targets()) return;
    HdrEffect& h = *hdr;
    gpu::Effect& e = *h.effect;
    // Swapping first makes last frame's result the previous value and gives the pass the other
    // texture to write, so the pass never reads and writes the same texture.
    std::swap(h.adapted_current, h.adapted_previous);
    e.set_float(h.params[HDR_ELAPSED_TIME], elapsed);
    run_quad_pass(e, h.techniques[HDR_CALCULATE_ADAPTED_LUM], h.adapted_current.get(),
                  h.adapted_previous.get(), h.luminance[0].get(), true);
}

void HighendRenderer::compose_to_back_buffer() {
    if (!features->scene_to_target || !main_lighting) return;
    MainLightingEffect& ml = *main_lighting;
    gpu::Device& d = *device();
    // Read before scene_target_bound is cleared, since scene_drawn_into returns null after that.
    gpu::Texture* scene = scene_drawn_into();
    scene_target_bound = false;
    if (ml.saved_back_buffer) d.set_render_target(0, ml.saved_back_buffer.get());
    d.set_depth_stencil_surface(ml.saved_depth.get());
    ml.scene_surface.reset();
    if (hdr) hdr->scene_surface.reset();
    gpu::Surface* back = ml.saved_back_buffer.get();
    // Only a scene drawn off screen this frame is brought over; otherwise it
    // is in the back buffer already.
    if (scene != nullptr && back != nullptr) {
        // Here bloom counts as ready with bloom_on and its effect alone. Tone mapping needs it, so
        // HDR without bloom goes through the post-process effect.
        const bool bloom_ready = features->bloom_on && bloom && bloom->effect;
        const bool tone_mapped = features->hdr_on && features->hdr_option && bloom_ready &&
                                 hdr->effect && hdr->has_luminance_targets();
        auto quad = [&](gpu::Effect& e, gpu::EffectHandle technique) {
            draw_effect_quad(d, e, technique, back);
        };
        if (tone_mapped) {
            HdrEffect& h = *hdr;
            gpu::Effect& e = *h.effect;
            e.set_texture(h.params[HDR_DIFF_TEX], scene);
            e.set_texture(h.params[HDR_BLOOM_TEX], bloom->bloom_target1.get());
            e.set_texture(h.params[HDR_ADAPT_TEX], h.adapted_current.get());
            // middle_gray_level is kept between frames, so holding a key changes it for every
            // later frame.
            if (key_held(DIK_NUMPAD7)) middle_gray_level *= MIDDLE_GRAY_DOWN;
            if (key_held(DIK_NUMPAD9)) middle_gray_level *= MIDDLE_GRAY_UP;
            e.set_float(h.params[HDR_MIDDLE_GRAY], middle_gray_level);
            quad(e, h.techniques[HDR_FINAL_SCENE_PASS]);
        } else if (post_process && post_process->effect) {
            PostProcessEffect& pp = *post_process;
            gpu::Effect& e = *pp.effect;
            e.set_texture(pp.params[PP_TEX_RENDERTARGET], scene);
            if (bloom_ready) e.set_texture(pp.params[PP_TEX_BLOOM], bloom->bloom_target1.get());
            quad(e,
                 e.get_technique_by_name(
                     POST_PROCESS_TECHNIQUE_NAMES[bloom_ready ? PP_COMPOSITE_BLOOM : PP_WIGGLE]));
        }
    }
    // Cleared on every call, whether anything was drawn or not.
    ml.saved_back_buffer.reset();
    ml.saved_depth.reset();
}
