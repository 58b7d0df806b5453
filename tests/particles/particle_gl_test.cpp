// One sprite through the OpenGL device: drawn at the size the point-scale
// rule gives it.

#include <gtest/gtest.h>

#include <memory>

#include "backend/gpu/device.h"
#include "render/particles/particle_effect_manager.h"
#include "tests/particles/particle_test_util.h"

using particle_test::point_desc;
using particle_test::RandomScope;
using particle_test::ScriptedRandom;

namespace {

TEST(ParticleGl, SpriteIsDrawnAtItsScaledSize) {
    gpu::DeviceOptions options;
    options.present.width = 64;
    options.present.height = 64;
    gpu::Ref<gpu::Device> device = gpu::create_device(options);
    ASSERT_TRUE(device) << "no OpenGL 3.3 core device";

    ScriptedRandom spread_free([](int) { return 5000; });
    RandomScope scope(&spread_free);
    particle_test::StubResources resources;
    ParticleEffectManager manager;
    manager.set_resources(&resources);
    ASSERT_TRUE(manager.set_device(device.get()));

    // One white sprite of size 0.125, added onto black, untextured.
    EmitterDesc d = point_desc(-1, 1, 10.0f);
    d.remove_op = 16;
    d.start_size = d.end_size = 0.125f;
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
    const int id = manager.create_effect("sprite", false);
    EffectParams* params = manager.get_effect_params(id, false);
    matrix4_identity(&params->transform);
    manager.apply_effect_params(id, false, params);
    manager.update(0.0f);

    // The sprite sits at the eye (distance 0): size = 64 x 0.125 / sqrt(A = 1).
    gpu::Matrix projection = gpu::identity_matrix();
    projection[10] = 0.0f;  // keep it inside the depth range
    projection[14] = 0.5f;
    device->set_transform(gpu::TransformType::PROJECTION, projection);
    device->set_render_state(gpu::RenderState::CULLMODE, gpu::CULL_NONE);
    device->clear(gpu::CLEAR_TARGET | gpu::CLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    manager.render();

    gpu::Image frame;
    auto back_buffer = device->get_back_buffer();
    ASSERT_TRUE(device->read_surface(*back_buffer, frame));
    int lit = 0;
    for (gpu::Color c : frame.pixels) lit += (c & 0x00FFFFFF) == 0x00FFFFFF;
    EXPECT_EQ(lit, 64);
    EXPECT_EQ(frame.at(32, 32) & 0x00FFFFFF, 0x00FFFFFFu);
    EXPECT_EQ(frame.at(2, 2) & 0x00FFFFFF, 0u);
}

}  // namespace
