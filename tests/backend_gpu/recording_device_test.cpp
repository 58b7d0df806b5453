/*
 * Tests a device that records each call, with the render state and target in force at the time,
 * instead of drawing. Each test drives it through the public device calls and then checks its
 * state getters or the recorded calls via calls(), calls_of() and count(). The tests cover default
 * and reset state, one frame drawn into an off-screen target, frames cut short by the frame-cut
 * callback, limits from DeviceOptions that refuse formats or programs and lower caps, Sprite
 * restoring the state it changes, and reference counts on surfaces handed out.
 */
#include <gtest/gtest.h>

#include "backend/gpu/recording_device.h"
#include "backend/gpu/sprite.h"

using namespace gpu;

namespace {

// The defaults checked are less-or-equal depth compare, counter-clockwise culling, lighting on,
// point minification and stage 0 modulating with stage 1 disabled; reset must undo the CULL_NONE
// set just before it.
TEST(RecordingDevice, StartsWithTheDefaultStatesAndResetRestoresThem) {
  RecordingDevice d;
  EXPECT_EQ(d.get_render_state(RenderState::ZFUNC), CMP_LESSEQUAL);
  EXPECT_EQ(d.get_render_state(RenderState::CULLMODE), CULL_CCW);
  EXPECT_EQ(d.get_render_state(RenderState::LIGHTING), 1u);
  EXPECT_EQ(d.get_sampler_state(0, SamplerState::MINFILTER), TEXF_POINT);
  EXPECT_EQ(d.get_texture_stage_state(0, TextureStageState::COLOROP), TOP_MODULATE);
  EXPECT_EQ(d.get_texture_stage_state(1, TextureStageState::COLOROP), TOP_DISABLE);
  d.set_render_state(RenderState::CULLMODE, CULL_NONE);
  // The back buffer width and the viewport height follow the 320x240 passed here.
  ASSERT_TRUE(d.reset(PresentParams{320, 240}));
  EXPECT_EQ(d.get_render_state(RenderState::CULLMODE), CULL_CCW);
  EXPECT_EQ(d.back_buffer_width(), 320u);
  EXPECT_EQ(d.get_viewport().height, 240u);
}

TEST(RecordingDevice, KeepsCallsWithTheirStateAndTargets) {
  RecordingDevice d;
  auto target = d.create_texture(128, 128, 1, USAGE_RENDERTARGET, Format::A8B8G8R8, Pool::DEFAULT);
  ASSERT_TRUE(target);
  auto surface = target->get_surface_level(0);
  auto back = d.get_render_target(0);
  d.begin_scene();
  // Setting a target also sizes the viewport to it, so the viewport is 128 wide right after.
  ASSERT_TRUE(d.set_render_target(0, surface.get()));
  EXPECT_EQ(d.get_viewport().width, 128u);
  d.clear(CLEAR_TARGET, 0xFF112233, 1.0f, 0);
  d.set_render_state(RenderState::ALPHABLENDENABLE, 1);
  float tri[3][4] = {};
  d.set_fvf(FVF_XYZRHW);
  // A stride of 16 bytes is four floats per pre-transformed vertex.
  ASSERT_TRUE(d.draw_primitive_up(PrimitiveType::TRIANGLELIST, 1, tri, 16));
  d.set_render_target(0, back.get());
  d.end_scene();
  d.present();

  // The one draw keeps the surface's storage as its target and the blend state set before it, and
  // is marked as coming from user memory because it went through draw_primitive_up.
  auto draws = d.calls_of(CallKind::DRAW);
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0]->target, RecordingDevice::storage_of(surface.get()));
  EXPECT_EQ(draws[0]->state.get(RenderState::ALPHABLENDENABLE), 1u);
  EXPECT_TRUE(draws[0]->from_user_memory);
  // Two target changes were made: to the surface, then back to the saved back buffer.
  EXPECT_EQ(d.count(CallKind::SET_RENDER_TARGET), 2u);
  EXPECT_EQ(d.calls().back().kind, CallKind::PRESENT);
  Image img;
  // The clear colour reached the surface's storage, so any pixel read back holds it.
  ASSERT_TRUE(d.read_surface(*surface, img));
  EXPECT_EQ(img.at(5, 5), 0xFF112233u);
  // A second view of the same level is the same storage.
  EXPECT_EQ(RecordingDevice::storage_of(target->get_surface_level(0).get()),
            RecordingDevice::storage_of(surface.get()));
}

// A frame given up part-way makes no more draws until the next one begins.
TEST(RecordingDevice, AFrameCutEndsItsDrawsUntilTheNextFrame) {
  RecordingDevice d;
  int asked = 0;
  // The callback is asked at each look the device takes during a frame; returning true gives the
  // frame up.
  d.set_frame_cut([&] { return ++asked >= 2; });  // gives up at its second look
  float tri[3][4] = {};
  d.set_fvf(FVF_XYZRHW);
  const auto draw_many = [&] {
    d.begin_scene();
    for (std::uint32_t i = 0; i < 4 * Device::FRAME_CUT_DRAWS; ++i)
      d.draw_primitive_up(PrimitiveType::TRIANGLELIST, 1, tri, 16);
    d.end_scene();
    d.present();
  };
  draw_many();
  EXPECT_EQ(asked, 2);
  // With N as FRAME_CUT_DRAWS, the counts expected here are N-1 draws before the first look and N
  // more before the second: 2N-1 in this frame.
  EXPECT_EQ(d.count(CallKind::DRAW), 2 * Device::FRAME_CUT_DRAWS - 1);
  // The second frame adds N-1 draws and stops at its first look, since asked is already past 2:
  // 3N-2 in all.
  draw_many();  // drawn again up to the next look, which gives up at once
  EXPECT_EQ(d.count(CallKind::DRAW), 3 * Device::FRAME_CUT_DRAWS - 2);
  d.set_frame_cut(nullptr);
  // Without a cut all 4N draws go through: 3N-2 + 4N = 7N-2.
  draw_many();
  EXPECT_EQ(d.count(CallKind::DRAW), 7 * Device::FRAME_CUT_DRAWS - 2);
}

TEST(RecordingDevice, LimitsRefuseFormatsAndLowerCaps) {
  DeviceOptions o;
  o.limits.refused_formats = {Format::A16B16G16R16F};
  o.limits.refuse_depth_textures = true;
  o.limits.override_caps = true;
  o.limits.caps.pixel_shader_version = pixel_shader_version(1, 4);
  o.limits.failing_programs = {"broken"};
  RecordingDevice d(o);
  // The version sits in the low 16 bits, so 1.4 reads 0x0104.
  EXPECT_EQ(d.caps().pixel_shader_version & 0xFFFF, 0x0104u);
  EXPECT_FALSE(d.supports_format(Format::A16B16G16R16F, USAGE_RENDERTARGET));
  EXPECT_TRUE(d.supports_format(Format::A32B32G32R32F, USAGE_RENDERTARGET));
  EXPECT_FALSE(d.create_texture(8, 8, 1, USAGE_RENDERTARGET, Format::A16B16G16R16F, Pool::DEFAULT));
  // Depth textures are refused, but a depth-stencil surface of the same format is still made.
  EXPECT_FALSE(d.create_texture(8, 8, 1, USAGE_DEPTHSTENCIL, Format::D24S8, Pool::DEFAULT));
  EXPECT_TRUE(d.create_depth_stencil_surface(8, 8, Format::D24S8));
  std::string errors;
  // A program whose name is listed in failing_programs fails and writes an error.
  EXPECT_FALSE(d.create_program("broken", "", "void main() {}", &errors));
  EXPECT_FALSE(errors.empty());
  auto ok = d.create_program("fine", "", "uniform vec2 g_offsets[16];\nuniform float a, b;\nvoid main() {}", &errors);
  ASSERT_TRUE(ok);
  int h = ok->uniform_handle("g_offsets");
  ASSERT_GE(h, 0);
  // Sixteen vec2 give 32 float values for g_offsets.
  EXPECT_EQ(ok->uniforms()[std::size_t(h)].values.size(), 32u);
  // Both names of a declaration that lists two get handles.
  EXPECT_GE(ok->uniform_handle("b"), 0);
}

TEST(RecordingDevice, StateCaptureRestoresEverything) {
  RecordingDevice d;
  auto tex = d.create_texture(4, 4, 1, 0, Format::A8R8G8B8, Pool::MANAGED);
  d.set_texture(0, tex.get());
  d.set_render_state(RenderState::ZWRITEENABLE, 0);
  // The sprite's begin turns depth testing off; its end must put back the depth test, the
  // ZWRITEENABLE of 0 and the texture set before begin.
  Sprite sprite(d);
  ASSERT_TRUE(sprite.begin(0));
  EXPECT_EQ(d.get_render_state(RenderState::ZENABLE), 0u);
  sprite.draw(tex.get(), nullptr, nullptr, nullptr, 0xFFFFFFFF);
  sprite.end();
  EXPECT_EQ(d.get_render_state(RenderState::ZENABLE), 1u);
  EXPECT_EQ(d.get_render_state(RenderState::ZWRITEENABLE), 0u);
  EXPECT_EQ(d.get_texture(0), tex.get());
  EXPECT_EQ(d.count(CallKind::DRAW), 1u);
}

TEST(RecordingDevice, ReferenceCountsComeBack) {
  RecordingDevice d;
  auto target = d.get_render_target(0);
  // The returned Ref holds one reference; a second get adds one and drops it when it leaves scope.
  std::uint32_t before = target->ref_count();
  {
    auto again = d.get_render_target(0);
    EXPECT_EQ(target->ref_count(), before + 1);
  }
  EXPECT_EQ(target->ref_count(), before);
}

}  // namespace
