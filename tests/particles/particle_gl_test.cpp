// Sprites through the OpenGL device: drawn at the size the point-scale rule
// gives them, and left out when they cannot reach the view.

#include <gtest/gtest.h>

#include <memory>

#include "backend/gpu/device.h"
#include "backend/gpu/frame_profiler.h"
#include "backend/gpu/recording_device.h"
#include "render/particles/particle_effect_manager.h"
#include "render/particles/sprite_reach.h"
#include "scene/matrix4.h"
#include "tests/particles/particle_test_util.h"

using particle_test::point_desc;
using particle_test::RandomScope;
using particle_test::ScriptedRandom;

namespace {

// A 64 x 64 OpenGL view, a particle manager drawing on it, and one white
// additive sprite effect "sprite" of the given size, spread off.
class SpriteView : public ::testing::Test {
protected:
    void SetUp() override {
        gpu::DeviceOptions options;
        options.present.width = 64;
        options.present.height = 64;
        device = gpu::create_device(options);
        ASSERT_TRUE(device) << "no OpenGL 3.3 core device";
        manager.set_resources(&resources);
        ASSERT_TRUE(manager.set_device(device.get()));
    }

    void register_sprite(float size) {
        EmitterDesc d = point_desc(-1, 1, 10.0f);
        d.remove_op = 16;
        d.start_size = d.end_size = size;
        d.birth_colour = d.death_colour = 0xFFFFFFFF;
        d.colour_arg1 = gpu::TA_DIFFUSE;
        d.colour_op = gpu::TOP_SELECTARG1;
        d.alpha_arg1 = gpu::TA_DIFFUSE;
        d.alpha_op = gpu::TOP_SELECTARG1;
        d.src_blend = gpu::BLEND_ONE;
        d.dest_blend = gpu::BLEND_ONE;
        auto sprite = std::make_unique<ParticleEffect>("sprite");
        sprite->add_emitter(d);
        manager.register_template(std::move(sprite));
    }

    int place(float x) {
        const int id = manager.create_effect("sprite", false);
        EffectParams* params = manager.get_effect_params(id, false);
        matrix4_translation(&params->transform, x, 0.0f, 0.0f);
        manager.apply_effect_params(id, false, params);
        return id;
    }

    // The view as the square -1..1 around the eye, cleared to black.
    void begin_frame() {
        manager.update(0.0f);
        gpu::Matrix projection = gpu::identity_matrix();
        projection[10] = 0.0f;  // keep it inside the depth range
        projection[14] = 0.5f;
        device->set_transform(gpu::TransformType::PROJECTION, projection);
        device->set_render_state(gpu::RenderState::CULLMODE, gpu::CULL_NONE);
        device->clear(gpu::CLEAR_TARGET | gpu::CLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    }

    gpu::Image read_back() {
        gpu::Image image;
        EXPECT_TRUE(device->read_surface(*device->get_back_buffer(), image));
        return image;
    }

    // The device outlives the manager that draws on it.
    gpu::Ref<gpu::Device> device;
    ScriptedRandom spread_free{[](int) { return 5000; }};
    RandomScope scope{&spread_free};
    particle_test::StubResources resources;
    ParticleEffectManager manager;
};

TEST_F(SpriteView, SpriteIsDrawnAtItsScaledSize) {
    // One white sprite of size 0.125, added onto black, untextured.
    register_sprite(0.125f);
    place(0.0f);
    begin_frame();
    // The sprite sits at the eye (distance 0): size = 64 x 0.125 / sqrt(A = 1).
    manager.render();

    const gpu::Image frame = read_back();
    int lit = 0;
    for (gpu::Color c : frame.pixels) lit += (c & 0x00FFFFFF) == 0x00FFFFFF;
    EXPECT_EQ(lit, 64);
    EXPECT_EQ(frame.at(32, 32) & 0x00FFFFFF, 0x00FFFFFFu);
    EXPECT_EQ(frame.at(2, 2) & 0x00FFFFFF, 0u);
}

// The largest sprite (the device's 64-pixel limit on a 64-pixel-high view)
// spans 2 / 2.414 of the view at depth 1, taken at the points' distance from
// the eye; points whose squares could reach in count, those beyond them do
// not. The eye is at the origin looking along +z.
TEST(SpriteReach, PointsShowWhereTheirLargestSpritesCouldReachTheView) {
    gpu::DeviceOptions options;
    options.present.width = 64;
    options.present.height = 64;
    gpu::RecordingDevice device(options);
    Matrix4 projection;
    matrix4_perspective_fov_lh(&projection, 3.14159265f / 4.0f, 1.0f, 0.1f, 100.0f);
    gpu::Matrix p;
    std::copy(std::begin(projection.m), std::end(projection.m), p.begin());
    device.set_transform(gpu::TransformType::PROJECTION, p);
    device.set_transform(gpu::TransformType::VIEW, gpu::identity_matrix());
    const SpriteReach reach(device);
    struct Case {
        Vector3 centre;
        float radius;
        bool shows;
    } cases[] = {
        {{0, 0, 10}, 0.0f, true},       // in the middle
        {{5.0f, 0, 10}, 0.0f, true},    // a unit past the edge (4.14): its sprite reaches in
        {{12.0f, 0, 10}, 0.0f, false},  // past what any sprite spans there
        {{12.0f, 0, 10}, 3.0f, true},   // but a wide group of points may reach in
        {{0, 0, -10}, 1.0f, false},     // behind the eye
        {{0, 40, 10}, 0.0f, false},     // far above
    };
    for (const Case& c : cases)
        EXPECT_EQ(reach.may_show(c.centre, c.radius), c.shows)
            << c.centre.x << " " << c.centre.y << " " << c.centre.z << " r " << c.radius;
}

// Two systems of one large sprite each, beside the view: the one whose
// square reaches the edge is drawn, the one further out is not, and the frame
// is the one the first alone gives.
TEST_F(SpriteView, SpritesThatCannotReachTheScreenAreNotDrawn) {
    register_sprite(0.5f);  // 32 pixels at the eye's distance
    // The view is the square -1..1; the first point lies just right of it,
    // the second well beyond any sprite's reach.
    auto frame = [&](std::uint64_t* draws) {
        begin_frame();
        gpu::FrameProfiler profiler;
        device->set_profiler(&profiler);
        {
            const gpu::EventScope span(*device, "particles");
            manager.render();
        }
        device->set_profiler(nullptr);
        *draws = 0;
        for (const gpu::SpanFigures& span : profiler.spans())
            if (span.name == "particles") *draws = span.draws;
        return read_back();
    };
    place(1.1f);
    std::uint64_t near_draws = 0, both_draws = 0;
    const gpu::Image near_only = frame(&near_draws);
    place(4.0f);
    const gpu::Image both = frame(&both_draws);
    EXPECT_EQ(near_draws, 1u);
    EXPECT_EQ(both_draws, 1u);
    EXPECT_EQ(both.pixels, near_only.pixels);
}

}  // namespace
