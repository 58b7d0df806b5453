// The back buffer is the window's own framebuffer, drawn upright with GL's
// lower-left origin; it must show exactly what the off-screen back buffer
// copied to the window at present shows. A frame of orientation-sensitive
// work (sub-viewports, scissors, culling, pre-transformed quads, point
// sprites with a texture whose rows differ, an off-screen target read back
// through a quad) is drawn on a device of each kind and read back, also with
// a back buffer larger than the window (drawn off screen and stretched).

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "backend/gpu/device.h"

using namespace gpu;

namespace {

constexpr std::uint32_t WIDTH = 48, HEIGHT = 32;

struct ScreenVertex {  // XYZRHW | DIFFUSE | TEX1
    float x, y, z, rhw;
    Color colour;
    float u, v;
};
constexpr std::uint32_t SCREEN_FVF = FVF_XYZRHW | FVF_DIFFUSE | FVF_TEX1;

struct PointVertex {  // XYZ | PSIZE | DIFFUSE
    float x, y, z, size;
    Color colour;
};

struct ColourVertex {  // XYZ | DIFFUSE
    float x, y, z;
    Color colour;
};

void quad(Device& d, float x0, float y0, float x1, float y1, Color c, float z = 0.5f) {
    const ScreenVertex v[4] = {{x0 - 0.5f, y0 - 0.5f, z, 1, c, 0, 0},
                               {x1 - 0.5f, y0 - 0.5f, z, 1, c, 1, 0},
                               {x0 - 0.5f, y1 - 0.5f, z, 1, c, 0, 1},
                               {x1 - 0.5f, y1 - 0.5f, z, 1, c, 1, 1}};
    d.set_fvf(SCREEN_FVF);
    d.draw_primitive_up(PrimitiveType::TRIANGLESTRIP, 2, v, sizeof v[0]);
}

// Rows of four colours, top to bottom: a sprite drawn upside down shows it.
Ref<Texture> striped(Device& d) {
    Ref<Texture> t = d.create_texture(4, 4, 1, 0, Format::A8R8G8B8, Pool::MANAGED);
    const Color rows[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};
    std::vector<Color> texels;
    for (Color c : rows) texels.insert(texels.end(), 4, c);
    t->update_level(0, texels.data(), texels.size() * sizeof(Color));
    return t;
}

Image draw_frame(bool through_copy, std::uint32_t back_width, std::uint32_t back_height) {
    DeviceOptions options;
    options.present.width = WIDTH;
    options.present.height = HEIGHT;
    options.present_through_copy = through_copy;
    Ref<Device> device = create_device(options);
    if (!device) return {};
    Device& d = *device;
    // The window keeps its size.
    if (back_width != WIDTH) d.reset(PresentParams{back_width, back_height, true, false});
    Ref<Texture> stripes = striped(d);
    Ref<Texture> target =
        d.create_texture(16, 16, 1, USAGE_RENDERTARGET, Format::A8R8G8B8, Pool::DEFAULT);
    Ref<Surface> back = d.get_render_target(0);
    d.set_render_state(RenderState::LIGHTING, 0);

    d.begin_scene();
    d.clear(CLEAR_TARGET | CLEAR_ZBUFFER, 0xFF102030, 1.0f, 0);
    // A cleared sub-viewport in the upper half, off centre.
    d.set_viewport(Viewport{5, 3, 20, 9, 0, 1});
    d.clear(CLEAR_TARGET, 0xFF808000, 1.0f, 0);
    d.set_viewport(Viewport{0, 0, back_width, back_height, 0, 1});
    // A scissored quad low on the left.
    d.set_render_state(RenderState::SCISSORTESTENABLE, 1);
    d.set_scissor_rect(Rect{2, 20, 14, 30});
    quad(d, 0, 16, 20, 32, 0xFFE04080);
    d.set_render_state(RenderState::SCISSORTESTENABLE, 0);
    // Clockwise and counter-clockwise triangles with the default culling,
    // nearer and farther than a quad they cross.
    const ColourVertex cw[3] = {{0.1f, 0.9f, 0.3f, 0xFF00C0C0},
                                {0.9f, 0.1f, 0.3f, 0xFF00C0C0},
                                {0.1f, 0.1f, 0.7f, 0xFF00C0C0}};
    const ColourVertex ccw[3] = {cw[0], cw[2], cw[1]};
    d.set_fvf(FVF_XYZ | FVF_DIFFUSE);
    d.draw_primitive_up(PrimitiveType::TRIANGLELIST, 1, cw, sizeof cw[0]);
    d.draw_primitive_up(PrimitiveType::TRIANGLELIST, 1, ccw, sizeof ccw[0]);
    quad(d, 30, 2, 46, 14, 0xFF404040, 0.5f);
    // An off-screen target cleared in halves, shown through a textured quad.
    Ref<Surface> surface = target->get_surface_level(0);
    d.set_render_target(0, surface.get());
    d.clear(CLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0);
    d.set_viewport(Viewport{0, 0, 16, 8, 0, 1});
    d.clear(CLEAR_TARGET, 0xFF000080, 1.0f, 0);
    d.set_render_target(0, back.get());
    d.set_texture(0, target.get());
    quad(d, 24, 18, 40, 30, 0xFFFFFFFF, 0.1f);
    // Point sprites with the striped texture, one scaled by distance.
    d.set_texture(0, stripes.get());
    d.set_render_state(RenderState::POINTSPRITEENABLE, 1);
    const PointVertex points[2] = {{-0.8f, -0.7f, 0.2f, 8, 0xFFFFFFFF},
                                   {0.6f, -0.6f, 0.2f, 6, 0xFFFFFFFF}};
    d.set_fvf(FVF_XYZ | FVF_PSIZE | FVF_DIFFUSE);
    d.draw_primitive_up(PrimitiveType::POINTLIST, 2, points, sizeof points[0]);
    d.end_scene();

    Image image;
    d.read_surface(*d.get_back_buffer(), image);
    d.present();
    return image;
}

TEST(WindowBackBuffer, ShowsWhatTheCopiedBackBufferShows) {
    for (auto [w, h] : {std::pair{WIDTH, HEIGHT}, std::pair{64u, 40u}}) {
        const Image copied = draw_frame(true, w, h);
        const Image window = draw_frame(false, w, h);
        ASSERT_EQ(copied.pixels.size(), std::size_t(w) * h) << "no OpenGL 3.3 core device";
        ASSERT_EQ(window.pixels.size(), copied.pixels.size());
        int differing = 0;
        for (std::size_t p = 0; p < copied.pixels.size(); ++p)
            differing += (copied.pixels[p] & 0xFFFFFF) != (window.pixels[p] & 0xFFFFFF);
        EXPECT_EQ(differing, 0) << w << " x " << h;
        // The frame is read top row first: the sub-viewport's clear starts at row 3.
        EXPECT_EQ(window.at(6, 3) & 0xFFFFFF, 0x808000u);
        EXPECT_EQ(window.at(6, 2) & 0xFFFFFF, 0x102030u);
    }
}

}  // namespace
