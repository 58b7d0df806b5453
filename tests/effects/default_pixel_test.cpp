#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "backend/gpu/effect.h"
#include "backend/gpu/frame_profiler.h"
#include "backend/gpu/mesh.h"
#include "kernel/interfaces.h"
#include "kernel/repository.h"
#include "render/default_renderer.h"
#include "render/effects/effect_loader.h"
#include "render/render_device.h"
#include "render/render_handles.h"
#include "scene/mesh_part.h"
#include "tests/render/render_scene_fixture.h"
#include "tests/render/render_test_util.h"

namespace {

// Runs in the source tree, where the shipped effect files are loose files.
class SourceFolder {
public:
    SourceFolder() {
        saved = std::filesystem::current_path();
        const char* root = std::getenv("ZORELS_SOURCE_DIR");
        std::filesystem::current_path(root != nullptr ? root : ".");
    }
    ~SourceFolder() { std::filesystem::current_path(saved); }

private:
    std::filesystem::path saved;
};

// An OpenGL device of a size where a bloom shows a few pixels wide.
gpu::Ref<gpu::Device> make_gl_device(const gpu::DeviceOptions& options) {
    gpu::DeviceOptions o = options;
    o.present.width = 512;
    o.present.height = 512;
    return gpu::create_device(o);
}

int brightness(gpu::Color c) {
    return int((c >> 16) & 0xFF) + int((c >> 8) & 0xFF) + int(c & 0xFF);
}

struct LitVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};
constexpr std::uint32_t LIT_FVF = gpu::FVF_XYZ | gpu::FVF_NORMAL | gpu::FVF_TEX1;

// A square facing the sun fills a 16 x 16 target; its shadow-map lookups
// land on the left half of the map for the left half of the square. The map
// holds "far" on the left and "near" on the right, so only the right half is
// in shadow.
TEST(DefaultPixels, ShadowedSpotIsDarkerThanALitOne) {
    SourceFolder folder;
    gpu::DeviceOptions options;
    options.present.width = 16;
    options.present.height = 16;
    auto device = gpu::create_device(options);
    ASSERT_TRUE(device) << "no OpenGL 3.3 core device";
    gpu::Ref<gpu::Effect> effect;
    std::string errors;
    ASSERT_TRUE(
        load_effect_file(device.get(), "Data/Shaders/default/main_lighting.fx", &effect, &errors))
        << errors;
    auto target = device->create_texture(16, 16, 1, gpu::USAGE_RENDERTARGET, gpu::Format::A8R8G8B8,
                                         gpu::Pool::DEFAULT);
    auto depth = device->create_texture(16, 16, 1, gpu::USAGE_DEPTHSTENCIL, gpu::Format::D24S8,
                                        gpu::Pool::DEFAULT);
    auto float_map = device->create_texture(16, 16, 1, gpu::USAGE_RENDERTARGET, gpu::Format::R32F,
                                            gpu::Pool::DEFAULT);
    auto float_depth = device->create_depth_stencil_surface(16, 16, gpu::Format::D24S8);
    ASSERT_TRUE(target && depth && float_map && float_depth);

    // The maps: depth 1.0 on the left half, 0.25 on the right.
    device->set_render_target(0, target->get_surface_level(0).get());
    device->set_depth_stencil_surface(depth->get_surface_level(0).get());
    device->clear(gpu::CLEAR_ZBUFFER, 0, 1.0f, 0);
    device->set_viewport(gpu::Viewport{8, 0, 8, 16, 0, 1});
    device->clear(gpu::CLEAR_ZBUFFER, 0, 0.25f, 0);
    device->set_render_target(0, float_map->get_surface_level(0).get());
    device->set_depth_stencil_surface(float_depth.get());
    device->clear(gpu::CLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0);
    device->set_viewport(gpu::Viewport{8, 0, 8, 16, 0, 1});
    device->clear(gpu::CLEAR_TARGET, 0x40404040, 1.0f, 0);
    device->set_depth_stencil_surface(nullptr);

    auto param = [&](const char* n) { return effect->get_parameter_by_name(n); };
    effect->set_matrix(param("g_wvp_mtx"), gpu::identity_matrix());
    effect->set_matrix(param("g_wv_mtx"), gpu::identity_matrix());
    // Object x, y in -1..1 to map u, v in 0..1 (rows top first), compared at depth 0.5.
    effect->set_matrix(param("g_proj_tex_mtx"),
                       gpu::Matrix{0.5f, 0, 0, 0, 0, -0.5f, 0, 0, 0, 0, 0, 0, 0.5f, 0.5f, 0.5f, 1});
    effect->set_vector(param("g_light_dir"), {0, 0, 1, 1});
    effect->set_vector(param("g_light_dir2"), {0, 0, 1, 1});
    effect->set_vector(param("g_eye_pos"), {0, 0, -5, 1});
    effect->set_vector(param("g_amb_light_color"), {0.1f, 0.1f, 0.1f, 1});
    effect->set_vector(param("g_diff_light_color"), {0.8f, 0.8f, 0.8f, 1});
    effect->set_vector(param("g_spec_light_color"), {0, 0, 0, 0});

    const LitVertex quad[4] = {{-1, 1, 0.5f, 0, 0, -1, 0, 0},
                               {1, 1, 0.5f, 0, 0, -1, 1, 0},
                               {-1, -1, 0.5f, 0, 0, -1, 0, 1},
                               {1, -1, 0.5f, 0, 0, -1, 1, 1}};
    struct Case {
        const char* technique;
        gpu::Texture* map;
    } cases[] = {{"mainlighting_hw", depth.get()}, {"mainlighting_sw", float_map.get()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.technique);
        device->set_render_target(0, target->get_surface_level(0).get());
        device->clear(gpu::CLEAR_TARGET, 0xFF000000, 1.0f, 0);
        device->set_render_state(gpu::RenderState::ZENABLE, 0);
        device->set_render_state(gpu::RenderState::CULLMODE, gpu::CULL_NONE);
        effect->set_texture(param("g_shadow_tex"), c.map);
        ASSERT_TRUE(effect->set_technique(effect->get_technique_by_name(c.technique)));
        std::uint32_t passes = 0;
        ASSERT_TRUE(effect->begin(&passes, 0));
        for (std::uint32_t p = 0; p < passes; ++p) {
            effect->begin_pass(p);
            device->set_fvf(LIT_FVF);
            device->draw_primitive_up(gpu::PrimitiveType::TRIANGLESTRIP, 2, quad, sizeof quad[0]);
            effect->end_pass();
        }
        effect->end();
        gpu::Image img;
        ASSERT_TRUE(device->read_surface(*target->get_surface_level(0), img));
        const int lit = brightness(img.at(3, 8));
        const int shadowed = brightness(img.at(12, 8));
        EXPECT_GT(lit, shadowed + 200) << lit << " vs " << shadowed;
        EXPECT_GT(shadowed, 0);  // the ambient light still shows
    }
}

// A small white square in the off-screen scene: with bloom the pixels just
// beside it light up on the back buffer; with the plain composite they stay dark.
TEST(DefaultPixels, BloomBrightensAroundABrightObject) {
    SourceFolder folder;
    Repository repository;
    repository.add_default_variables(nullptr);
    Repository* previous = g_repository;
    g_repository = &repository;
    RenderDevice::set_device_maker(&make_gl_device);
    {
        RenderDevice render_device;
        ASSERT_EQ(render_device.create(nullptr), RESULT_OK);
        RenderContext context;
        context.device = &render_device;
        int beside[2] = {};
        for (bool bloom_on : {true, false}) {
            DefaultRenderer renderer;
            ASSERT_EQ(renderer.init(&context), RESULT_OK);
            ASSERT_TRUE(renderer.get_features().scene_to_target);
            renderer.get_features().bloom_on = bloom_on;
            gpu::Device& d = *render_device.get_device();
            const std::uint32_t w = render_device.get_back_buffer_width();
            const std::uint32_t h = render_device.get_back_buffer_height();
            renderer.begin_scene_target();
            d.clear(gpu::CLEAR_TARGET, 0xFF000000, 1.0f, 0);
            d.set_viewport(gpu::Viewport{w / 2 - 20, h / 2 - 20, 40, 40, 0, 1});
            d.clear(gpu::CLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0);
            d.set_viewport(gpu::Viewport{0, 0, w, h, 0, 1});
            renderer.render_bloom();
            renderer.compose_to_back_buffer();
            gpu::Image img;
            ASSERT_TRUE(d.read_surface(*d.get_back_buffer(), img));
            EXPECT_GT(brightness(img.at(w / 2, h / 2)), 700);
            // The few pixels right of the square's edge.
            for (std::uint32_t x = w / 2 + 21; x < w / 2 + 33; ++x)
                beside[bloom_on ? 0 : 1] += brightness(img.at(x, h / 2));
            EXPECT_LT(brightness(img.at(4, 4)), 10);
        }
        EXPECT_EQ(beside[1], 0);
        EXPECT_GT(beside[0], 100);
    }
    RenderDevice::set_device_maker(nullptr);
    g_repository = previous;
}

// Frames of the default path on a small GL device over a floor seen from
// above and whatever cubes a test places, each drawn by a fresh renderer (so
// the clouds stand where they start).
class GlScenePixels : public ::testing::Test {
protected:
    void SetUp() override {
        RenderDevice::set_device_maker(&make_small_gl_device);
        ASSERT_EQ(render_device.create(nullptr), RESULT_OK);
        gpu::Device& d = *render_device.get_device();
        white.texture = d.create_texture(1, 1, 1, 0, gpu::Format::A8R8G8B8, gpu::Pool::MANAGED);
        ASSERT_TRUE(white.texture);
        gpu::LockedRect texel = white.texture->lock_rect(0);
        *static_cast<gpu::Color*>(texel.bits) = 0xFFFFFFFF;
        white.texture->unlock_rect(0);
        std::vector<gpu::MeshMaterial> materials;
        const std::string x = render_test::cube_model_x();
        for (RenderModelHandle* model : {&cube, &glass}) {
            model->mesh = gpu::load_mesh_x(x.data(), x.size(), materials);
            ASSERT_TRUE(model->mesh);
            model->material_count = 3;
            model->diffuse = new TextureHandle* [3] { &white, &white, &white };
            bound_mesh(*model->mesh, &model->bounds_centre, &model->bounds_radius);
        }
        cube.material_type_ids = new std::uint32_t[3]{7, 7, 7};
        // Its first two subsets (the faces square to z and to y) drawn
        // see-through, as the air ball's are; the third not at all.
        glass.material_type_ids = new std::uint32_t[3]{22, 0, 0};
        context.device = &render_device;
        sky.cube = cube.mesh;
        for (auto& face : sky.faces) face = white.texture;
    }
    void TearDown() override {
        context.device = nullptr;
        context.sky_box = nullptr;
        RenderDevice::set_device_maker(nullptr);
    }

    static gpu::Ref<gpu::Device> make_small_gl_device(const gpu::DeviceOptions& options) {
        gpu::DeviceOptions o = options;
        o.present.width = 64;
        o.present.height = 64;
        return gpu::create_device(o);
    }

    // The picture of a frame over the floor and `parts` in that order, and how
    // many draws cast into the shadow map.
    gpu::Image frame(const std::vector<render_test::ModelActor*>& parts, std::uint64_t* casts) {
        render_test::SceneScope scene(scope.repository);
        scene.camera.set_position(0.0f, 3.0f, -0.5f, true, 0);
        scene.camera.look_at(0.0f, 0.0f, 0.0f, 0);
        // A cube 8 wide whose top is the floor at y = 0.
        render_test::ModelActor floor(&cube, Vector3(0.0f, -4.0f, 0.0f), {1, 1, 1, 1}, 8.0f);
        floor.actor.parts->part_scales[0] = 8.0f;
        for (render_test::ModelActor* part : parts) scene.add(*part);
        scene.add(floor);

        DefaultRenderer renderer;
        EXPECT_EQ(renderer.init(&context), RESULT_OK);
        gpu::Device& d = *render_device.get_device();
        gpu::FrameProfiler profiler;
        d.set_profiler(&profiler);
        d.begin_scene();
        renderer.render(0.05f);
        d.set_profiler(nullptr);
        gpu::Image picture;
        EXPECT_TRUE(d.read_surface(*d.get_back_buffer(), picture));
        d.end_scene();
        if (casts != nullptr) {
            *casts = 0;
            for (const gpu::SpanFigures& span : profiler.spans())
                if (span.name == "shadow map") *casts = span.draws;
        }
        return picture;
    }

    SourceFolder folder;
    render_test::RepositoryScope scope;
    RenderDevice render_device;
    RenderContext context;
    RenderTextureHandle white;
    RenderModelHandle cube, glass;
    RenderSkyBoxHandle sky;
};

// Two cubes the camera does not see: one between the floor and the sun,
// whose shadow falls into the view, and one whose shadow falls away from it.
// The first still casts and darkens the floor; the second is left out of the
// shadow map, and the frame is the same to the pixel as the one without it.
TEST_F(GlScenePixels, OnlyCastersWhoseShadowCanBeSeenAreDrawn) {
    // Four units back from the floor's middle against the sunlight, and off
    // to the side where the light carries its shadow away.
    render_test::ModelActor toward(&cube, Vector3(-2.12f, 1.52f, -3.03f), {1, 1, 1, 1});
    render_test::ModelActor away(&cube, Vector3(1.5f, 2.0f, 2.5f), {1, 1, 1, 1});
    std::uint64_t floor_alone = 0, with_toward = 0, with_both = 0;
    const gpu::Image bare = frame({}, &floor_alone);
    const gpu::Image shaded = frame({&toward}, &with_toward);
    const gpu::Image both = frame({&toward, &away}, &with_both);
    ASSERT_EQ(bare.width, 64u);
    EXPECT_GT(with_toward, floor_alone);
    EXPECT_EQ(with_both, with_toward);
    EXPECT_NE(shaded.pixels, bare.pixels);
    EXPECT_EQ(both.pixels, shaded.pixels);
}

// A see-through cube first in the scene, then opaque cubes beside it, in
// front of it and behind it: drawing the ones it cannot show before it, and
// the sky after them, leaves the picture of the scene's own order, which a
// part without textures of its own (drawing nothing) forces on the pass.
TEST_F(GlScenePixels, OpaquePartsDrawnBeforeASeeThroughOneLeaveThePictureAsItWas) {
    context.sky_box = &sky;
    auto inert = std::make_unique<RenderModelHandle>();
    inert->mesh = gpu::Mesh::create(1, 3, gpu::model_vertex_layout());  // one point
    ASSERT_TRUE(inert->mesh);
    inert->mesh->lock_index_buffer()[1] = 1;
    inert->mesh->lock_index_buffer()[2] = 2;
    inert->mesh->unlock_index_buffer();
    inert->material_count = 1;
    inert->material_type_ids = new std::uint32_t[1]{0};
    inert->diffuse = new TextureHandle* [1] { nullptr };
    render_test::ModelActor in_own_order(inert.get(), Vector3(0.0f, 0.5f, 0.0f), {1, 1, 1, 1});

    render_test::ModelActor see_through(&glass, Vector3(0.0f, 0.5f, 0.0f), {1, 1, 1, 0.5f});
    render_test::ModelActor beside(&cube, Vector3(1.8f, 0.4f, 0.2f), {1, 0.5f, 0.5f, 1});
    render_test::ModelActor in_front(&cube, Vector3(-0.3f, 2.3f, 0.0f), {0.5f, 1, 0.5f, 1});
    render_test::ModelActor behind(&cube, Vector3(0.2f, 0.3f, 0.5f), {0.5f, 0.5f, 1, 1});
    for (render_test::ModelActor* a : {&beside, &in_front, &behind})
        a->actor.parts->part_scales[0] = 0.5f;
    const gpu::Image reordered = frame({&see_through, &beside, &in_front, &behind}, nullptr);
    const gpu::Image own_order =
        frame({&in_own_order, &see_through, &beside, &in_front, &behind}, nullptr);
    ASSERT_EQ(reordered.width, 64u);
    EXPECT_EQ(reordered.pixels, own_order.pixels);
}

}  // namespace
