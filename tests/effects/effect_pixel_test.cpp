/*
 * Draws effects on a real OpenGL 3.3 core device into an 8x8 render target and reads the pixels
 * back. The fixture creates the device, the effect and the target for each test. run() clears to
 * opaque black and draws one triangle per pass of the chosen technique between begin and end.
 * pixel() reads the surface back and picks one packed A8R8G8B8 value. The tests check a parameter
 * colour, a depth-comparison sample, and a pass that runs behind the fixed vertex stage.
 */
#include <gtest/gtest.h>

#include "backend/gpu/effect.h"

using namespace gpu;

namespace {

// One technique that lights a full-target triangle by a parameter colour
// and, in a second technique, compares against a depth texture.
constexpr const char* EFFECT = R"(
vec4 g_colour = 0, 0, 0, 1;
float g_ref = 0.5;
texture g_depth_tex;
shadow_sampler g_depth_samp = g_depth_tex { magfilter = point; minfilter = point; }
varying vec2 v_uv;
vertex {
  void vs_full() {
    vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? -3.0 : 1.0);
    v_uv = vec2(p.x * 0.5 + 0.5, 0.5 - p.y * 0.5);
    gl_Position = zorels_position(vec4(p, 0.5, 1.0));
  }
}
fragment {
  void fs_colour() { o_color = g_colour; }
  void fs_shadow() { o_color = vec4(texture(g_depth_samp, vec3(v_uv, g_ref))); }
}
fragment { void fs_quad() { o_color = vec4(v_tex0, 0.0, 1.0) + g_colour; } }
technique quad { pass p0 { fragment_shader = fs_quad; zenable = false; } }
technique colour { pass p0 { vertex_shader = vs_full; fragment_shader = fs_colour; cullmode = none; zenable = false; } }
technique shadow { pass p0 { vertex_shader = vs_full; fragment_shader = fs_shadow; cullmode = none; zenable = false; } }
)";

struct Vertex {
    float x, y, z;
};

class EffectPixelTest : public ::testing::Test {
protected:
    // The device's presentation size is 16x16, but drawing goes to the separate 8x8 target.
    // Without a 3.3 core context the test stops at the first assertion.
    void SetUp() override {
        DeviceOptions options;
        options.present.width = 16;
        options.present.height = 16;
        device = create_device(options);
        ASSERT_TRUE(device) << "no OpenGL 3.3 core device";
        std::string errors;
        effect = Effect::create(*device, EFFECT, "pixel.fx", &errors);
        ASSERT_TRUE(effect) << errors;
        target =
            device->create_texture(8, 8, 1, USAGE_RENDERTARGET, Format::A8R8G8B8, Pool::DEFAULT);
        ASSERT_TRUE(target);
    }
    void TearDown() override {
        // The effect and target are released before the device that created them.
        effect = nullptr;
        target = nullptr;
        device = nullptr;
    }
    void run(const char* technique) {
        auto surface = target->get_surface_level(0);
        device->set_render_target(0, surface.get());
        device->clear(CLEAR_TARGET, 0xFF000000, 1.0f, 0);
        device->set_fvf(FVF_XYZ);
        ASSERT_TRUE(effect->set_technique(effect->get_technique_by_name(technique)));
        std::uint32_t passes = 0;
        ASSERT_TRUE(effect->begin(&passes, 0));
        // The vertices stay zero because vs_full places the triangle from gl_VertexID alone. Ids
        // 0, 1 and 2 give (-1,1), (3,1) and (-1,-3), a triangle that covers the whole clip square,
        // with v_uv running 0 to 1 across it.
        Vertex v[3] = {};
        for (std::uint32_t p = 0; p < passes; ++p) {
            effect->begin_pass(p);
            device->draw_primitive_up(PrimitiveType::TRIANGLELIST, 1, v, sizeof v[0]);
            effect->end_pass();
        }
        effect->end();
    }
    std::uint32_t pixel(std::uint32_t x, std::uint32_t y) {
        // Reads the whole surface back for every pixel asked for.
        Image img;
        auto surface = target->get_surface_level(0);
        EXPECT_TRUE(device->read_surface(*surface, img));
        return img.at(x, y);
    }
    Ref<Device> device;
    Ref<Effect> effect;
    Ref<Texture> target;
};

TEST_F(EffectPixelTest, TechniqueDrawsWithItsParameterColour) {
    effect->set_vector(effect->get_parameter_by_name("g_colour"), {0.0f, 1.0f, 0.0f, 1.0f});
    run("colour");
    // Masks off alpha. In A8R8G8B8, green sits in bits 8 to 15, so pure green reads 0x0000FF00.
    EXPECT_EQ(pixel(3, 3) & 0x00FFFFFF, 0x0000FF00u);
    // The saved states came back: culling is the device default again.
    EXPECT_EQ(device->get_render_state(RenderState::CULLMODE), CULL_CCW);
}

TEST_F(EffectPixelTest, DepthTextureSamplesAsAShadowComparison) {
    auto depth = device->create_texture(8, 8, 1, USAGE_DEPTHSTENCIL, Format::D24S8, Pool::DEFAULT);
    ASSERT_TRUE(depth);
    // Depth 0.25 everywhere: a reference nearer than that is lit, a farther one shadowed.
    auto colour =
        device->create_texture(8, 8, 1, USAGE_RENDERTARGET, Format::A8R8G8B8, Pool::DEFAULT);
    device->set_render_target(0, colour->get_surface_level(0).get());
    device->set_depth_stencil_surface(depth->get_surface_level(0).get());
    // Only the depth buffer is cleared, to 0.25, and the depth surface is unbound again before the
    // texture is sampled.
    device->clear(CLEAR_ZBUFFER, 0, 0.25f, 0);
    device->set_depth_stencil_surface(nullptr);
    effect->set_texture(effect->get_parameter_by_name("g_depth_tex"), depth.get());
    EffectHandle ref = effect->get_parameter_by_name("g_ref");
    effect->set_float(ref, 0.2f);
    run("shadow");
    // A reference of 0.2 against the stored 0.25 passes the comparison, giving 1.0 in every
    // channel, so the low (blue) byte reads 0xFF. A reference of 0.3 fails it and gives 0.
    EXPECT_EQ(pixel(4, 4) & 0xFF, 0xFFu);
    effect->set_float(ref, 0.3f);
    run("shadow");
    EXPECT_EQ(pixel(4, 4) & 0xFF, 0x00u);
}

}  // namespace

namespace {

// Screen quads run behind the device's own vertex stage and read its texture coordinates.
TEST_F(EffectPixelTest, ScreenQuadPassReadsTheFixedStageCoordinates) {
    auto surface = target->get_surface_level(0);
    device->set_render_target(0, surface.get());
    device->clear(CLEAR_TARGET, 0xFF000000, 1.0f, 0);
    ASSERT_TRUE(effect->set_technique(effect->get_technique_by_name("quad")));
    // Pre-transformed vertices: x and y in pixels, then z, rhw, u and v. With pixel centres at
    // integer coordinates, the -0.5 edges make pixel 0 sample u = 0.5/8 = 0.0625 and pixel 7
    // sample u = 7.5/8 = 0.9375.
    const float quad[4][6] = {{-0.5f, -0.5f, 0.5f, 1, 0, 0},
                              {7.5f, -0.5f, 0.5f, 1, 1, 0},
                              {-0.5f, 7.5f, 0.5f, 1, 0, 1},
                              {7.5f, 7.5f, 0.5f, 1, 1, 1}};
    std::uint32_t passes = 0;
    ASSERT_TRUE(effect->begin(&passes, 0));
    // The pass names no vertex shader, so its fragment shader runs behind the fixed stage chosen
    // by the FVF set next.
    effect->begin_pass(0);
    device->set_fvf(FVF_XYZRHW | FVF_TEX1);
    ASSERT_TRUE(device->draw_primitive_up(PrimitiveType::TRIANGLESTRIP, 2, quad, sizeof quad[0]));
    effect->end_pass();
    effect->end();
    // Red grows to the right, green downwards.
    EXPECT_LT((pixel(0, 0) >> 16) & 0xFF, 0x20u);
    EXPECT_GT((pixel(7, 0) >> 16) & 0xFF, 0xD0u);
    EXPECT_GT((pixel(0, 7) >> 8) & 0xFF, 0xD0u);
}

}  // namespace
