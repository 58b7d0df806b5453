/*
 * Checks the OpenGL device's Direct3D-style behaviour through the GlDeviceTest fixture, whose
 * dev() is the device under test and whose frame() reads back its 64 x 64 back buffer. Each test
 * sets render states, draws with user-memory primitives or the fixture's quad helpers, and checks
 * chosen pixels, mostly with near_color's tolerance. Between them the tests cover clears, culling,
 * depth, coverage, texture orientation, blending, render targets, lighting, point sizes, programs,
 * refused draws, the frame profiler and resource lifetime. Tests that change the render target or
 * stream bindings set them back before they end.
 */
#include <gtest/gtest.h>

#include "gpu_test_util.h"

using namespace gpu;
using gpu_test::ColorVertex;
using gpu_test::GlDeviceTest;
using gpu_test::near_color;

namespace {

// ARGB values with full alpha.
constexpr Color RED = 0xFFFF0000, GREEN = 0xFF00FF00, BLUE = 0xFF0000FF, BLACK = 0xFF000000,
                WHITE = 0xFFFFFFFF;

// The viewport is x 8..24 by y 40..48. A clear with colour writes masked off must still fill it.
// (10,42) lies inside, (10,20) above and (30,42) to the right.
TEST_F(GlDeviceTest, ClearFillsOnlyTheViewportWhateverTheWriteMask) {
  dev().clear(CLEAR_TARGET | CLEAR_ZBUFFER, BLUE, 1.0f, 0);
  dev().set_render_state(RenderState::COLORWRITEENABLE, 0);
  dev().set_viewport(Viewport{8, 40, 16, 8, 0, 1});
  dev().clear(CLEAR_TARGET, RED, 1.0f, 0);
  Image img = frame();
  ASSERT_EQ(img.width, 64u);
  EXPECT_TRUE(near_color(img.at(10, 42), RED));   // rows counted from the top
  EXPECT_TRUE(near_color(img.at(10, 20), BLUE));
  EXPECT_TRUE(near_color(img.at(30, 42), BLUE));
}

// Triangles with clip-space positions (identity transforms): clockwise on
// screen is the front face, and the default cull mode removes the others.
TEST_F(GlDeviceTest, ClockwiseTrianglesAreFrontFaces) {
  // With y up in clip space, the corners run left-bottom, apex, right-bottom, which is clockwise
  // on screen.
  ColorVertex cw[3] = {{-0.5f, -0.5f, 0.5f, RED}, {0.0f, 0.5f, 0.5f, RED}, {0.5f, -0.5f, 0.5f, RED}};
  ColorVertex ccw[3] = {cw[0], cw[2], cw[1]};
  dev().set_render_state(RenderState::LIGHTING, 0);
  dev().set_fvf(gpu_test::COLOR_FVF);
  struct Case {
    std::uint32_t cull;
    const ColorVertex* tri;
    bool drawn;
  } cases[] = {{CULL_CCW, cw, true},  {CULL_CCW, ccw, false}, {CULL_CW, cw, false},
               {CULL_CW, ccw, true},  {CULL_NONE, ccw, true}};
  for (const auto& c : cases) {
    dev().clear(CLEAR_TARGET | CLEAR_ZBUFFER, BLACK, 1.0f, 0);
    dev().set_render_state(RenderState::CULLMODE, c.cull);
    ASSERT_TRUE(dev().draw_primitive_up(PrimitiveType::TRIANGLELIST, 1, c.tri, sizeof(ColorVertex)));
    Image img = frame();
    // Row 36 sits just below the middle, well inside the triangle's width.
    EXPECT_EQ(near_color(img.at(32, 36), RED), c.drawn) << "cull " << c.cull;
    // The apex points up: the top rows stay empty.
    EXPECT_TRUE(near_color(img.at(32, 4), BLACK));
  }
}

// The green quad at depth 0.2 must cover the centre whether it is drawn before or after the red
// one at 0.6.
TEST_F(GlDeviceTest, NearerDepthWinsInEitherOrder) {
  dev().set_render_state(RenderState::LIGHTING, 0);
  for (bool near_first : {true, false}) {
    dev().clear(CLEAR_TARGET | CLEAR_ZBUFFER, BLACK, 1.0f, 0);
    if (near_first) {
      draw_quad(0, 0, 64, 64, GREEN, 0.2f);
      draw_quad(16, 16, 48, 48, RED, 0.6f);
    } else {
      draw_quad(16, 16, 48, 48, RED, 0.6f);
      draw_quad(0, 0, 64, 64, GREEN, 0.2f);
    }
    EXPECT_TRUE(near_color(frame().at(32, 32), GREEN));
  }
}

// Covers x 10..29 and y 20..24, right and bottom edges excluded, giving 20 x 5 = 100 pixels. Exact
// equality catches a one-pixel overshoot.
TEST_F(GlDeviceTest, ScreenQuadCoversExactPixels) {
  dev().clear(CLEAR_TARGET, BLACK, 1.0f, 0);
  draw_quad(10, 20, 30, 25, WHITE);
  Image img = frame();
  int lit = 0;
  for (Color c : img.pixels) lit += c == WHITE;
  EXPECT_EQ(lit, 20 * 5);
  EXPECT_EQ(img.at(10, 20), WHITE);
  EXPECT_EQ(img.at(29, 24), WHITE);
  EXPECT_EQ(img.at(9, 20), BLACK);
  EXPECT_EQ(img.at(30, 24), BLACK);
}

// The first row of texels is the top of the image, as uploaded.
TEST_F(GlDeviceTest, TextureTopRowIsTheFirstRow) {
  auto tex = dev().create_texture(2, 2, 1, 0, Format::A8R8G8B8, Pool::MANAGED);
  ASSERT_TRUE(tex);
  // Row-major: red and green form the top row, blue and white the bottom.
  Color texels[4] = {RED, GREEN, BLUE, WHITE};
  ASSERT_TRUE(tex->update_level(0, texels, sizeof texels));
  dev().clear(CLEAR_TARGET, BLACK, 1.0f, 0);
  draw_textured_quad(tex.get(), 0, 0, 64, 64);
  Image img = frame();
  EXPECT_TRUE(near_color(img.at(8, 8), RED));
  EXPECT_TRUE(near_color(img.at(56, 8), GREEN));
  EXPECT_TRUE(near_color(img.at(8, 56), BLUE));
  EXPECT_TRUE(near_color(img.at(56, 56), WHITE));
}

// Half-alpha red over blue gives about 128 red and 127 blue, hence 0xFF80007F within 2. Alpha is
// forced to 0xFF before the comparison.
TEST_F(GlDeviceTest, AlphaBlendAndAlphaTest) {
  dev().clear(CLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
  dev().set_render_state(RenderState::ZENABLE, 0);
  dev().set_render_state(RenderState::ALPHABLENDENABLE, 1);
  dev().set_render_state(RenderState::SRCBLEND, BLEND_SRCALPHA);
  dev().set_render_state(RenderState::DESTBLEND, BLEND_INVSRCALPHA);
  draw_quad(0, 0, 32, 64, 0x80FF0000);
  dev().set_render_state(RenderState::ALPHABLENDENABLE, 0);
  dev().set_render_state(RenderState::ALPHATESTENABLE, 1);
  dev().set_render_state(RenderState::ALPHAREF, 0x80);
  dev().set_render_state(RenderState::ALPHAFUNC, CMP_GREATEREQUAL);
  draw_quad(32, 0, 48, 64, 0x7FFFFFFF);  // refused by the test
  draw_quad(48, 0, 64, 64, 0x80FFFFFF);  // passes
  Image img = frame();
  EXPECT_TRUE(near_color(img.at(10, 10) | 0xFF000000, 0xFF80007F, 2));
  EXPECT_TRUE(near_color(img.at(40, 10), 0xFF0000FF));
  // Only colour is compared. The alpha of the passing quad is masked off.
  EXPECT_TRUE(near_color(img.at(56, 10) & 0x00FFFFFF, 0x00FFFFFF));
}

// Renders green into a 16 x 16 texture, puts the back buffer back, and shows the texture in the
// top-left 32 x 32. (48,48) must stay black.
TEST_F(GlDeviceTest, RenderTargetRoundTrip) {
  auto target = dev().create_texture(16, 16, 1, USAGE_RENDERTARGET, Format::A8R8G8B8, Pool::DEFAULT);
  ASSERT_TRUE(target);
  auto surface = target->get_surface_level(0);
  auto saved = dev().get_render_target(0);
  ASSERT_TRUE(dev().set_render_target(0, surface.get()));
  EXPECT_EQ(dev().get_viewport().width, 16u);  // binding resets the viewport
  dev().clear(CLEAR_TARGET, GREEN, 1.0f, 0);
  ASSERT_TRUE(dev().set_render_target(0, saved.get()));
  dev().clear(CLEAR_TARGET, BLACK, 1.0f, 0);
  dev().set_render_state(RenderState::ZENABLE, 0);
  draw_textured_quad(target.get(), 0, 0, 32, 32);
  Image img = frame();
  EXPECT_TRUE(near_color(img.at(16, 16), GREEN));
  EXPECT_TRUE(near_color(img.at(48, 48), BLACK));
}

TEST_F(GlDeviceTest, FloatTargetReadsBackFloats) {
  auto target = dev().create_texture(4, 4, 1, USAGE_RENDERTARGET, Format::R32F, Pool::DEFAULT);
  ASSERT_TRUE(target);
  auto surface = target->get_surface_level(0);
  auto saved = dev().get_render_target(0);
  ASSERT_TRUE(dev().set_render_target(0, surface.get()));
  dev().clear(CLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0);
  std::vector<float> values;
  // Four floats per texel: 16 texels give 64 values. White clears the red channel to 1.0.
  ASSERT_TRUE(dev().read_surface_floats(*surface, values));
  ASSERT_EQ(values.size(), 64u);
  EXPECT_FLOAT_EQ(values[0], 1.0f);
  dev().set_render_target(0, saved.get());
}

// A directional light straight at a quad facing the camera: colour =
// material ambient x light ambient + diffuse x (N.L), clamped.
TEST_F(GlDeviceTest, FixedFunctionDirectionalLight) {
  struct NormalVertex {
    float x, y, z, nx, ny, nz;
  } quad[4] = {{-1, -1, 0.5f, 0, 0, -1}, {-1, 1, 0.5f, 0, 0, -1},
               {1, -1, 0.5f, 0, 0, -1},  {1, 1, 0.5f, 0, 0, -1}};
  Material m;
  m.diffuse = {1, 1, 1, 1};
  m.ambient = {1, 1, 1, 1};
  dev().set_material(m);
  Light l;
  l.type = LightType::DIRECTIONAL;
  l.diffuse = {0.6f, 0.4f, 0.2f, 1};
  l.ambient = {0.2f, 0.1f, 0.0f, 1};
  l.direction = {0, 0, 1};
  // The light travels along +z, so it points back at -z, and N.L = 1 for normal (0,0,-1). The sum
  // is ambient (0.2,0.1,0) + diffuse (0.6,0.4,0.2).
  dev().set_light(0, l);
  dev().light_enable(0, true);
  // Culling is off, so the strip's winding does not matter.
  dev().set_render_state(RenderState::CULLMODE, CULL_NONE);
  dev().clear(CLEAR_TARGET | CLEAR_ZBUFFER, BLACK, 1.0f, 0);
  dev().set_fvf(FVF_XYZ | FVF_NORMAL);
  ASSERT_TRUE(dev().draw_primitive_up(PrimitiveType::TRIANGLESTRIP, 2, quad, sizeof quad[0]));
  // (0.8, 0.5, 0.2) of 255
  EXPECT_TRUE(near_color(frame().at(32, 32), make_argb(255, 204, 128, 51), 2));
}

// A point of size 8 from the vertex's own size (no scaling): 8x8 pixels lit.
TEST_F(GlDeviceTest, PointSpriteSize) {
  struct PointVertex {
    float x, y, z;
    float size;
    Color color;
  } p = {0.0f, 0.0f, 0.5f, 8.0f, WHITE};
  dev().clear(CLEAR_TARGET, BLACK, 1.0f, 0);
  dev().set_render_state(RenderState::LIGHTING, 0);
  dev().set_render_state(RenderState::POINTSPRITEENABLE, 1);
  dev().set_fvf(FVF_XYZ | FVF_PSIZE | FVF_DIFFUSE);
  // The size comes from the vertex alone, which must light exactly 8 x 8 = 64 pixels.
  ASSERT_TRUE(dev().draw_primitive_up(PrimitiveType::POINTLIST, 1, &p, sizeof p));
  int lit = 0;
  for (Color c : frame().pixels) lit += c == WHITE;
  EXPECT_EQ(lit, 64);
  // Distance scaling: size = height x Si x sqrt(1 / (A + B d)); at d = 4 with
  // A = 0, B = 1, Si = 0.25 that is 64 x 0.25 x 0.5 = 8 pixels.
  Matrix view = identity_matrix();
  view[14] = 4.0f;  // the point sits 4 units in front of the eye
  dev().set_transform(TransformType::VIEW, view);
  dev().set_render_state(RenderState::POINTSCALEENABLE, 1);
  dev().set_render_state(RenderState::POINTSCALE_A, float_bits(0.0f));
  dev().set_render_state(RenderState::POINTSCALE_B, float_bits(1.0f));
  dev().set_render_state(RenderState::POINTSCALE_C, float_bits(0.0f));
  p.size = 0.25f;
  p.z = 0.0f;
  Matrix proj = identity_matrix();
  // The projection gives every point depth 0.5 and leaves w at 1.
  proj[10] = 0.0f;  // keep the point inside the depth range
  proj[14] = 0.5f;
  dev().set_transform(TransformType::PROJECTION, proj);
  dev().clear(CLEAR_TARGET, BLACK, 1.0f, 0);
  ASSERT_TRUE(dev().draw_primitive_up(PrimitiveType::POINTLIST, 1, &p, sizeof p));
  lit = 0;
  for (Color c : frame().pixels) lit += c == WHITE;
  EXPECT_EQ(lit, 64);
}

TEST_F(GlDeviceTest, ProgramWithUniformsDrawsBehindFixedVertexStage) {
  std::string errors;
  // The empty vertex source leaves the fixed vertex stage in place. The fragment code reads
  // v_color0 and writes o_color.
  auto program = dev().create_program("tint", "", "uniform vec4 g_tint;\nvoid main() { o_color = g_tint * v_color0; }", &errors);
  ASSERT_TRUE(program) << errors;
  int h = program->uniform_handle("g_tint");
  ASSERT_GE(h, 0);
  EXPECT_EQ(program->uniform_handle("missing"), -1);
  float tint[4] = {0, 1, 0, 1};
  // The uniform is set before the program is bound. The green tint times the white vertex colour
  // must give green.
  program->set_floats(h, tint, 4);
  dev().clear(CLEAR_TARGET, BLACK, 1.0f, 0);
  dev().set_program(program.get());
  draw_quad(0, 0, 64, 64, WHITE);
  dev().set_program(nullptr);
  EXPECT_TRUE(near_color(frame().at(5, 5), GREEN));

  auto bad = dev().create_program("bad", "", "void main() { o_color = nonsense; }", &errors);
  EXPECT_FALSE(bad);
  // A failed compile returns null, and the compiler's message names the undeclared identifier.
  EXPECT_NE(errors.find("nonsense"), std::string::npos);
}

TEST_F(GlDeviceTest, DrawsPastTheBufferAreRefused) {
  // Holds exactly three vertices.
  auto vb = dev().create_vertex_buffer(3 * sizeof(ColorVertex), 0, gpu_test::COLOR_FVF, Pool::MANAGED);
  ASSERT_TRUE(vb);
  dev().set_fvf(gpu_test::COLOR_FVF);
  dev().set_stream_source(vb.get(), 0, sizeof(ColorVertex));
  EXPECT_TRUE(dev().draw_primitive(PrimitiveType::TRIANGLELIST, 0, 1));
  // Starting at vertex 1, the triangle needs vertices 1 to 3, one past the end, so the draw is
  // refused.
  EXPECT_FALSE(dev().draw_primitive(PrimitiveType::TRIANGLELIST, 1, 1));
  auto ib = dev().create_index_buffer(6, 0, Format::INDEX16, Pool::MANAGED);
  auto* idx = static_cast<std::uint16_t*>(ib->lock(0, 0));
  idx[0] = 0; idx[1] = 1; idx[2] = 3;  // vertex 3 does not exist
  ib->unlock();
  dev().set_indices(ib.get());
  // The bad index is refused even though the draw itself stays within three vertices.
  EXPECT_FALSE(dev().draw_indexed_primitive(PrimitiveType::TRIANGLELIST, 0, 0, 3, 0, 1));
  idx = static_cast<std::uint16_t*>(ib->lock(0, 0));
  idx[2] = 2;
  ib->unlock();
  EXPECT_TRUE(dev().draw_indexed_primitive(PrimitiveType::TRIANGLELIST, 0, 0, 3, 0, 1));
  // Unbinding keeps these buffers from reaching later tests.
  dev().set_stream_source(nullptr, 0, 0);
  dev().set_indices(nullptr);
}

// The innermost open span owns a draw; work outside every span is counted
// apart, and the samples are those that passed the depth test.
TEST_F(GlDeviceTest, ProfilerCountsEachSpansDrawsSamplesAndTargetSwitches) {
  auto target =
      dev().create_texture(16, 16, 1, USAGE_RENDERTARGET, Format::A8B8G8R8, Pool::DEFAULT);
  ASSERT_TRUE(target);
  auto surface = target->get_surface_level(0);
  auto back = dev().get_render_target(0);
  dev().set_render_state(RenderState::LIGHTING, 0);
  // The figures go to the innermost open EventScope. Spans are listed unmarked first, then in the
  // order they were opened.
  FrameProfiler profiler;
  dev().set_profiler(&profiler);
  draw_quad(0, 0, 8, 8, WHITE);  // outside every span
  {
    EventScope outer(dev(), "outer");
    draw_quad(0, 0, 10, 10, RED);
    {
      EventScope inner(dev(), "inner");
      dev().set_render_target(0, surface.get());
      // The 16 x 16 target is used without a depth surface.
      dev().set_depth_stencil_surface(nullptr);
      draw_quad(0, 0, 4, 4, GREEN);
      draw_quad(0, 0, 2, 2, GREEN);
    }
    dev().set_render_target(0, back.get());
  }
  dev().set_profiler(nullptr);

  ASSERT_EQ(profiler.spans().size(), 3u);
  const SpanFigures& unmarked = profiler.spans()[0];
  const SpanFigures& outer = profiler.spans()[1];
  const SpanFigures& inner = profiler.spans()[2];
  EXPECT_EQ(unmarked.name, UNMARKED_SPAN);
  EXPECT_EQ(unmarked.draws, 1u);
  // Samples counts covered pixels: 8 x 8 = 64 here, 10 x 10 = 100 for outer.
  EXPECT_EQ(unmarked.samples, 64u);
  EXPECT_EQ(outer.name, "outer");
  EXPECT_EQ(outer.draws, 1u);
  // One quad counts as one draw of two triangles.
  EXPECT_EQ(outer.primitives, 2u);
  EXPECT_EQ(outer.samples, 100u);
  // The switch back to the back buffer happens after inner closes, so it counts for outer.
  EXPECT_EQ(outer.target_switches, 1u);  // back to the back buffer
  EXPECT_EQ(inner.draws, 2u);
  EXPECT_EQ(inner.samples, 16u + 4u);
  EXPECT_EQ(inner.target_switches, 1u);
  EXPECT_GE(inner.cpu_seconds, 0.0);
}

TEST_F(GlDeviceTest, ResourcesMayOutliveTheDevice) {
  DeviceOptions options;
  options.present.width = 8;
  options.present.height = 8;
  auto device = create_device(options);
  ASSERT_TRUE(device);
  auto tex = device->create_texture(4, 4, 0, 0, Format::A8R8G8B8, Pool::MANAGED);
  ASSERT_TRUE(tex);
  // Levels 0 gives the full chain, 4, 2 and 1, so three levels.
  EXPECT_EQ(tex->level_count(), 3u);
  // The device is released first, so the texture is the last holder.
  device.reset();
  tex.reset();  // after the context is gone: nothing to do, nothing to crash
  SUCCEED();
}

}  // namespace
