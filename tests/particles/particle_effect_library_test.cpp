// The built-in templates as typed in, and the library's frame on the
// recording device.

#include "render/particles/particle_effect_library.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "backend/gpu/recording_device.h"
#include "kernel/interfaces.h"
#include "kernel/repository.h"
#include "render/particles/particle_effect_manager.h"
#include "scene/camera.h"
#include "tests/particles/particle_test_util.h"

using particle_test::RandomScope;
using particle_test::ScriptedRandom;

namespace {

// Each test gets a manager with stub resources and a library bound to a RecordingDevice, whose
// draw calls the tests count, with all thirty-five templates defined.
class ParticleLibraryTest : public ::testing::Test {
protected:
    // The order is resources, then device, then templates, so the templates are defined with both
    // already in place.
    void SetUp() override {
        manager.set_resources(&resources);
        library.bind_device(device.get());
        library.define_templates();
    }
    // Returns the description of one emitter of a named template, with emitters counted from zero.
    const EmitterDesc& desc(const std::string& name, std::size_t emitter) {
        const ParticleEffect* effect = manager.find_template(name);
        EXPECT_NE(effect, nullptr) << name;
        return *effect->descriptions.at(emitter);
    }
    // Created, placed with an identity transform and started.
    int start(const std::string& name, float emit_radius = 0.0f) {
        // The second argument, false, is the same in every create, find and params call in this
        // file.
        const int id = manager.create_effect(name, false);
        EffectParams* params = manager.get_effect_params(id, false);
        matrix4_identity(&params->transform);
        params->emit_radius = emit_radius;
        // The transform, radius and START command are written into the params first and then
        // handed back together by apply_effect_params.
        params->command = EFFECT_COMMAND_START;
        manager.apply_effect_params(id, false, params);
        return id;
    }

    // Declared so that the library is destroyed first, then the manager, then the device and the
    // resources it used; the last test shows a library's destruction clearing the manager it is
    // bound to.
    particle_test::StubResources resources;
    gpu::Ref<gpu::RecordingDevice> device =
        gpu::Ref<gpu::RecordingDevice>::adopt(new gpu::RecordingDevice());
    ParticleEffectManager manager;
    ParticleEffectLibrary library{&manager};
};

TEST_F(ParticleLibraryTest, RegistersTheThirtyFiveTemplatesInOrder) {
    const std::vector<std::string> expected = {"power ball hologram",
                                               "marble ball hologram",
                                               "air ball hologram",
                                               "metal ball hologram",
                                               "engine small",
                                               "engine large",
                                               "fan effect",
                                               "morph metal stage 1",
                                               "morph metal stage 2",
                                               "morph metal stage 3",
                                               "morph air stage 1",
                                               "morph air stage 2",
                                               "morph air stage 3",
                                               "morph marble stage 1",
                                               "morph marble stage 2",
                                               "morph marble stage 3",
                                               "morph power stage 1",
                                               "morph power stage 2",
                                               "morph power stage 3",
                                               "large hover main",
                                               "large hover steer engine 1",
                                               "large hover steer engine 2",
                                               "large hover steer engine 3",
                                               "large hover steer engine 4",
                                               "small hover main",
                                               "small hover steer engine 1",
                                               "small hover steer engine 2",
                                               "small hover steer engine 3",
                                               "small hover steer engine 4",
                                               "fan_dust",
                                               "magnet left",
                                               "magnet right",
                                               "magnet down",
                                               "magnet up",
                                               "magnet sky"};
    // template_names lists templates in the order define_templates registered them.
    EXPECT_EQ(manager.template_names(), expected);
    std::uint32_t emitters = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const std::uint32_t count = manager.find_template(expected[i])->emitter_count;
        // The first six templates have three emitters, fan effect has two and the other
        // twenty-eight have one each: 18 + 2 + 28 = 48.
        EXPECT_EQ(count, i < 6 ? 3u : i == 6 ? 2u : 1u) << expected[i];
        emitters += count;
    }
    EXPECT_EQ(emitters, 48u);
    library.define_templates();  // a second definition keeps the first templates
    EXPECT_EQ(manager.template_names().size(), 35u);
}

TEST_F(ParticleLibraryTest, EmittersHoldTheTypedValues) {
    struct Spot {
        const char* name;
        std::size_t emitter;
        const char* field;
        std::function<double(const EmitterDesc&)> get;
        double value;
    };
    // Each spot reads one field of one emitter through its lambda, widened to double so that
    // floats, integers and colours share a single NEAR check.
    const Spot spots[] = {
        {"power ball hologram", 0, "render_kind", [](auto& d) { return d.render_kind; }, 2},
        {"power ball hologram", 0, "rate", [](auto& d) { return d.rate; }, -1},
        {"power ball hologram", 0, "alpha_arg2", [](auto& d) { return d.alpha_arg2; }, 2},
        {"air ball hologram", 0, "alpha_arg2", [](auto& d) { return d.alpha_arg2; }, 0},
        {"power ball hologram", 0, "rotation_rate.x", [](auto& d) { return d.rotation_rate.x; },
         0.1745329},
        {"power ball hologram", 1, "birth_colour", [](auto& d) { return d.birth_colour; },
         0xFF00D0C7},
        {"power ball hologram", 2, "birth_colour", [](auto& d) { return d.birth_colour; },
         0xFF11D0C7},
        {"power ball hologram", 2, "death_colour", [](auto& d) { return d.death_colour; },
         0x2211D0C7},
        {"marble ball hologram", 2, "birth_colour", [](auto& d) { return d.birth_colour; },
         0xFF66DDDD},
        {"metal ball hologram", 1, "texture_index", [](auto& d) { return d.texture_index; }, 5},
        {"metal ball hologram", 2, "azimuth_offset", [](auto& d) { return d.azimuth_offset; },
         -0.3577925},
        {"metal ball hologram", 2, "polar_offset", [](auto& d) { return d.polar_offset; },
         -4.712389},
        {"metal ball hologram", 2, "emit_offset.x", [](auto& d) { return d.emit_offset.x; },
         -0.375},
        {"engine small", 0, "acceleration.x", [](auto& d) { return d.acceleration.x; }, 0.09164578},
        {"engine small", 0, "acceleration.y", [](auto& d) { return d.acceleration.y; }, 0.2291145},
        {"engine small", 1, "acceleration.z", [](auto& d) { return d.acceleration.z; }, 0.03207603},
        {"engine large", 2, "start_size_spread", [](auto& d) { return d.start_size_spread; }, 0.5},
        {"engine large", 1, "speed_spread", [](auto& d) { return d.speed_spread; }, 0.25},
        {"fan effect", 0, "acceleration.y", [](auto& d) { return d.acceleration.y; }, 0.4681646},
        {"fan effect", 1, "acceleration.z", [](auto& d) { return d.acceleration.z; }, 0.1755617},
        {"fan effect", 1, "end_size_spread", [](auto& d) { return d.end_size_spread; }, 0.2},
        {"morph metal stage 3", 0, "speed", [](auto& d) { return d.speed; }, 4},
        {"morph metal stage 3", 0, "speed_spread", [](auto& d) { return d.speed_spread; }, 3},
        {"morph air stage 3", 0, "speed", [](auto& d) { return d.speed; }, 6},
        {"morph power stage 3", 0, "speed_spread", [](auto& d) { return d.speed_spread; }, 4},
        {"morph marble stage 2", 0, "death_colour", [](auto& d) { return d.death_colour; },
         0xFFFF88EE},
        {"morph marble stage 1", 0, "radius", [](auto& d) { return d.radius; }, 0.25},
        {"morph power stage 1", 0, "birth_colour", [](auto& d) { return d.birth_colour; },
         0x00225544},
        {"morph metal stage 2", 0, "max_particles", [](auto& d) { return d.max_particles; }, 1500},
        {"large hover steer engine 4", 0, "colour_op", [](auto& d) { return d.colour_op; }, 5},
        {"large hover steer engine 4", 0, "src_blend", [](auto& d) { return d.src_blend; }, 3},
        {"small hover steer engine 4", 0, "colour_op", [](auto& d) { return d.colour_op; }, 5},
        {"small hover steer engine 3", 0, "colour_op", [](auto& d) { return d.colour_op; }, 4},
        {"small hover steer engine 1", 0, "src_blend", [](auto& d) { return d.src_blend; }, 5},
        {"small hover steer engine 3", 0, "polar_offset", [](auto& d) { return d.polar_offset; },
         5.480334},
        {"small hover steer engine 2", 0, "emit_offset.x", [](auto& d) { return d.emit_offset.x; },
         -0.9},
        {"large hover main", 0, "start_size", [](auto& d) { return d.start_size; }, 1.5},
        {"small hover main", 0, "emit_offset.y", [](auto& d) { return d.emit_offset.y; }, -0.4},
        {"fan_dust", 0, "integrate_op", [](auto& d) { return d.integrate_op; }, 8},
        {"fan_dust", 0, "orbit_radius_spread", [](auto& d) { return d.orbit_radius_spread; }, 0.4},
        {"fan_dust", 0, "polar_spread", [](auto& d) { return d.polar_spread; }, 6.283185},
        {"magnet up", 0, "polar_offset", [](auto& d) { return d.polar_offset; }, 4.712389},
        {"magnet down", 0, "azimuth_offset", [](auto& d) { return d.azimuth_offset; }, 3.141593},
        {"magnet sky", 0, "emit_offset.y", [](auto& d) { return d.emit_offset.y; }, 0.975},
        {"magnet left", 0, "speed", [](auto& d) { return d.speed; }, -1},
    };
    for (const Spot& s : spots) {
        // Emitters are counted from zero in the table but printed from one in failure messages.
        EXPECT_NEAR(s.get(desc(s.name, s.emitter)), s.value, 1e-6)
            << s.name << " emitter " << s.emitter + 1 << " " << s.field;
    }
    // Mesh file names are compared exactly, outside the numeric table.
    EXPECT_EQ(desc("marble ball hologram", 0).mesh_file, "data/models/marbleball.x");
    EXPECT_EQ(desc("metal ball hologram", 0).mesh_file, "data/models/metal_ball.x");
    // Degrees become radians in single precision: 10 degrees reads 0.1745329.
    EXPECT_FLOAT_EQ(desc("air ball hologram", 0).rotation_rate.x, 0.1745329f);
}

// Every template makes an effect whose systems run and draw as typed.
TEST_F(ParticleLibraryTest, EveryTemplateRunsAndDraws) {
    // The manager gets a camera before the effects run and draw.
    Camera camera;
    manager.set_camera(&camera);
    // Effects pile up: each iteration adds one, and every update and render after it covers the
    // earlier effects too.
    for (const std::string& name : manager.template_names()) {
        // Emit radius 0.5, then sixteen frames of 0.0625 s, one second in all, before the counts
        // are checked.
        const int id = start(name, 0.5f);
        for (int frame = 0; frame < 16; ++frame) manager.update(0.0625f);
        const ParticleEffect& effect = *manager.find_effect(id, false);
        for (std::size_t i = 0; i < effect.systems.size(); ++i) {
            const ParticleSystem& system = *effect.systems[i];
            const EmitterDesc& d = *effect.descriptions[i];
            EXPECT_EQ(system.max_particles(), d.max_particles) << name;
            // Every system must hold at least one particle after that second, and never more than
            // its maximum.
            EXPECT_GT(system.count(), 0) << name << " emitter " << i + 1;
            EXPECT_LE(system.count(), system.max_particles()) << name;
            EXPECT_EQ(system.colour_op, d.colour_op);
            EXPECT_EQ(system.render_kind, d.render_kind);
        }
        device->clear_calls();
        // Only this render's calls are counted, because the device was cleared just before.
        manager.render();
        // Only the new effect has not been drawn before; every system drew.
        EXPECT_GE(device->count(gpu::CallKind::DRAW), effect.systems.size()) << name;
    }
    // Models load once each, in template order, for the four hologram templates; the texture loads
    // total 48, the same as the emitter count above.
    EXPECT_EQ(resources.model_files,
              (std::vector<std::string>{"data/models/power_ball.x", "data/models/marbleball.x",
                                        "data/models/airball.x", "data/models/metal_ball.x"}));
    EXPECT_EQ(resources.texture_files.size(), 48u);
}

TEST_F(ParticleLibraryTest, HologramModelTurnsInPlace) {
    // Started at the origin with no emit radius, then moved two units along x.
    const int id = start("power ball hologram");
    EffectParams* params = manager.get_effect_params(id, false);
    params->position = {2.0f, 0.0f, 0.0f};
    manager.apply_effect_params(id, false, params);
    // Ten seconds at a rotation_rate.x of 0.1745329 per second give 1.745329.
    for (int frame = 0; frame < 80; ++frame) manager.update(0.125f);  // 10 s
    const ParticleSystem& model = *manager.find_effect(id, false)->systems[0];
    EXPECT_EQ(model.count(), 1);
    EXPECT_NEAR(model.rotation.x, 1.745329f, 1e-5f);
    // The particle's own position holds only the model's 0.375 height; the effect's x of 2 is
    // added at draw time.
    EXPECT_FLOAT_EQ(model.particle(0).position.y, 0.375f);
    for (int frame = 0; frame < 240; ++frame) manager.update(0.125f);  // past its life
    // Thirty more seconds, well past any particle life, still leave the single model particle.
    EXPECT_EQ(model.count(), 1);
    device->clear_calls();
    manager.render();
    // The model draws first, with depth writes, at the effect position plus its own.
    const auto draws = device->calls_of(gpu::CallKind::DRAW);
    ASSERT_FALSE(draws.empty());
    EXPECT_EQ(draws[0]->primitive, gpu::PrimitiveType::TRIANGLELIST);
    EXPECT_EQ(draws[0]->state.get(gpu::RenderState::ZWRITEENABLE), 1u);
    EXPECT_EQ(draws[0]->state.get(gpu::RenderState::DESTBLEND), 9u);
    // world[12] and world[13] carry the translation's x and y: the effect's 2 and the model's own
    // 0.375.
    EXPECT_NEAR(draws[0]->state.world[12], 2.0f, 1e-6f);
    EXPECT_NEAR(draws[0]->state.world[13], 0.375f, 1e-6f);
}

// Spread-free draws give closed-form positions and ages.
TEST_F(ParticleLibraryTest, MagnetDustFallsIntoThePole) {
    // Every draw answers 5000, whatever its argument.
    ScriptedRandom spread_free([](int) { return 5000; });
    RandomScope scope(&spread_free);
    const int id = start("magnet sky", 0.5f);
    // Three frames of 0.125 s make 0.375 s.
    for (int frame = 0; frame < 3; ++frame) manager.update(0.125f);
    const ParticleSystem& dust = *manager.find_effect(id, false)->systems[0];
    // Born 0.5 above (0, 0.975, 0), falling at 1 x 0.5 per second.
    EXPECT_NEAR(dust.particle(0).position.y, 1.475f, 1e-6f);
    // particle(0) keeps its birth point, while vertex(0) has moved 0.375 s x 0.5 = 0.1875 down.
    EXPECT_NEAR(dust.vertex(0).position.y, 1.475f - 3 * 0.0625f, 1e-5f);
    // Life counts down from 0.75 by the 0.375 s elapsed.
    EXPECT_NEAR(dust.particle(0).life, 0.75f - 3 * 0.125f, 1e-6f);
    EXPECT_EQ(dust.count(), 38);  // 100 per second for 0.375 s, plus one at once
    // Three more frames bring the run to 0.75 s, exactly the life of the first frame's particles.
    for (int frame = 0; frame < 3; ++frame) manager.update(0.125f);
    // 76 born by 0.75 s; the 13 of the first frame have lived their 0.75 s.
    EXPECT_EQ(dust.count(), 63);
}

TEST(ParticleLibrary, SameSeedSameParticles) {
    // Builds a fresh manager and library without resources, device or camera, so only updates run;
    // the scope is declared before the manager and so outlives it.
    auto run = [](std::uint32_t seed) {
        ParticleRandom generator;
        generator.seed(seed);
        RandomScope scope(&generator);
        ParticleEffectManager manager;
        ParticleEffectLibrary library(&manager);
        library.define_templates();
        const int id = manager.create_effect("engine small", false);
        EffectParams* params = manager.get_effect_params(id, false);
        // The parameters go back unchanged, with no START written, yet emission still happens.
        manager.apply_effect_params(id, false, params);
        // Eight frames of 0.125 s make one second.
        for (int frame = 0; frame < 8; ++frame) manager.update(0.125f);
        const ParticleEffect& effect = *manager.find_effect(id, false);
        // Smoke: one a second, the first at once, none dead yet.
        EXPECT_EQ(effect.systems[0]->count(), 2);
        EXPECT_EQ(effect.systems[1]->count(), 2);
        std::vector<ParticleVertex> out;
        for (const auto& system : effect.systems) {
            // Vertices of every system are collected in order, so both the count and the content
            // feed the comparison.
            for (std::int32_t i = 0; i < system->count(); ++i) out.push_back(system->vertex(i));
        }
        return out;
    };
    // Two runs on seed 7 must match byte for byte, and seed 8 must differ in size or content.
    const auto a = run(7), b = run(7), c = run(8);
    ASSERT_EQ(a.size(), b.size());
    // Raw bytes are compared, so equal runs must agree in every byte of every vertex.
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof a[0]), 0);
    EXPECT_TRUE(a.size() != c.size() ||
                std::memcmp(a.data(), c.data(), a.size() * sizeof a[0]) != 0);
}

TEST_F(ParticleLibraryTest, NothingRunsUntilTheActiveCameraIsKnown) {
    Repository repository;
    // The entry exists but holds null, so the library finds no active camera yet.
    repository.add_pointer("Active - Camera", nullptr, false);
    Repository* previous = g_repository;
    // The library's behaviour follows this global, so the test swaps its own repository in and
    // restores the old one at the end; only EXPECT checks come before that, so the restore always
    // runs.
    g_repository = &repository;
    const int id = start("fan effect");
    EffectParams* params = manager.get_effect_params(id, false);

    library.update(0.125f);
    library.draw();
    // params still points at the effect's parameters, and a dt of 0 shows that no update reached
    // it.
    EXPECT_EQ(params->dt, 0.0f);
    EXPECT_EQ(device->count(gpu::CallKind::DRAW), 0u);

    Camera camera;
    // Setting the pointer on the existing entry is what the next library update sees.
    repository.set_pointer("Active - Camera", &camera);
    device->clear_calls();
    library.update(0.125f);  // found: no update in this frame
    EXPECT_EQ(params->dt, 0.0f);
    EXPECT_EQ(manager.get_camera(), &camera);
    library.update(0.125f);
    // The next update passes its full 0.125 s to the effect.
    EXPECT_EQ(params->dt, 0.125f);
    library.draw();
    EXPECT_GT(device->count(gpu::CallKind::DRAW), 0u);

    // A later change of the camera does not reach the particles.
    Camera other;
    repository.set_pointer("Active - Camera", &other);
    library.update(0.125f);
    // The manager keeps the first camera it found.
    EXPECT_EQ(manager.get_camera(), &camera);
    g_repository = previous;
}

}  // namespace

namespace {

// A library takes its run's effects with it when it goes, unless a newer
// library has bound the manager to its own device since.
TEST(ParticleLibrary, GoingAwayClearsTheManagerItIsBoundTo) {
    // Resources and devices are declared before the manager, so they outlive it and both
    // libraries.
    particle_test::StubResources resources;
    auto first_device = gpu::Ref<gpu::RecordingDevice>::adopt(new gpu::RecordingDevice());
    auto second_device = gpu::Ref<gpu::RecordingDevice>::adopt(new gpu::RecordingDevice());
    ParticleEffectManager manager;
    manager.set_resources(&resources);
    auto first = std::make_unique<ParticleEffectLibrary>(&manager);
    first->bind_device(first_device.get());
    first->define_templates();
    // One effect exists before the second library appears.
    manager.create_effect("fan effect", false);

    auto second = std::make_unique<ParticleEffectLibrary>(&manager);
    second->bind_device(second_device.get());
    // first is no longer the manager's bound library, so its going leaves the effect, the
    // templates and the second device in place.
    first.reset();
    EXPECT_EQ(manager.effect_count(false), 1u);
    // The manager now draws on the second library's device.
    EXPECT_EQ(manager.get_device(), second_device.get());
    EXPECT_EQ(manager.template_names().size(), 35u);

    second.reset();
    // second is still bound, so its going empties the effects and templates and unbinds the
    // device.
    EXPECT_EQ(manager.effect_count(false), 0u);
    EXPECT_TRUE(manager.template_names().empty());
    EXPECT_EQ(manager.get_device(), nullptr);
}

}  // namespace
