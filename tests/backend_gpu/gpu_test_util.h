#pragma once
// Small helpers shared by the gpu tests: a 64x64 off-screen device and
// vertex records in the layouts the tests draw.

#include <gtest/gtest.h>

#include <cstdlib>

#include "backend/gpu/device.h"

namespace gpu_test {

struct ScreenVertex {  // pre-transformed, coloured, textured (XYZRHW | DIFFUSE | TEX1)
  float x, y, z, rhw;
  gpu::Color color;
  float u, v;
};
constexpr std::uint32_t SCREEN_FVF = gpu::FVF_XYZRHW | gpu::FVF_DIFFUSE | gpu::FVF_TEX1;

struct ColorVertex {  // XYZ | DIFFUSE
  float x, y, z;
  gpu::Color color;
};
constexpr std::uint32_t COLOR_FVF = gpu::FVF_XYZ | gpu::FVF_DIFFUSE;

// One GL device for a whole test suite: making a context costs more than the tests.
class GlDeviceTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    gpu::DeviceOptions options;
    options.present.width = 64;
    options.present.height = 64;
    device_ = gpu::create_device(options).detach();
  }
  static void TearDownTestSuite() {
    if (device_ != nullptr) device_->release();
    device_ = nullptr;
  }
  void SetUp() override {
    ASSERT_NE(device_, nullptr) << "no OpenGL 3.3 core device";
    device_->reset(gpu::PresentParams{64, 64, true, false});
    device_->clear(gpu::CLEAR_TARGET | gpu::CLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  }
  gpu::Device& dev() { return *device_; }

  gpu::Image frame() {
    gpu::Image img;
    auto bb = device_->get_back_buffer();
    EXPECT_TRUE(device_->read_surface(*bb, img));
    return img;
  }

  // A screen-space quad covering [x0, x1) x [y0, y1) pixels exactly.
  void draw_quad(float x0, float y0, float x1, float y1, gpu::Color c, float z = 0.5f) {
    ScreenVertex v[4] = {{x0 - 0.5f, y0 - 0.5f, z, 1, c, 0, 0},
                         {x1 - 0.5f, y0 - 0.5f, z, 1, c, 1, 0},
                         {x0 - 0.5f, y1 - 0.5f, z, 1, c, 0, 1},
                         {x1 - 0.5f, y1 - 0.5f, z, 1, c, 1, 1}};
    device_->set_fvf(SCREEN_FVF);
    ASSERT_TRUE(device_->draw_primitive_up(gpu::PrimitiveType::TRIANGLESTRIP, 2, v, sizeof v[0]));
  }

  // `texture` over the quad, modulated by white so it shows as stored; the
  // stage is left empty again for the next draw.
  void draw_textured_quad(gpu::Texture* texture, float x0, float y0, float x1, float y1) {
    device_->set_texture(0, texture);
    draw_quad(x0, y0, x1, y1, 0xFFFFFFFF);
    device_->set_texture(0, nullptr);
  }

  static inline gpu::Device* device_ = nullptr;
};

// Channels within a small tolerance (filtering and rounding differ by a unit or two).
inline ::testing::AssertionResult near_color(gpu::Color actual, gpu::Color expected, int tol = 2) {
  for (int shift = 0; shift < 32; shift += 8) {
    int a = int((actual >> shift) & 0xFF), e = int((expected >> shift) & 0xFF);
    if (std::abs(a - e) > tol)
      return ::testing::AssertionFailure()
             << std::hex << "got 0x" << actual << ", expected 0x" << expected;
  }
  return ::testing::AssertionSuccess();
}

}  // namespace gpu_test
