// Births, motion, ageing and removal of particles, with scripted draws.

#include <gtest/gtest.h>

#include <cmath>

#include "render/particles/particle_system.h"
#include "scene/vector3.h"
#include "tests/particles/particle_test_util.h"

using particle_test::point_desc;
using particle_test::RandomScope;
using particle_test::ScriptedRandom;

namespace {

constexpr float DEG_90 = 1.570796f;
constexpr float DEG_270 = 4.712389f;

struct Rig : particle_test::SystemRig {
    explicit Rig(const EmitterDesc& d) : SystemRig(d) {
        system.distance_factor = 1.0f;  // as after the effect's first apply
    }
};

float distance(const Vector3& a, const Vector3& b) { return vector3_length(vector3_sub(a, b)); }

// Draw k of a particle (1-based) lands 0.01 k above 5000, so with spreads of
// 1 each field shows which draw filled it.
TEST(ParticleOperations, EmitPointsDrawsEighteenTimesInItsOrder) {
    ScriptedRandom counting([](int n) { return 5000 + 100 * (n % 18 + 1); });
    RandomScope scope(&counting);
    EmitterDesc d = point_desc(-1, 1, 0.0f);
    d.remove_op = 16;
    d.integrate_op = 0;
    d.speed_spread = 1.0f;
    d.orbit_axis = {0.0f, 0.0f, 1.0f};
    d.orbit_radius_spread = 1.0f;
    d.yaw_rate_spread = 1.0f;
    d.roll_rate_spread = 1.0f;
    d.pitch_rate_spread = 1.0f;
    d.end_size_spread = 1.0f;
    d.start_size_spread = 1.0f;
    d.life_spread = 1.0f;
    d.polar_offset = DEG_90;  // along +X: azimuth 0
    Rig rig(d);
    EXPECT_EQ(counting.draws, 18);
    const Particle& p = rig.system.particle(0);
    EXPECT_NEAR(p.velocity.x, 0.03f, 1e-6f);
    EXPECT_NEAR(p.orbit_offset.z, 0.04f, 1e-6f);
    EXPECT_NEAR(p.yaw_rate, 0.05f, 1e-6f);
    EXPECT_NEAR(p.roll_rate, 0.06f, 1e-6f);
    EXPECT_NEAR(p.pitch_rate, 0.07f, 1e-6f);
    EXPECT_NEAR(p.end_size, 0.16f, 1e-6f);
    EXPECT_NEAR(p.start_size, 0.17f, 1e-6f);
    EXPECT_NEAR(p.life, 0.18f, 1e-6f);
    EXPECT_NEAR(p.inverse_life, 1.0f / 0.18f, 1e-3f);

    EmitterDesc mesh = d;
    mesh.render_kind = RENDER_KIND_MESH;
    counting.draws = 0;
    Rig mesh_rig(mesh);
    EXPECT_EQ(counting.draws, 4);  // direction, speed, life
    EXPECT_NEAR(mesh_rig.system.particle(0).life, 0.04f, 1e-6f);
    EXPECT_EQ(mesh_rig.system.particle(0).start_size, 0.0f);
}

TEST(ParticleOperations, ColourJitterWrapsEachChannel) {
    struct Case {
        int draw;
        std::uint32_t expected;
    };
    // 0x88 - 127 and 0x88 + 127 modulo 256; alpha has no variation.
    for (const Case c : {Case{0, 0xFF090909u}, Case{9999, 0xFF070707u}, Case{5000, 0xFF888888u}}) {
        ScriptedRandom fixed([&](int) { return c.draw; });
        RandomScope scope(&fixed);
        EmitterDesc d = point_desc(-1, 1, 1.0f);
        d.birth_colour = 0xFF888888;
        d.birth_colour_variation = 0x00FFFFFF;
        Rig rig(d);
        EXPECT_EQ(rig.system.particle(0).birth_colour, c.expected) << "draw " << c.draw;
        EXPECT_EQ(rig.system.vertex(0).colour, c.expected);
    }
}

TEST(ParticleOperations, DirectionsFollowAzimuthAndPolarAngles) {
    struct Case {
        float azimuth, polar;
        Vector3 expected;
    };
    ScriptedRandom spread_free([](int) { return 5000; });
    RandomScope scope(&spread_free);
    for (const Case c : {Case{DEG_90, DEG_90, {0, 1, 0}}, Case{DEG_90, DEG_270, {0, -1, 0}},
                         Case{0.0f, DEG_90, {1, 0, 0}}, Case{0.0f, 0.0f, {0, 0, 1}}}) {
        EmitterDesc d = point_desc(-1, 1, 1.0f);
        d.speed = 1.0f;
        d.azimuth_offset = c.azimuth;
        d.polar_offset = c.polar;
        Rig rig(d);
        const Vector3 v = rig.system.particle(0).velocity;
        EXPECT_NEAR(v.x, c.expected.x, 1e-6f);
        EXPECT_NEAR(v.y, c.expected.y, 1e-6f);
        EXPECT_NEAR(v.z, c.expected.z, 1e-6f);
    }
}

TEST(ParticleOperations, ShellParticlesStayOnTheShellOrFallInward) {
    ScriptedRandom spread_free([](int) { return 5000; });
    RandomScope scope(&spread_free);
    EmitterDesc d = point_desc(8, 50, 10.0f);
    d.emit_op = OP_EMIT_SHELL;
    d.emit_offset = {0.0f, 0.375f, 0.0f};
    d.radius = 0.5f;
    d.azimuth_offset = DEG_90;
    d.polar_offset = DEG_90;
    const Vector3 centre{0.0f, 0.375f, 0.0f};

    Rig still(d);  // speed 0: born on the shell and staying there
    still.step(0.125f, 4);
    ASSERT_GT(still.system.count(), 0);
    for (std::int32_t i = 0; i < still.system.count(); ++i) {
        EXPECT_NEAR(distance(still.system.vertex(i).position, centre), 0.5f, 1e-6f);
    }

    d.speed = -1.0f;  // inward at the speed times the radius
    Rig inward(d);
    inward.step(0.125f);
    EXPECT_NEAR(inward.system.particle(0).position.y, 0.875f, 1e-6f);
    inward.step(0.125f);
    // The birth frame moved it once already: two frames of 0.0625.
    EXPECT_NEAR(inward.system.vertex(0).position.y, 0.875f - 0.125f, 1e-6f);
    inward.step(0.125f, 10);  // through the centre and out the other side
    EXPECT_LT(inward.system.vertex(0).position.y, 0.375f);
}

TEST(ParticleOperations, SizeAndColourRunFromBirthToDeath) {
    ScriptedRandom spread_free([](int) { return 5000; });
    RandomScope scope(&spread_free);
    EmitterDesc d = point_desc(1, 4, 0.5f);
    d.remove_op = 16;  // keep it to look at its end values
    d.start_size = 2.0f;
    d.end_size = 0.5f;
    d.birth_colour = 0xFF204060;
    d.death_colour = 0x10FF0000;
    Rig rig(d);
    rig.system.distance_factor = 0.5f;
    rig.step(0.0f);  // born with its whole life: t = 1
    ASSERT_EQ(rig.system.count(), 1);
    EXPECT_FLOAT_EQ(rig.system.vertex(0).size, 2.0f * 0.5f);
    EXPECT_EQ(rig.system.vertex(0).colour, 0xFF204060u);
    rig.system.set_emission(0);
    rig.step(0.25f);  // half way
    EXPECT_FLOAT_EQ(rig.system.vertex(0).size, 1.25f * 0.5f);
    EXPECT_EQ(rig.system.vertex(0).colour, 0x878F2030u);
    rig.step(0.25f);  // t = 0
    EXPECT_FLOAT_EQ(rig.system.vertex(0).size, 0.5f * 0.5f);
    EXPECT_EQ(rig.system.vertex(0).colour, 0x10FF0000u);
    rig.step(0.25f);  // past its death the lerp runs below 0 and keeps its low bytes
    EXPECT_EQ(rig.system.vertex(0).colour, 0x996EE0D0u);
}

TEST(ParticleOperations, LifeOfZeroOrLessEndsAtOnce) {
    // Life 0 (and below) at birth: no infinite inverse, end values, gone that frame.
    for (float life : {0.0f, -0.25f}) {
        ScriptedRandom spread_free([](int) { return 5000; });
        RandomScope scope(&spread_free);
        EmitterDesc d = point_desc(1, 4, life);
        d.remove_op = 16;
        d.start_size = 2.0f;
        d.end_size = 0.5f;
        d.birth_colour = 0xFFFFFFFF;
        d.death_colour = 0x00000000;
        Rig kept(d);
        kept.step(0.125f);
        EXPECT_EQ(kept.system.particle(0).inverse_life, 0.0f);
        EXPECT_FLOAT_EQ(kept.system.vertex(0).size, 0.5f);
        EXPECT_EQ(kept.system.vertex(0).colour, 0u);
        d.remove_op = OP_REMOVE_DEAD;
        Rig removed(d);
        removed.step(0.125f);
        EXPECT_EQ(removed.system.count(), 0);
    }
    // A life that runs out exactly at the end of a frame goes in that frame.
    ScriptedRandom spread_free([](int) { return 5000; });
    RandomScope scope(&spread_free);
    Rig exact(point_desc(1, 4, 0.5f));
    exact.step(0.25f);
    exact.system.set_emission(0);
    EXPECT_EQ(exact.system.count(), 1);
    exact.step(0.25f);
    EXPECT_EQ(exact.system.count(), 0);
}

// Three births in one frame (rate 16, 0.125 s), each with a life picked by
// its eighteenth draw: +1 or +2 alive, -1 dead.
TEST(ParticleOperations, RemoveDeadFillsHolesFromTheEnd) {
    struct Case {
        const char* what;
        int life_draws[3];
        std::vector<float> lives_left;  // in slot order afterwards
    };
    const Case cases[] = {
        {"all dead", {4000, 4000, 4000}, {}},
        {"last dead", {6000, 7000, 4000}, {0.875f, 1.875f}},
        {"middle dead", {6000, 4000, 7000}, {0.875f, 1.875f}},
        {"first dead", {4000, 6000, 7000}, {1.875f, 0.875f}},
    };
    for (const Case& c : cases) {
        ScriptedRandom lives([&](int n) { return n % 18 == 17 ? c.life_draws[n / 18] : 5000; });
        RandomScope scope(&lives);
        EmitterDesc d = point_desc(16, 10, 0.0f);
        d.life_spread = 10.0f;
        Rig rig(d);
        rig.step(0.125f);
        ASSERT_EQ(lives.draws, 54) << c.what;
        ASSERT_EQ(rig.system.count(), std::int32_t(c.lives_left.size())) << c.what;
        for (std::size_t i = 0; i < c.lives_left.size(); ++i) {
            EXPECT_NEAR(rig.system.particle(std::int32_t(i)).life, c.lives_left[i], 1e-5f)
                << c.what << ", slot " << i;
        }
    }
}

TEST(ParticleOperations, OrbitPlacesTheVertexAtTheTurnedOffset) {
    ScriptedRandom spread_free([](int) { return 5000; });
    RandomScope scope(&spread_free);
    EmitterDesc d = point_desc(-1, 1, 10.0f);
    d.integrate_op = OP_INTEGRATE_ORBIT;
    d.orbit_axis = {0.0f, 0.0f, 1.0f};
    d.orbit_radius = 0.2f;
    d.speed = 1.0f;
    d.polar_offset = DEG_90;
    d.azimuth_offset = DEG_90;
    Rig still(d);  // no tumble: the vertex is the particle plus the offset
    still.step(0.125f, 3);
    const Particle& p = still.system.particle(0);
    EXPECT_NEAR(p.position.y, 0.375f, 1e-6f);  // the particle itself moves
    EXPECT_NEAR(still.system.vertex(0).position.y, p.position.y, 1e-6f);
    EXPECT_NEAR(still.system.vertex(0).position.z, p.position.z + 0.2f, 1e-6f);

    d.yaw_rate = DEG_90 * 4.0f;  // a quarter turn in 0.25 s, about the vertical
    Rig turning(d);
    turning.step(0.125f, 2);
    EXPECT_NEAR(std::fabs(turning.system.vertex(0).position.x), 0.2f, 1e-5f);
    EXPECT_NEAR(turning.system.vertex(0).position.z, 0.0f, 1e-5f);
}

}  // namespace
