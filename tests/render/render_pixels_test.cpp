// Frames of the fixed-function path drawn by Mesa off screen and read back.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "backend/gpu/image_io.h"
#include "backend/gpu/texture_loader.h"
#include "kernel/results.h"
#include "kernel/text_panel.h"
#include "render/render_device.h"
#include "render/render_handles.h"
#include "render/render_interface.h"
#include "render/render_resource_factory.h"
#include "render_scene_fixture.h"
#include "render_test_util.h"
#include "scene/engine_record.h"
#include "tests/fixtures/shader_copy.h"

namespace {

using render_test::ModelActor;
using render_test::RepositoryScope;
using render_test::SceneScope;
using render_test::ScratchFolder;

// The size for the next device: make_small_gl_device takes only the renderer's options, so start()
// stores the wanted size here before init() runs.
std::uint32_t g_width = 64, g_height = 64;

// Keeps every option the renderer asked for and replaces only the presentation size, so the back
// buffer read by frame() has the test's dimensions.
gpu::Ref<gpu::Device> make_small_gl_device(const gpu::DeviceOptions& options) {
    gpu::DeviceOptions sized = options;
    sized.present.width = g_width;
    sized.present.height = g_height;
    return gpu::create_device(sized);
}

// One 8-bit channel of a packed colour: shift 16 is red, 8 green and 0 blue, as the red checks and
// the 0xFFFF0000 red image below show. For example, channel(0xFF64C8FF, 8) gives 0xC8, which is
// 200.
int channel(gpu::Color c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }

class RenderPixelsTest : public ::testing::Test {
protected:
    // The order matters: the size and device maker must be in place, and settings.cfg written into
    // the scratch folder, before init() runs, and g_render points at the new renderer first. If
    // init() fails, the ASSERT returns early and factory stays null.
    void start(std::uint32_t width, std::uint32_t height,
               std::int32_t render_path = RENDER_PATH_FALLBACK) {
        g_width = width;
        g_height = height;
        RenderDevice::set_device_maker(&make_small_gl_device);
        render_test::write_settings(render_path);
        render = std::make_unique<RenderInterface>();
        g_render = render.get();
        ASSERT_EQ(render->init(nullptr), RESULT_OK);
        factory = static_cast<RenderResourceFactory*>(render->get_resource_factory());
    }
    // g_render is cleared only while it still names this renderer. The renderer is destroyed
    // before the device maker is unset, and before the scratch folder and repository members go.
    ~RenderPixelsTest() override {
        if (g_render == render.get()) g_render = nullptr;
        render.reset();
        RenderDevice::set_device_maker(nullptr);
    }

    // Copies the device's back buffer into an image. A failed read is reported with EXPECT, so the
    // test goes on with whatever image came back.
    gpu::Image frame() {
        gpu::Device* device = render->get_context()->device->get_device();
        gpu::Image image;
        gpu::Ref<gpu::Surface> back = device->get_back_buffer();
        EXPECT_TRUE(device->read_surface(*back, image));
        return image;
    }

    // Writes the cube under its _tbn name while asking for cube.x, since the factory loads the
    // tangent-space file of a model name. Returns null when loading fails, which callers assert
    // against.
    ModelHandle* load_cube() {
        render_test::write_file("data/models/cube_tbn.x", render_test::cube_model_x());
        ModelRecord record;
        record.name = "data/models/cube.x";
        EXPECT_EQ(factory->load_model(&record), RESULT_OK);
        return record.handle;
    }

    ScratchFolder folder;
    RepositoryScope scope;
    std::unique_ptr<RenderInterface> render;
    RenderResourceFactory* factory = nullptr;
};

TEST_F(RenderPixelsTest, NearerLitModelCoversTheFartherOneOverTheClearColour) {
    start(64, 64);
    ModelHandle* cube = load_cube();
    ASSERT_NE(cube, nullptr);
    SceneScope scene(scope.repository);
    // The far cube is listed first, so only the depth test keeps it behind.
    ModelActor far_cube(cube, Vector3(0, 0, 6), ColourRGBA{0, 1, 0, 1});
    ModelActor near_cube(cube, Vector3(0, 0, 3), ColourRGBA{1, 0, 0, 1});
    scene.add(far_cube);
    scene.add(near_cube);
    render->render(0.05f);
    gpu::Image image = frame();
    ASSERT_EQ(image.width, 64u);
    // On a 64 by 64 target, pixel (32, 32) is the centre, where both cubes lie. Red above 100 with
    // green below 40 means the near red cube won and none of the far green one shows through.
    const gpu::Color centre = image.at(32, 32);
    EXPECT_GT(channel(centre, 16), 100) << std::hex << centre;  // lit red
    EXPECT_LT(channel(centre, 8), 40) << std::hex << centre;
    // Pixel (1, 1) lies outside both cubes, so it keeps the clear colour 0x64C8FF; the mask drops
    // alpha.
    EXPECT_EQ(image.at(1, 1) & 0xFFFFFF, 0x64C8FFu) << std::hex << image.at(1, 1);

    // A hidden actor is not drawn, and the far one shows through.
    near_cube.actor.set_visible(false);
    // The same scene rendered again with only the far cube drawn, so its green tint now fills the
    // centre.
    render->render(0.05f);
    image = frame();
    EXPECT_GT(channel(image.at(32, 32), 8), 100) << std::hex << image.at(32, 32);
}

// A shader path whose lighting effect lacks a technique would leave the view
// without its scene; the fixed-function path draws it instead.
TEST_F(RenderPixelsTest, AnEffectWithoutItsTechniqueStillShowsTheScene) {
    // The shader copy must be in the scratch folder before start(), which asks for the default
    // path. The next expectation shows the renderer falls back to the fixed-function path instead.
    ASSERT_TRUE(
        fixtures::copy_shaders_without(folder.path, "default/main_lighting.fx", "mainlighting_hw"));
    start(64, 64, RENDER_PATH_DEFAULT);
    EXPECT_EQ(render->get_render_path(), RENDER_PATH_FALLBACK);
    ModelHandle* cube = load_cube();
    ASSERT_NE(cube, nullptr);
    SceneScope scene(scope.repository);
    ModelActor near_cube(cube, Vector3(0, 0, 3), ColourRGBA{1, 0, 0, 1});
    scene.add(near_cube);
    render->render(0.05f);
    const gpu::Color centre = frame().at(32, 32);
    EXPECT_GT(channel(centre, 16), 100) << std::hex << centre;  // lit red, not black
}

TEST_F(RenderPixelsTest, PanelImagesArePlacedIn1600By1200Space) {
    start(1024, 768);
    gpu::Image red;
    red.width = red.height = 16;
    red.pixels.assign(256, 0xFFFF0000);
    RenderTextureHandle handle;
    handle.texture =
        gpu::create_texture_from_image(*render->get_context()->device->get_device(), red);
    ASSERT_TRUE(handle.texture);
    TextPanel panel;
    panel.visible = false;  // images are drawn whatever the panel says
    panel.kind = TEXT_PANEL_SPRITE;
    auto* element = new TextElement;
    element->kind = TEXT_ELEMENT_IMAGE;
    element->image = &handle;
    // In 1600 by 1200 panel space, (800, 600) maps on the 1024 by 768 target to (800 × 1024 /
    // 1600, 600 × 768 / 1200) = (512, 384). The 16-pixel image, scaled by the same 0.64, spans
    // about 10 pixels, so (515, 387) is red while (510, 383) above-left and (525, 392) to the
    // right keep the clear colour.
    element->x = 800;
    element->y = 600;
    panel.elements.push_back(element);
    auto* missing = new TextElement;  // an image that did not load is skipped
    missing->kind = TEXT_ELEMENT_IMAGE;
    panel.elements.push_back(missing);
    // The panel is passed by address and lives on the stack, so it must stay alive through the
    // render below.
    render->add_text_panel(&panel);
    render->render(0.05f);
    gpu::Image image = frame();
    EXPECT_EQ(image.at(515, 387) & 0xFFFFFF, 0xFF0000u) << std::hex << image.at(515, 387);
    EXPECT_EQ(image.at(510, 383) & 0xFFFFFF, 0x64C8FFu) << std::hex << image.at(510, 383);
    EXPECT_EQ(image.at(525, 392) & 0xFFFFFF, 0x64C8FFu) << std::hex << image.at(525, 392);
}

// A visible sprite panel's images show as two blended draws of them: drawn
// once with the alpha of two, they match two draws to within the rounding
// of the 8-bit target.
TEST_F(RenderPixelsTest, SpritePanelImagesShowAsTwoBlendedDraws) {
    start(160, 120);  // a tenth of the panels' image space
    gpu::Image veil;  // alpha and colour vary across the image
    veil.width = veil.height = 256;
    for (std::uint32_t y = 0; y < 256; ++y)
        for (std::uint32_t x = 0; x < 256; ++x)
            veil.pixels.push_back(gpu::make_argb(x, 255 - y, (x * 7) & 0xFF, 40));
    RenderTextureHandle handle;
    handle.texture =
        gpu::create_texture_from_image(*render->get_context()->device->get_device(), veil);
    ASSERT_TRUE(handle.texture);
    // Builds a sprite panel with one image element over the shared texture, tinted by alpha 200
    // and green 128. The element points at handle, which outlives both panels here.
    auto panel_of = [&](bool visible) {
        auto panel = std::make_unique<TextPanel>();
        panel->kind = TEXT_PANEL_SPRITE;
        panel->visible = visible;
        auto* element = new TextElement;
        element->kind = TEXT_ELEMENT_IMAGE;
        element->image = &handle;
        element->alpha = 200;
        element->green = 128;
        panel->elements.push_back(element);
        return panel;
    };
    // A hidden panel's images are drawn once: listed twice, twice.
    auto hidden = panel_of(false);
    auto shown = panel_of(true);
    render->add_text_panel(hidden.get());
    render->add_text_panel(hidden.get());
    render->add_text_panel(shown.get());
    // Element visibility is changed after the panels are added. The renderer keeps the panel
    // pointers, so each change shows in the next render.
    shown->elements.front()->visible = false;
    // First frame: the shown panel's element is off, so only the hidden panel's image appears,
    // once per listing.
    render->render(0.05f);
    const gpu::Image twice = frame();
    // Second frame: the hidden panel's element is off and the shown panel draws its image, which
    // should come out as two blends.
    hidden->elements.front()->visible = false;
    shown->elements.front()->visible = true;
    render->render(0.05f);
    const gpu::Image once = frame();

    ASSERT_EQ(once.pixels.size(), twice.pixels.size());
    // most is the largest red, green or blue difference between the two frames over all pixels;
    // covered counts pixels of the first frame that left the clear colour.
    int most = 0, covered = 0;
    for (std::size_t p = 0; p < once.pixels.size(); ++p) {
        for (int shift : {0, 8, 16})
            most = std::max(
                most, std::abs(channel(once.pixels[p], shift) - channel(twice.pixels[p], shift)));
        covered += (twice.pixels[p] & 0xFFFFFF) != 0x64C8FFu;
    }
    // Of the 19200 pixels (160 × 120), more than 400 must be covered, so the comparison is not
    // between two clear frames.
    EXPECT_GT(covered, 400);
    // Two blends round to 8 bits twice, one blend once.
    EXPECT_LE(most, 2);
}

TEST_F(RenderPixelsTest, ScreenshotFileDecodesToTheFrame) {
    start(64, 48);
    // Nothing is added to the scene, so the frame holds only the clear colour. The screenshot is
    // written to the scratch folder and decoded back, and its size and the corner pixel (0, 47) on
    // its last row must match.
    render->render(0.05f);
    ASSERT_TRUE(render->get_context()->device->save_screenshot("shot.bmp"));
    std::string bytes;
    ASSERT_TRUE(gpu::read_file_bytes("shot.bmp", bytes));
    gpu::Image image;
    ASSERT_TRUE(gpu::decode_image(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
                                  image, nullptr));
    EXPECT_EQ(image.width, 64u);
    EXPECT_EQ(image.height, 48u);
    EXPECT_EQ(image.at(0, 47) & 0xFFFFFF, 0x64C8FFu);
}

}  // namespace
