// Effects made from templates, driven through their parameter blocks, and
// the pass that draws them, on the recording device.

#include "render/particles/particle_effect_manager.h"

#include <gtest/gtest.h>

#include <memory>

#include "backend/gpu/recording_device.h"
#include "scene/camera.h"
#include "tests/particles/particle_test_util.h"

using particle_test::point_desc;
using particle_test::RandomScope;
using particle_test::ScriptedRandom;

namespace {

// Every test starts with a manager bound to the stub resources and the recording device, and with
// a template "sparks" of two point emitters whose first arguments come back as system rates 16 and
// 8, and whose third is a life of 1 s.
class ParticleEffectManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        manager.set_resources(&resources);
        // ASSERT_TRUE here ends the test before any template is registered if the device is
        // refused.
        ASSERT_TRUE(manager.set_device(device.get()));
        auto sparks = std::make_unique<ParticleEffect>("sparks");
        sparks->add_emitter(point_desc(16, 100, 1.0f));
        sparks->add_emitter(point_desc(8, 100, 1.0f));
        manager.register_template(std::move(sparks));
    }

    // Creates an effect and applies its block once with an identity transform.
    int make_applied(const std::string& name, const Vector3& position = {}) {
        // Until a block has been applied, the effect's systems keep a distance factor of 0 and
        // draw every sprite at size 0, so tests that look at drawn sizes go through this helper.
        const int id = manager.create_effect(name, false);
        EffectParams* params = manager.get_effect_params(id, false);
        matrix4_identity(&params->transform);
        params->position = position;
        manager.apply_effect_params(id, false, params);
        return id;
    }
    ParticleSystem& system(int id, std::size_t i) {
        // The id must name a live non-persistent effect and i must be below its system count;
        // nothing here checks either.
        return *manager.find_effect(id, false)->systems[i];
    }

    // Each draw returns 5000, which the operations tests show adds no spread to any field, so
    // births are the same on every run.
    ScriptedRandom spread_free{[](int) { return 5000; }};
    // Declared after the generator, so it is built once the generator exists and is destroyed
    // before it.
    RandomScope scope{&spread_free};
    particle_test::StubResources resources;
    gpu::Ref<gpu::RecordingDevice> device =
        gpu::Ref<gpu::RecordingDevice>::adopt(new gpu::RecordingDevice());
    // Declared after the device, so the manager is destroyed first and never holds a device
    // already released.
    ParticleEffectManager manager;
};

TEST_F(ParticleEffectManagerTest, IdsCountPerCollection) {
    // Non-persistent and persistent effects number their ids apart: both first calls give 0, and
    // the third call gives 1.
    EXPECT_EQ(manager.create_effect("sparks", false), 0);
    EXPECT_EQ(manager.create_effect("sparks", true), 0);
    EXPECT_EQ(manager.create_effect("sparks", false), 1);
    EXPECT_NE(manager.get_effect_params(0, false), manager.get_effect_params(0, true));
    // Ids past the end and negative ids give no block instead of failing.
    EXPECT_EQ(manager.get_effect_params(2, false), nullptr);
    EXPECT_EQ(manager.get_effect_params(-1, true), nullptr);
    // A template is cloned, not shared, and its systems are set up.
    ParticleEffect* effect = manager.find_effect(1, false);
    // The clone has one system per emitter, each pointing at the clone's own description and
    // taking its rate from it (8 for the second emitter).
    ASSERT_EQ(effect->emitter_count, 2u);
    EXPECT_EQ(effect->systems[0]->desc, effect->descriptions[0].get());
    EXPECT_EQ(effect->systems[1]->rate, 8);
    EXPECT_NE(effect->descriptions[0].get(),
              manager.find_template("sparks")->descriptions[0].get());
}

TEST_F(ParticleEffectManagerTest, UnknownNameGivesAnEmptyEffectWithARealBlock) {
    const int id = manager.create_effect("no such effect", false);
    // An unknown name still takes a slot: the next "sparks" gets id 1, not 0.
    EXPECT_EQ(id, 0);
    EffectParams* params = manager.get_effect_params(id, false);
    ASSERT_NE(params, nullptr);
    EXPECT_EQ(params->speed_scale, 1.0f);
    params->position = {1.0f, 2.0f, 3.0f};
    params->command = EFFECT_COMMAND_START;
    manager.apply_effect_params(id, false, params);
    // Applying a block runs its command and resets it to NONE, even on an effect with no systems.
    EXPECT_EQ(params->command, EFFECT_COMMAND_NONE);
    EXPECT_EQ(manager.find_effect(id, false)->name, "no such effect");
    EXPECT_EQ(manager.find_effect(id, false)->emitter_count, 0u);
    EXPECT_EQ(manager.create_effect("sparks", false), 1);
    manager.update(0.125f);
    // An effect with no emitters must pass through update and render without a draw.
    manager.render();
}

TEST_F(ParticleEffectManagerTest, ApplyCopiesTheBlockAndRunsACommandOnce) {
    const int id = manager.create_effect("sparks", false);
    EffectParams* params = manager.get_effect_params(id, false);
    params->origin = {0.0f, 1.0f, 0.0f};
    params->position = {5.0f, 0.0f, 0.0f};
    params->acceleration = {0.0f, -9.8f, 0.0f};
    params->local_acceleration = {1.0f, 0.0f, 0.0f};
    params->speed_scale = 2.0f;
    params->emit_radius = 0.5f;
    matrix4_translation(&params->transform, 1.0f, 2.0f, 3.0f);
    params->command = EFFECT_COMMAND_STOP;
    // STOP runs on every system, so both rates read 0 below while the rest of the block is still
    // copied into them.
    manager.apply_effect_params(id, false, params);
    EXPECT_EQ(params->command, EFFECT_COMMAND_NONE);
    const ParticleEffect& effect = *manager.find_effect(id, false);
    for (std::size_t i = 0; i < 2; ++i) {
        const ParticleSystem& s = *effect.systems[i];
        EXPECT_EQ(s.rate, 0) << i;
        EXPECT_EQ(s.origin.y, 1.0f);
        EXPECT_EQ(s.position.x, 5.0f);
        // The block's acceleration lands in extra_acceleration, its local acceleration in
        // rotated_acceleration and its emit radius in radius.
        EXPECT_EQ(s.extra_acceleration.y, -9.8f);
        EXPECT_EQ(s.rotated_acceleration.x, 1.0f);
        EXPECT_EQ(s.speed_scale, 2.0f);
        EXPECT_EQ(s.radius, 0.5f);
        // The translation (1, 2, 3) puts y at index 13 of the matrix, so 2 here shows the whole
        // transform was copied.
        EXPECT_EQ(s.transform.m[13], 2.0f);
        // No camera is set, so the factor is 1 once the block is applied.
        EXPECT_EQ(s.distance_factor, 1.0f);
        EXPECT_EQ(effect.descriptions[i]->origin.y, 1.0f);
    }
    EXPECT_EQ(effect.position.x, 5.0f);

    params->command = EFFECT_COMMAND_START;
    manager.apply_effect_params(id, false, params);
    // START restores the template rate of 16.
    EXPECT_EQ(system(id, 0).rate, 16);
    system(id, 0).set_emission(0);
    // The command was reset to NONE by the previous apply, so this apply copies fields only and
    // leaves the rate at 0.
    manager.apply_effect_params(id, false, params);  // the block now says nothing
    EXPECT_EQ(system(id, 0).rate, 0);
}

TEST_F(ParticleEffectManagerTest, StartClearAndStopCommands) {
    const int id = make_applied("sparks");
    EffectParams* params = manager.get_effect_params(id, false);
    manager.update(0.125f);
    manager.update(0.125f);
    // At 16/s a 0.125 s frame births 2 plus 1 at once in the first frame, 3 then 2; the 8/s system
    // gives 2 then 1, 3 in all.
    EXPECT_EQ(system(id, 0).count(), 5);  // 16 per second: 3, then 2
    EXPECT_EQ(system(id, 1).count(), 3);
    // Each update writes its elapsed time back into every applied block.
    EXPECT_EQ(params->dt, 0.125f);

    params->command = EFFECT_COMMAND_STOP;  // births stop, the live ones die out
    manager.apply_effect_params(id, false, params);
    manager.update(0.125f);
    // STOP ends births only: lives of 1 s outlast one more 0.125 s frame, and the eight frames
    // after STOP take 1 s and end them all.
    EXPECT_EQ(system(id, 0).count(), 5);
    for (int i = 0; i < 7; ++i) manager.update(0.125f);
    EXPECT_EQ(system(id, 0).count(), 0);

    params->command = EFFECT_COMMAND_START;
    manager.apply_effect_params(id, false, params);
    manager.update(0.125f);
    EXPECT_EQ(system(id, 0).count(), 3);  // the held timer births at once, as at first

    params->command = EFFECT_COMMAND_CLEAR;  // gone at once, and no more
    manager.apply_effect_params(id, false, params);
    // CLEAR empties every system during the apply, before any update.
    EXPECT_EQ(system(id, 0).count(), 0);
    EXPECT_EQ(system(id, 1).count(), 0);
    manager.update(0.125f);
    // CLEAR also stops births, so the next frame adds none.
    EXPECT_EQ(system(id, 0).count(), 0);
}

TEST_F(ParticleEffectManagerTest, BlocksDescriptionsAndSystemsNeverMove) {
    const int id = manager.create_effect("sparks", false);
    EffectParams* params = manager.get_effect_params(id, false);
    ParticleSystem* first = &system(id, 0);
    const EmitterDesc* desc = first->desc;
    // 200 more effects, about a third of them persistent, grow both collections well past their
    // first size.
    for (int i = 0; i < 200; ++i) manager.create_effect(i % 2 ? "sparks" : "unknown", i % 3 == 0);
    EXPECT_EQ(manager.get_effect_params(id, false), params);
    EXPECT_EQ(&system(id, 0), first);
    EXPECT_EQ(manager.find_effect(id, false)->descriptions[0].get(), desc);
    params->command = EFFECT_COMMAND_START;  // still the block the effect reads
    manager.apply_effect_params(id, false, params);
    manager.update(0.125f);
    // Three births after one frame show the block held from before the growth still drives this
    // effect.
    EXPECT_EQ(first->count(), 3);
}

TEST_F(ParticleEffectManagerTest, PointSizesShrinkWithDistanceButNeverGrow) {
    Camera camera;
    camera.set_position(0.0f, 0.0f, 0.0f, true);
    manager.set_camera(&camera);
    struct Case {
        Vector3 at;
        float factor;
    };
    // With the camera at the origin, distances 5, 0.5 and 5 give factors 0.2, 1 and 0.2: one over
    // the distance, held at 1 when that would exceed it.
    for (const Case c : {Case{{0.0f, 0.0f, 5.0f}, 0.2f}, Case{{0.0f, 0.5f, 0.0f}, 1.0f},
                         Case{{3.0f, 4.0f, 0.0f}, 0.2f}}) {
        const int id = make_applied("sparks", c.at);
        // The factor is worked out first, then reaches the systems through the apply; update with
        // 0 s runs a frame without ageing.
        manager.update_distance_factors();
        manager.apply_effect_params(id, false, manager.get_effect_params(id, false));
        manager.update(0.0f);
        EXPECT_FLOAT_EQ(system(id, 0).size_scale, c.factor);
    }
    // Never applied: its systems draw every sprite at size 0.
    const int silent = manager.create_effect("sparks", false);
    manager.update(0.125f);
    ASSERT_GT(system(silent, 0).count(), 0);
    // Without an apply the factor stays 0, so the drawn size is 0 though particles live.
    EXPECT_EQ(system(silent, 0).vertex(0).size, 0.0f);
}

TEST_F(ParticleEffectManagerTest, PersistentEffectsOnlyMove) {
    const int id = manager.create_effect("sparks", true);
    EffectParams* params = manager.get_effect_params(id, true);
    params->position = {1.0f, 2.0f, 3.0f};
    params->command = EFFECT_COMMAND_CLEAR;
    // For a persistent effect the apply moves the effect and its descriptions only; the systems
    // keep position 0 and the CLEAR command is neither run nor reset.
    manager.apply_effect_params(id, true, params);
    ParticleEffect& effect = *manager.find_effect(id, true);
    EXPECT_EQ(effect.position.y, 2.0f);
    EXPECT_EQ(effect.descriptions[1]->position.z, 3.0f);
    EXPECT_EQ(effect.systems[0]->position.y, 0.0f);
    EXPECT_EQ(params->command, EFFECT_COMMAND_CLEAR);
    // Update skips persistent effects, so their systems stay empty.
    manager.update(0.125f);
    EXPECT_EQ(effect.systems[0]->count(), 0);  // never updated
}

TEST_F(ParticleEffectManagerTest, RenderDrawsSpritesBetweenSharedStates) {
    const int id = make_applied("sparks");
    manager.update(0.125f);
    // Fog is switched on before rendering to see what render leaves behind.
    device->set_render_state(gpu::RenderState::FOGENABLE, 1);
    device->clear_calls();
    manager.render();
    const auto draws = device->calls_of(gpu::CallKind::DRAW);
    // One draw per emitter of the one effect.
    ASSERT_EQ(draws.size(), 2u);
    const gpu::RecordedCall& draw = *draws[0];
    EXPECT_EQ(draw.primitive, gpu::PrimitiveType::POINTLIST);
    EXPECT_EQ(draw.primitive_count, std::uint32_t(system(id, 0).count()));
    // The vertex declaration and the bound stream both use 20 bytes per sprite.
    EXPECT_EQ(draw.declaration_stride, 20u);
    EXPECT_EQ(draw.state.stream_stride, 20u);
    EXPECT_EQ(draw.state.get(gpu::RenderState::ZWRITEENABLE), 0u);
    EXPECT_EQ(draw.state.get(gpu::RenderState::ZENABLE), 1u);
    EXPECT_EQ(draw.state.get(gpu::RenderState::POINTSPRITEENABLE), 1u);
    EXPECT_EQ(draw.state.get(gpu::RenderState::POINTSCALEENABLE), 1u);
    EXPECT_EQ(draw.state.get_float(gpu::RenderState::POINTSCALE_B), 1.0f);
    EXPECT_EQ(draw.state.get(gpu::RenderState::ALPHABLENDENABLE), 1u);
    EXPECT_EQ(draw.state.get(gpu::RenderState::LIGHTING), 0u);
    // The uploaded sprites are the system's vertices.
    const ParticleVertex* uploaded =
        reinterpret_cast<const ParticleVertex*>(draw.state.stream->data());
    EXPECT_EQ(uploaded[1].size, system(id, 0).vertex(1).size);
    // Fog comes back 0, not the 1 set before, so render leaves fixed values behind rather than
    // restoring the states it found.
    EXPECT_EQ(device->get_render_state(gpu::RenderState::FOGENABLE), 0u);
    EXPECT_EQ(device->get_render_state(gpu::RenderState::SPECULARENABLE), 0u);
    EXPECT_EQ(device->get_render_state(gpu::RenderState::ZWRITEENABLE), 1u);
    EXPECT_EQ(device->get_render_state(gpu::RenderState::LIGHTING), 1u);
    EXPECT_EQ(device->get_render_state(gpu::RenderState::POINTSPRITEENABLE), 0u);
    EXPECT_EQ(device->get_render_state(gpu::RenderState::POINTSCALEENABLE), 0u);
    EXPECT_EQ(device->get_render_state(gpu::RenderState::ALPHABLENDENABLE), 0u);

    // Cleared systems draw nothing, and without a device nothing is drawn.
    EffectParams* params = manager.get_effect_params(id, false);
    params->command = EFFECT_COMMAND_CLEAR;
    manager.apply_effect_params(id, false, params);
    device->clear_calls();
    manager.render();
    // CLEAR empties both systems, so neither draws.
    EXPECT_EQ(device->count(gpu::CallKind::DRAW), 0u);
    manager.set_device(nullptr);
    // With no device, render must return without touching the old device.
    manager.render();
}

}  // namespace

namespace {

// Effects made on one device never draw through it once another device (or
// none) is set: the first may be freed right after.
TEST_F(ParticleEffectManagerTest, AnotherDeviceTakesEveryEffectOffTheOldOne) {
    // This effect gets its systems and buffers on the first device, before the switch.
    const int old_id = make_applied("sparks");
    EffectParams* old_params = manager.get_effect_params(old_id, false);
    manager.update(0.125f);
    auto next = gpu::Ref<gpu::RecordingDevice>::adopt(new gpu::RecordingDevice());
    // Setting a new device strips every existing system of its device, vertex buffer and
    // declaration.
    ASSERT_TRUE(manager.set_device(next.get()));
    for (const auto& s : manager.find_effect(old_id, false)->systems) {
        EXPECT_EQ(s->device, nullptr);
        EXPECT_FALSE(s->vertex_buffer);
        EXPECT_FALSE(s->vertex_declaration);
    }
    const int new_id = make_applied("sparks");
    manager.update(0.125f);
    device->clear_calls();
    manager.render();
    // Not even a state change reaches the old device.
    EXPECT_EQ(device->calls().size(), 0u);
    // Only the new effect's two emitters draw; the old one still simulates.
    EXPECT_EQ(next->count(gpu::CallKind::DRAW), 2u);
    // Detached systems keep simulating though they no longer draw.
    EXPECT_GT(system(old_id, 0).count(), 0);
    EXPECT_EQ(system(new_id, 0).device, next.get());
    // The block the test already holds stays the one for the old id.
    EXPECT_EQ(manager.get_effect_params(old_id, false), old_params);
}

// Live effects hold room for at most EFFECT_PARTICLE_MAX particles together; one that would
// pass it is made without emitters, refused, and smaller ones after it still fit.
TEST_F(ParticleEffectManagerTest, EffectsPastTheParticleBudgetAreMadeEmpty) {
    auto big = std::make_unique<ParticleEffect>("big");
    // Each "big" holds EFFECT_PARTICLE_MAX / 2, so two of them fill the budget exactly.
    big->add_emitter(point_desc(100, static_cast<int>(EFFECT_PARTICLE_MAX / 2), 1.0f));
    manager.register_template(std::move(big));
    const int first = manager.create_effect("big", false);
    const int second = manager.create_effect("big", false);
    EXPECT_EQ(manager.particles_held(), EFFECT_PARTICLE_MAX);
    // Even the small sparks effect no longer fits once the budget is full.
    const int sparks = manager.create_effect("sparks", false);
    const int third = manager.create_effect("big", false);
    for (int id : {first, second}) EXPECT_FALSE(manager.effect_refused(id, false));
    for (int id : {sparks, third}) {
        EXPECT_TRUE(manager.effect_refused(id, false));
        EXPECT_TRUE(manager.find_effect(id, false)->systems.empty());
        // A refused effect still has a usable block, so callers can apply it as usual.
        ASSERT_NE(manager.get_effect_params(id, false), nullptr);
    }
    // Refused effects add nothing to the held count.
    EXPECT_EQ(manager.particles_held(), EFFECT_PARTICLE_MAX);
    // Persistent effects are the library's own and are not counted.
    EXPECT_FALSE(manager.effect_refused(manager.create_effect("sparks", true), true));
    manager.update(0.125f);
    manager.render();
    manager.clear();
    // Clearing the effects gives their whole budget back.
    EXPECT_EQ(manager.particles_held(), 0u);
}

TEST_F(ParticleEffectManagerTest, ClearLeavesAManagerAsNew) {
    Camera camera;
    manager.set_camera(&camera);
    make_applied("sparks");
    manager.create_effect("sparks", true);
    manager.create_effect("no such effect", false);
    manager.clear();
    EXPECT_EQ(manager.effect_count(false), 0u);
    EXPECT_EQ(manager.effect_count(true), 0u);
    EXPECT_TRUE(manager.template_names().empty());
    EXPECT_EQ(manager.find_template("sparks"), nullptr);
    // Clear also drops the device and camera, so a new run must set them again.
    EXPECT_EQ(manager.get_device(), nullptr);
    EXPECT_EQ(manager.get_camera(), nullptr);
    manager.render();
    // Render after clear has no device and draws nothing on the old one.
    EXPECT_EQ(device->count(gpu::CallKind::DRAW), 0u);
    // Ids count from 0 again and the templates of the next run are taken.
    auto sparks = std::make_unique<ParticleEffect>("sparks");
    sparks->add_emitter(point_desc(16, 100, 1.0f));
    manager.register_template(std::move(sparks));
    EXPECT_EQ(manager.create_effect("sparks", false), 0);
    // The new template has one emitter, so the clone has one system, not the two of the earlier
    // template.
    EXPECT_EQ(manager.find_effect(0, false)->systems.size(), 1u);
}

}  // namespace
