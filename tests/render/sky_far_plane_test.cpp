// The sky drawn behind the opaque scene at the far plane shows the same
// pixels as the sky drawn first under everything with depth writes off, as
// long as whatever blends comes after it. Drawn both ways on the OpenGL
// device and read back.

#include <gtest/gtest.h>

#include <vector>

#include "backend/gpu/device.h"
#include "render/sky_box_pass.h"

namespace {

constexpr std::uint32_t SIZE = 48;

struct Vertex {  // XYZ | DIFFUSE | TEX1
    float x, y, z;
    gpu::Color colour;
    float u, v;
};
constexpr std::uint32_t FVF = gpu::FVF_XYZ | gpu::FVF_DIFFUSE | gpu::FVF_TEX1;

void triangle(gpu::Device& d, Vertex a, Vertex b, Vertex c) {
    const Vertex v[3] = {a, b, c};
    d.set_fvf(FVF);
    ASSERT_TRUE(d.draw_primitive_up(gpu::PrimitiveType::TRIANGLELIST, 1, v, sizeof v[0]));
}

// A textured sky close in front of the camera over the whole view.
void sky(gpu::Device& d, gpu::Texture* texture) {
    d.set_render_state(gpu::RenderState::ZWRITEENABLE, 0);
    d.set_texture(0, texture);
    triangle(d, {-1, -1, 0.05f, 0xFFFFFFFF, 0, 1}, {-1, 3, 0.05f, 0xFFFFFFFF, 0, -1},
             {3, -1, 0.05f, 0xFFFFFFFF, 2, 1});
    d.set_texture(0, nullptr);
    d.set_render_state(gpu::RenderState::ZWRITEENABLE, 1);
}

// Opaque triangles crossing each other at slanted depths.
void opaque_scene(gpu::Device& d) {
    triangle(d, {-0.9f, -0.8f, 0.2f, 0xFF20C040, 0, 0}, {-0.2f, 0.9f, 0.9f, 0xFF20C040, 0, 0},
             {0.7f, -0.6f, 0.5f, 0xFF20C040, 0, 0});
    triangle(d, {-0.5f, 0.5f, 0.4f, 0xFFC04020, 0, 0}, {0.9f, 0.7f, 0.1f, 0xFFC04020, 0, 0},
             {0.3f, -0.9f, 0.8f, 0xFFC04020, 0, 0});
}

// A see-through triangle over parts of both and of the sky.
void blended(gpu::Device& d) {
    d.set_render_state(gpu::RenderState::ALPHABLENDENABLE, 1);
    d.set_render_state(gpu::RenderState::SRCBLEND, gpu::BLEND_SRCALPHA);
    d.set_render_state(gpu::RenderState::DESTBLEND, gpu::BLEND_INVSRCALPHA);
    d.set_texture_stage_state(0, gpu::TextureStageState::ALPHAOP, gpu::TOP_SELECTARG2);
    triangle(d, {-0.95f, 0.95f, 0.3f, 0x804080FF, 0, 0}, {0.95f, 0.2f, 0.3f, 0x804080FF, 0, 0},
             {-0.3f, -0.95f, 0.3f, 0x804080FF, 0, 0});
    d.set_render_state(gpu::RenderState::ALPHABLENDENABLE, 0);
}

TEST(SkyAtTheFarPlane, ShowsWhatTheSkyDrawnFirstShows) {
    gpu::DeviceOptions options;
    options.present.width = options.present.height = SIZE;
    gpu::Ref<gpu::Device> device = gpu::create_device(options);
    ASSERT_TRUE(device) << "no OpenGL 3.3 core device";
    gpu::Device& d = *device;
    gpu::Ref<gpu::Texture> clouds =
        d.create_texture(8, 8, 1, 0, gpu::Format::A8R8G8B8, gpu::Pool::MANAGED);
    std::vector<gpu::Color> texels(64);
    for (std::uint32_t i = 0; i < 64; ++i) texels[i] = gpu::make_argb(255, i * 4, 255 - i * 3, 200);
    clouds->update_level(0, texels.data(), texels.size() * sizeof texels[0]);
    d.set_render_state(gpu::RenderState::LIGHTING, 0);
    d.set_render_state(gpu::RenderState::CULLMODE, gpu::CULL_NONE);

    auto frame = [&](bool sky_first) {
        // Last frame's colour stays where the sky must cover it.
        d.clear(gpu::CLEAR_TARGET | gpu::CLEAR_ZBUFFER, 0xFF808080, 1.0f, 0);
        if (sky_first) sky(d, clouds.get());
        opaque_scene(d);
        if (!sky_first) draw_at_far_plane(d, [&] { sky(d, clouds.get()); });
        blended(d);
        gpu::Image image;
        EXPECT_TRUE(d.read_surface(*d.get_back_buffer(), image));
        return image;
    };
    const gpu::Image first = frame(true);
    const gpu::Image behind = frame(false);
    ASSERT_EQ(first.pixels.size(), std::size_t(SIZE) * SIZE);
    int differing = 0, grey = 0;
    for (std::size_t p = 0; p < first.pixels.size(); ++p) {
        differing += first.pixels[p] != behind.pixels[p];
        grey += (behind.pixels[p] & 0xFFFFFF) == 0x808080;
    }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(grey, 0);  // the sky covered everything the scene left
    EXPECT_EQ(d.get_viewport().max_z - d.get_viewport().min_z, 1.0f);
}

}  // namespace
