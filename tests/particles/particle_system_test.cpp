// Emission, commands and set-up of one particle system, without a GPU.

#include "render/particles/particle_system.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "backend/gpu/recording_device.h"
#include "tests/particles/particle_test_util.h"

using particle_test::point_desc;
using particle_test::RandomScope;
using particle_test::ScriptedRandom;

namespace {

using Rig = particle_test::SystemRig;

class ParticleSystemTest : public ::testing::Test {
protected:
    ScriptedRandom spread_free{[](int) { return 5000; }};
    RandomScope scope{&spread_free};
};

struct EmissionCase {
    std::int32_t rate, max;
    float dt;
    int frames;
    std::int32_t low, high;  // live count after the frames (nothing dies)
};

TEST_F(ParticleSystemTest, BirthsFollowTheRateAcrossFrames) {
    const EmissionCase cases[] = {
        // The first frame births one more: the timer starts at 0.
        {8, 100, 0.125f, 1, 2, 2},
        {8, 100, 0.125f, 4, 5, 5},
        // 2 or 3 per frame, 50 per second on average.
        {50, 100, 0.05f, 20, 50, 51},
        // Capped at the capacity, however many were due.
        {7500, 1500, 0.25f, 1, 1500, 1500},
        {7500, 1500, 0.25f, 3, 1500, 1500},
        {0, 100, 0.125f, 8, 0, 0},
    };
    for (const EmissionCase& c : cases) {
        Rig rig(point_desc(c.rate, c.max, 1000.0f));
        rig.step(c.dt, c.frames);
        EXPECT_GE(rig.system.count(), c.low) << "rate " << c.rate << ", frames " << c.frames;
        EXPECT_LE(rig.system.count(), c.high) << "rate " << c.rate << ", frames " << c.frames;
    }
}

TEST_F(ParticleSystemTest, SurplusOfAFrameIsDroppedNotCarried) {
    Rig rig(point_desc(100, 10, 1000.0f));
    rig.step(0.5f);  // 51 were due, 10 fit
    EXPECT_EQ(rig.system.count(), 10);
    rig.system.clear();
    rig.step(0.01f);  // one interval: one birth, none of the 41 dropped earlier
    EXPECT_EQ(rig.system.count(), 1);
}

TEST_F(ParticleSystemTest, BrokenFrameTimesNeitherHangNorStopBirths) {
    Rig rig(point_desc(7500, 1500, 0.5f));
    rig.step(1.0e6f);
    EXPECT_EQ(rig.system.count(), 0);  // everything born that frame outlived nothing
    rig.step(std::numeric_limits<float>::infinity());
    rig.step(std::numeric_limits<float>::quiet_NaN());
    rig.step(0.125f);
    EXPECT_GT(rig.system.count(), 0);
}

TEST_F(ParticleSystemTest, StartAfterStopBirthsInTheFirstFrame) {
    Rig rig(point_desc(1, 10, 1000.0f));
    rig.step(0.25f);
    EXPECT_EQ(rig.system.count(), 1);
    rig.system.set_emission(0);
    rig.step(0.25f, 8);
    EXPECT_EQ(rig.system.emission_timer, 0.0f);
    EXPECT_EQ(rig.system.count(), 1);  // stopped: nothing more, the live one stays
    rig.system.start();
    EXPECT_EQ(rig.system.rate, 1);
    rig.step(0.25f);
    EXPECT_EQ(rig.system.count(), 2);
}

TEST_F(ParticleSystemTest, StopAndClearEmptiesAndStops) {
    Rig rig(point_desc(16, 100, 1000.0f));
    rig.step(0.125f, 4);
    ASSERT_GT(rig.system.count(), 0);
    rig.system.stop_and_clear();
    EXPECT_EQ(rig.system.count(), 0);
    EXPECT_EQ(rig.system.rate, 0);
    rig.step(0.125f, 4);
    EXPECT_EQ(rig.system.count(), 0);
}

TEST_F(ParticleSystemTest, SingleParticleSurvivesStopClearAndStart) {
    EmitterDesc d = point_desc(-1, 1, 0.5f);
    d.remove_op = 16;  // never removed, like the hologram models
    d.emit_offset = {0.0f, 0.375f, 0.0f};
    d.speed = 1.0f;
    d.polar_offset = 1.570796f;
    d.azimuth_offset = 1.570796f;
    Rig rig(d);
    EXPECT_EQ(rig.system.count(), 1);  // born at set-up
    EXPECT_EQ(rig.system.rate, -1);
    EXPECT_FLOAT_EQ(rig.system.particle(0).position.y, 0.375f);
    rig.step(0.125f, 8);  // its life has run out, but nothing removes it
    EXPECT_EQ(rig.system.count(), 1);
    const Particle kept = rig.system.particle(0);
    rig.system.set_emission(0);
    rig.system.stop_and_clear();
    EXPECT_EQ(rig.system.count(), 0);
    rig.system.start();
    EXPECT_EQ(rig.system.count(), 1);
    EXPECT_EQ(rig.system.particle(0).life, kept.life);
    EXPECT_EQ(rig.system.particle(0).velocity.y, kept.velocity.y);
}

TEST_F(ParticleSystemTest, RotationGrowsWithoutWrapping) {
    EmitterDesc d = point_desc(0, 1, 1.0f);
    d.rotation_rate = {0.1745329f, 0.0f, -0.5f};
    Rig rig(d);
    rig.step(0.125f, 80);  // 10 s
    EXPECT_NEAR(rig.system.rotation.x, 1.745329f, 1e-5f);
    EXPECT_NEAR(rig.system.rotation.z, -5.0f, 1e-5f);
    rig.step(0.125f, 240);  // 40 s in all: past a full turn
    EXPECT_NEAR(rig.system.rotation.x, 6.981316f, 1e-4f);
}

TEST_F(ParticleSystemTest, TexturesAreLoadedByIndexOnly) {
    particle_test::StubResources resources;
    auto device = gpu::Ref<gpu::RecordingDevice>::adopt(new gpu::RecordingDevice());
    EmitterDesc d = point_desc(0, 1, 1.0f);
    d.texture_index = 1;
    ParticleSystem system;
    system.setup(&d, device.get(), &resources);
    ASSERT_EQ(resources.texture_files.size(), 1u);
    EXPECT_EQ(resources.texture_files[0], "data\\levels\\skyworld\\textures\\particle\\torch.tga");
    for (std::int32_t index : {11, -1, 1000}) {
        EXPECT_TRUE(system.set_texture(index));
        EXPECT_EQ(system.texture_index, index);
        EXPECT_FALSE(system.texture);
    }
    EXPECT_EQ(resources.texture_files.size(), 1u);
}

// Descriptions no built-in template uses must still be harmless.
TEST_F(ParticleSystemTest, OddDescriptionsAreHarmless) {
    struct Odd {
        const char* what;
        EmitterDesc desc;
    };
    std::vector<Odd> odd;
    EmitterDesc d = point_desc(100, 10, 1.0f);
    d.emit_op = 99;
    d.integrate_op = -3;
    odd.push_back({"operation indices outside the table", d});
    d = point_desc(100, -5, 1.0f);
    odd.push_back({"negative capacity", d});
    d = point_desc(100, 10, 1.0f);
    d.vertex_layout = 7;
    odd.push_back({"unknown vertex layout", d});
    d = point_desc(100, 10, 1.0f);
    d.vertex_layout = LAYOUT_VERTEX_WORD;  // upload reads whole vertices anyway
    d.remove_op = OP_REMOVE_DEAD_WORDS;
    odd.push_back({"word layout with point operations", d});
    d = point_desc(100, 10, 1.0f);
    d.integrate_op = OP_EMIT_SHELL;  // an emitter in the integrate step
    d.render_op = OP_RENDER_MESHES;  // and meshes without a model
    odd.push_back({"operations in foreign steps", d});
    for (Odd& o : odd) {
        Rig rig(o.desc);
        rig.step(0.125f, 16);
        rig.system.render();
        EXPECT_LE(rig.system.count(), std::max(0, rig.system.max_particles())) << o.what;
        EXPECT_GE(rig.system.max_particles(), 0) << o.what;
    }
    Rig no_ops = Rig(odd[0].desc);
    no_ops.step(0.125f, 4);
    EXPECT_EQ(no_ops.system.count(), 0);
}

}  // namespace
