/*
 * Tests the sprite, font and screenshot code on a real GL device from the GlDeviceTest fixture,
 * reading frames back with frame(). The sprite test checks exact pixel placement under a scaling
 * transform and that render state set before begin is back after end. The font test checks that
 * drawn text stays within its rectangle. The screenshot test saves the back buffer to BMP and
 * loads it back as a texture.
 */
#include <gtest/gtest.h>

#include "backend/gpu/font.h"
#include "backend/gpu/sprite.h"
#include "backend/gpu/texture_loader.h"
#include "gpu_test_util.h"

using namespace gpu;
using gpu_test::GlDeviceTest;

namespace {

using SpriteFontTest = GlDeviceTest;

// A 16x16 red image at (20, 8) scaled by one half: red exactly on 8x8 pixels
// from (10, 4); the device state is back as before afterwards.
TEST_F(SpriteFontTest, SpritePlacesTexelsOnPixels) {
  auto tex = create_texture_from_image(dev(), Image{16, 16, std::vector<Color>(256, 0xFFFF0000)},
                                       TextureRequest{16, 16, 1});
  ASSERT_TRUE(tex);
  dev().set_render_state(RenderState::CULLMODE, CULL_CW);
  Sprite sprite(dev());
  ASSERT_TRUE(sprite.begin(SPRITE_ALPHABLEND));
  Matrix half = identity_matrix();
  // Elements 0 and 5 are the x and y scales on the diagonal of the 4x4 matrix.
  half[0] = half[5] = 0.5f;
  sprite.set_transform(half);
  Vector3 pos{20, 8, 0};
  ASSERT_TRUE(sprite.draw(tex.get(), nullptr, nullptr, &pos, 0xFFFFFFFF));
  ASSERT_TRUE(sprite.end());
  EXPECT_EQ(dev().get_render_state(RenderState::CULLMODE), CULL_CW);
  Image img = frame();
  int red = 0;
  for (Color c : img.pixels) red += c == 0xFFFF0000;
  // 64 = 8x8: the position (20, 8) halves to (10, 4) and 16 texels halve to 8 pixels, so red runs
  // from 10 to 17 across and 4 to 11 down.
  EXPECT_EQ(red, 64);
  EXPECT_EQ(img.at(10, 4), 0xFFFF0000u);
  EXPECT_EQ(img.at(17, 11), 0xFFFF0000u);
}

// Text changes pixels only inside its rectangle, and some inside it.
TEST_F(SpriteFontTest, TextStaysInsideItsRectangle) {
  auto font = Font::create(dev(), 9, false, "Fixedsys");
  ASSERT_NE(font, nullptr);
  // The rectangle is 42 pixels wide and 14 tall, from (10, 20).
  Rect rect{10, 20, 10 + 14 * 3, 20 + 14};
  font->draw_text("abcdefghij", rect, 0, 0xFFFFFFFF);
  Image img = frame();
  int inside = 0, outside = 0;
  for (std::uint32_t y = 0; y < img.height; ++y)
    for (std::uint32_t x = 0; x < img.width; ++x) {
      // Any pixel other than opaque black counts as lit.
      bool lit = img.at(x, y) != 0xFF000000;
      bool in = int(x) >= rect.left && int(x) < rect.right && int(y) >= rect.top && int(y) < rect.bottom;
      (in ? inside : outside) += lit;
    }
  EXPECT_GT(inside, 10);
  EXPECT_EQ(outside, 0);
  // Arial is served by the DejaVuSans.ttf file.
  EXPECT_NE(font_file_for("Arial", false).find("DejaVuSans.ttf"), std::string::npos);
}

TEST_F(SpriteFontTest, ScreenshotFileDecodesToTheFrame) {
  dev().clear(CLEAR_TARGET, 0xFF3366CC, 1.0f, 0);
  std::string path = ::testing::TempDir() + "gpu_screenshot.bmp";
  auto bb = dev().get_back_buffer();
  ASSERT_TRUE(save_surface_to_bmp(dev(), *bb, path));
  auto tex = create_texture_from_file(dev(), path, TextureRequest{0, 0, 1});
  ASSERT_TRUE(tex);
  EXPECT_EQ(tex->width(), 64u);
  Color first;
  // The first texel's four bytes are read as one Color and must equal the clear colour.
  std::memcpy(&first, tex->level_data(0)->data(), 4);
  EXPECT_EQ(first, 0xFF3366CCu);
  std::remove(path.c_str());
}

}  // namespace
