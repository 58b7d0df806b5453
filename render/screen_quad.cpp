/*
 * Draws a full-screen quad as four pre-transformed vertices in a two-triangle strip;
 * draw_effect_quad runs it once inside each pass of an effect technique, so post-processing passes
 * need only bind their target and textures.
 */
#include "render/screen_quad.h"

#include "backend/gpu/device.h"

namespace {

// Full-screen quads: pre-transformed position and one texture coordinate.
constexpr std::uint32_t SCREEN_QUAD_FVF = 0x104;

}  // namespace

void draw_screen_quad(gpu::Device& device, gpu::Surface* target, float u_min, float v_min,
                      float u_max, float v_max) {
    if (target == nullptr) return;
    const float w = static_cast<float>(target->width());
    const float h = static_cast<float>(target->height());
    // Each vertex is x, y, z, rhw, u, v; for an 800 x 600 target the corners fall at (-0.5, -0.5)
    // and (799.5, 599.5), and the order top-left, top-right, bottom-left, bottom-right makes the
    // strip's two triangles.
    const float quad[4][6] = {
        {-0.5f, -0.5f, 0.5f, 1.0f, u_min, v_min},
        {w - 0.5f, -0.5f, 0.5f, 1.0f, u_max, v_min},
        {-0.5f, h - 0.5f, 0.5f, 1.0f, u_min, v_max},
        {w - 0.5f, h - 0.5f, 0.5f, 1.0f, u_max, v_max},
    };
    device.set_render_state(gpu::RenderState::ZENABLE, 0);
    device.set_fvf(SCREEN_QUAD_FVF);
    device.draw_primitive_up(gpu::PrimitiveType::TRIANGLESTRIP, 2, quad, sizeof quad[0]);
    // Depth testing is switched on afterwards whatever it was before the call.
    device.set_render_state(gpu::RenderState::ZENABLE, 1);
}

bool draw_effect_quad(gpu::Device& device, gpu::Effect& effect, gpu::EffectHandle technique,
                      gpu::Surface* target, const std::function<void()>& in_pass) {
    if (!effect.set_technique(technique)) return false;
    std::uint32_t passes = 0;
    // A failed begin returns without calling end.
    if (!effect.begin(&passes, 0)) return false;
    for (std::uint32_t p = 0; p < passes; ++p) {
        effect.begin_pass(p);
        if (in_pass) in_pass();
        // Each pass samples the whole source, 0 to 1 on both axes.
        draw_screen_quad(device, target, 0.0f, 0.0f, 1.0f, 1.0f);
        effect.end_pass();
    }
    effect.end();
    return true;
}
