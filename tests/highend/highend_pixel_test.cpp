// The tone mapping and the eye adaptation of the high-end path on the
// OpenGL device: bright HDR values land inside the screen's range, and the
// adapted luminance moves towards the scene's a fixed step each frame.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "backend/gpu/effect.h"
#include "kernel/interfaces.h"
#include "kernel/repository.h"
#include "render/effects/effect_loader.h"
#include "render/highend_renderer.h"
#include "render/render_device.h"
#include "render/screen_quad.h"
#include "tests/effects/default_renderer_fixture.h"
#include "tests/render/render_test_util.h"

namespace {

// A horizontal ramp of HDR values: pixel i of the target holds i / 2.
constexpr const char* RAMP_EFFECT = R"(
fragment { void fs_ramp() { o_color = vec4(vec3(floor(v_tex0.x * 16.0) * 0.5), 1.0); } }
technique ramp { pass p0 { fragment_shader = fs_ramp; zenable = false; cullmode = none; } }
)";

// Binds the texture's top level as render target 0, then runs every pass of the technique over one
// full-target quad. The ASSERTs return from this void helper early, so a missing technique or a
// failed begin leaves the caller to go on with nothing drawn.
void run_technique(gpu::Device& device, gpu::Effect& effect, const char* technique,
                   gpu::Texture& target) {
    auto surface = target.get_surface_level(0);
    device.set_render_target(0, surface.get());
    ASSERT_TRUE(effect.set_technique(effect.get_technique_by_name(technique))) << technique;
    std::uint32_t passes = 0;
    ASSERT_TRUE(effect.begin(&passes, 0));
    for (std::uint32_t p = 0; p < passes; ++p) {
        effect.begin_pass(p);
        draw_screen_quad(device, surface.get(), 0.0f, 0.0f, 1.0f, 1.0f);
        effect.end_pass();
    }
    effect.end();
}

// Clears colour only and leaves the texture bound as render target 0.
void clear_texture(gpu::Device& device, gpu::Texture& texture, gpu::Color colour) {
    device.set_render_target(0, texture.get_surface_level(0).get());
    device.clear(gpu::CLEAR_TARGET, colour, 1.0f, 0);
}

// Needs a real OpenGL 3.3 core device. The ramp feeds hdr.fx's final pass with known HDR values,
// the bloom is kept black so it adds nothing, and the 1×1 adapted texture is cleared to the
// luminance under test.
TEST(HighendPixels, ToneMappingKeepsBrightValuesInRangeAndFollowsTheAdaptation) {
    effects_test::SourceTreeFolder folder;
    gpu::DeviceOptions options;
    options.present.width = 16;
    options.present.height = 16;
    auto device = gpu::create_device(options);
    ASSERT_TRUE(device) << "no OpenGL 3.3 core device";
    std::string errors;
    gpu::Ref<gpu::Effect> hdr;
    ASSERT_TRUE(load_effect_file(device.get(), "Data/Shaders/highend/hdr.fx", &hdr, &errors))
        << errors;
    auto ramp = gpu::Effect::create(*device, RAMP_EFFECT, "ramp", &errors);
    ASSERT_TRUE(ramp) << errors;
    auto make = [&](std::uint32_t w, std::uint32_t h, gpu::Format f) {
        return device->create_texture(w, h, 1, gpu::USAGE_RENDERTARGET, f, gpu::Pool::DEFAULT);
    };
    // 16×1 float target: floor(u × 16) × 0.5 gives pixel i the value i / 2, that is 0, 0.5, … 7.5.
    auto scene = make(16, 1, gpu::Format::A16B16G16R16F);
    auto adapted = make(1, 1, gpu::Format::R32F);
    auto bloom = make(4, 4, gpu::Format::A8B8G8R8);
    // A8R8G8B8, so red is bits 16–23 of each read-back pixel.
    auto out = make(16, 1, gpu::Format::A8R8G8B8);
    ASSERT_TRUE(scene && adapted && bloom && out);
    run_technique(*device, *ramp, "ramp", *scene);
    clear_texture(*device, *bloom, 0xFF000000);
    hdr->set_texture(hdr->get_parameter_by_name("g_diff_tex"), scene.get());
    hdr->set_texture(hdr->get_parameter_by_name("g_bloom_tex"), bloom.get());
    hdr->set_texture(hdr->get_parameter_by_name("g_adapt_tex"), adapted.get());

    // Red channel of each pixel after the final pass, with the eye adapted to `luminance`.
    auto tone_map = [&](gpu::Color luminance) {
        clear_texture(*device, *adapted, luminance);
        std::vector<int> reds;
        run_technique(*device, *hdr, "final_scene_pass", *out);
        gpu::Image img;
        EXPECT_TRUE(device->read_surface(*out->get_surface_level(0), img));
        // If the read image is not 16 wide, no reds are gathered, and the size ASSERT after each
        // call fails.
        for (std::uint32_t x = 0; x < 16 && img.width == 16; ++x)
            reds.push_back(static_cast<int>((img.at(x, 0) >> 16) & 0xFF));
        return reds;
    };
    const std::vector<int> adapted_to_white = tone_map(0xFFFFFFFF);
    ASSERT_EQ(adapted_to_white.size(), 16u);
    // Pixel 0 holds HDR 0, so it maps to near black.
    EXPECT_LT(adapted_to_white[0], 3);
    // 0.5 .. 6.0: six times what the screen shows, each brighter than the
    // last and none clipped.
    for (int i = 1; i <= 12; ++i) {
        EXPECT_GT(adapted_to_white[i], adapted_to_white[i - 1]) << i;
        EXPECT_LT(adapted_to_white[i], 255) << i;
    }
    // A darker adaptation shows the same scene brighter.
    const std::vector<int> adapted_to_dark = tone_map(0x40404040);
    ASSERT_EQ(adapted_to_dark.size(), 16u);
    // Pixel 2 holds HDR 1.0; adapting to about 64/255 instead of 1.0 must raise its red by more
    // than 40.
    EXPECT_GT(adapted_to_dark[2], adapted_to_white[2] + 40);
}

// Keeps every option the renderer passes but forces a 128×128 back buffer.
gpu::Ref<gpu::Device> make_small_gl_device(const gpu::DeviceOptions& options) {
    gpu::DeviceOptions o = options;
    o.present.width = 128;
    o.present.height = 128;
    return gpu::create_device(o);
}

// Returns the red channel of texel (0, 0), or -1 when the read fails or is empty; -1 then fails
// every nearness check.
float first_float(gpu::Device& device, gpu::Texture& texture) {
    std::vector<float> rgba;
    if (!device.read_surface_floats(*texture.get_surface_level(0), rgba) || rgba.empty())
        return -1.0f;
    return rgba[0];
}

TEST(HighendPixels, AdaptedLuminanceMovesTowardsTheSceneAverageEachFrame) {
    effects_test::SourceTreeFolder folder;
    render_test::RepositoryScope scope;
    // The maker is put back to nullptr after the block, once the renderer and the device have been
    // destroyed.
    RenderDevice::set_device_maker(&make_small_gl_device);
    {
        RenderDevice render_device;
        ASSERT_EQ(render_device.create(nullptr), RESULT_OK);
        RenderContext context;
        context.device = &render_device;
        HighendRenderer renderer;
        renderer.get_features().hdr_option = true;
        ASSERT_EQ(renderer.init(&context), RESULT_OK);
        // Init can clear these flags when formats or effects are missing; both must survive for
        // the chain and the tone-mapped pass to run.
        ASSERT_TRUE(renderer.get_features().hdr_option);
        ASSERT_TRUE(renderer.get_features().scene_to_target);
        gpu::Device& d = *render_device.get_device();
        HdrEffect& hdr = *renderer.get_hdr();
        // A gray scene of luminance 64 / 255 in every frame.
        const float scene = 64.0f / 255.0f;
        // The fixed 1/60 s step at the effect's rate of 2 per second.
        const float keep = std::exp(-2.0f / 60.0f);
        float previous = 1.0f;
        for (int frame = 1; frame <= 30; ++frame) {
            // A frame here is: bind the scene target, fill it with gray, run bloom and the
            // luminance chain, then tone-map to the back buffer.
            renderer.begin_scene_target();
            d.clear(gpu::CLEAR_TARGET, 0xFF404040, 1.0f, 0);
            renderer.render_bloom();
            renderer.compose_to_back_buffer();
            SCOPED_TRACE(frame);
            // luminance[0] is the 1×1 end of the chain, which should hold the scene's average.
            EXPECT_NEAR(first_float(d, *hdr.luminance[0]), scene, 2e-3f);
            const float now = first_float(d, *hdr.adapted_current);
            EXPECT_LT(now, previous);
            EXPECT_GT(now, scene);
            // Adaptation starts from white (1.0). Frame 1: 0.251 + 0.749 × 0.967 ≈ 0.975, and each
            // frame closes the same share of the gap from there.
            const float expected =
                scene + (1.0f - scene) * std::pow(keep, static_cast<float>(frame));
            EXPECT_NEAR(now, expected, 3e-3f);
            previous = now;
        }
        // The tone-mapped frame reached the back buffer.
        EXPECT_EQ(d.get_render_target(0).get(), d.get_back_buffer().get());
        gpu::Image img;
        ASSERT_TRUE(d.read_surface(*d.get_back_buffer(), img));
        // Green channel (bits 8–15) of the centre pixel, to show a lit picture arrived and not
        // black.
        EXPECT_GT((img.at(64, 64) >> 8) & 0xFF, 20u);
    }
    RenderDevice::set_device_maker(nullptr);
}

}  // namespace
