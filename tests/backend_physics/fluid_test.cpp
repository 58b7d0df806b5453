#include "backend/physics/fluid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "backend/physics/cooking.h"
#include "tests/backend_physics/scene_fixture.h"

namespace physics::testing {
namespace {

// The 27 particles of a 3 x 3 x 3 block at rest spacing, lowest at y.
FluidDesc blob(float y) {
    FluidDesc d;
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j)
            for (int k = 1; k <= 3; ++k) d.particles.push_back({0.1f * i, y + 0.1f * j, 0.1f * k});
    return d;
}

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Largest horizontal distance of a particle from the blob's middle.
float spread(const std::vector<Vec3>& particles) {
    float widest = 0.0f;
    for (const Vec3& p : particles) widest = std::max(widest, std::hypot(p.x - 0.2f, p.z - 0.2f));
    return widest;
}

std::shared_ptr<TriangleMesh> square_floor(float half) {
    const std::vector<Vec3> points = {
        {-half, 0, -half}, {half, 0, -half}, {-half, 0, half}, {half, 0, half}};
    const std::vector<std::uint32_t> indices = {0, 2, 1, 1, 2, 3};
    return cook_triangle_mesh(points, indices);
}

class FluidTest : public ::testing::Test, public SceneFixture {};

// Dropped from a metre up onto a floor (a box, or a triangle mesh as the level's floors are),
// the blob lands, spreads out and stays above the floor; none of its particles is lost or goes
// non-finite.
TEST_F(FluidTest, BlobFallsLandsAndSpreadsOnTheFloor) {
    for (bool mesh : {false, true}) {
        SCOPED_TRACE(mesh ? "mesh floor" : "box floor");
        SceneFixture world;
        ActorDesc floor;
        if (mesh) {
            ShapeDesc s;
            s.kind = ShapeKind::mesh;
            s.mesh = square_floor(5.0f);
            floor.shapes.push_back(s);
        } else {
            floor = actor_at({0, -0.5f, 0}, box_shape({5, 0.5f, 5}), 0.0f);
        }
        ASSERT_NE(world.scene->create_actor(floor), nullptr);
        Fluid* fluid = world.scene->create_fluid(blob(1.0f));
        ASSERT_NE(fluid, nullptr);
        const float start_spread = spread(fluid->particles());
        float lowest = 1.0f;
        for (int i = 0; i < 320; ++i) {
            world.run(1);
            ASSERT_EQ(fluid->particles().size(), 27u);
            for (std::uint32_t k = 0; k < 27; ++k) {
                const Vec3 p = fluid->particles()[k];
                ASSERT_TRUE(finite(p) && finite(fluid->velocity(k))) << "step " << i;
                lowest = std::min(lowest, p.y);
            }
        }
        EXPECT_GE(lowest, 0.0f);  // never through the floor
        float highest = 0.0f;
        for (const Vec3& p : fluid->particles()) highest = std::max(highest, p.y);
        EXPECT_LT(highest, 0.25f);  // it has landed and lies low
        EXPECT_GT(spread(fluid->particles()), 1.5f * start_spread);
    }
}

// Only the scene's static shapes hold the fluid: it falls past a moving body.
TEST_F(FluidTest, MovingBodiesDoNotHoldTheFluid) {
    Actor* plate = scene->create_actor(actor_at({0.2f, 0, 0.2f}, box_shape({2, 0.1f, 2}), 1.0f));
    plate->raise_body_flag(BODY_KINEMATIC);
    Fluid* fluid = scene->create_fluid(blob(0.5f));
    run(80);
    for (const Vec3& p : fluid->particles()) EXPECT_LT(p.y, -0.5f);
}

// The same fluid in two scenes moves the same to the last bit.
TEST_F(FluidTest, RunsAreTheSame) {
    SceneFixture other;
    for (SceneFixture* s : {static_cast<SceneFixture*>(this), &other})
        s->scene->create_actor(actor_at({0, -0.5f, 0}, box_shape({5, 0.5f, 5}), 0.0f));
    Fluid* a = scene->create_fluid(blob(0.3f));
    Fluid* b = other.scene->create_fluid(blob(0.3f));
    run(120);
    other.run(120);
    ASSERT_EQ(a->particles().size(), b->particles().size());
    EXPECT_EQ(std::memcmp(a->particles().data(), b->particles().data(),
                          a->particles().size() * sizeof(Vec3)),
              0);
}

// Particles that start on one point still part, and stay finite; bad values are refused; the
// particle count is capped and bad particles are left out.
TEST_F(FluidTest, CoincidentParticlesAndBadValues) {
    FluidDesc heap;
    heap.particles.assign(8, Vec3{0, 0, 0});
    Fluid* fluid = scene->create_fluid(heap);
    ASSERT_NE(fluid, nullptr);
    run(4);
    for (const Vec3& p : fluid->particles()) ASSERT_TRUE(finite(p));
    EXPECT_GT(std::fabs(fluid->particles()[0].x - fluid->particles()[7].x), 0.01f);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    FluidDesc bad = blob(0);
    bad.rest_particles_per_metre = 0.0f;
    EXPECT_EQ(scene->create_fluid(bad), nullptr);
    bad = blob(0);
    bad.stiffness = nan;
    EXPECT_EQ(scene->create_fluid(bad), nullptr);
    bad = blob(0);
    bad.kernel_radius_multiplier = -1.0f;
    EXPECT_EQ(scene->create_fluid(bad), nullptr);

    FluidDesc many;
    many.particles.assign(150, Vec3{0, 5, 0});
    many.particles[3] = {nan, 0, 0};
    EXPECT_EQ(scene->create_fluid(many)->particles().size(), 100u);
    many.max_particles = 10;
    EXPECT_EQ(scene->create_fluid(many)->particles().size(), 10u);
}

}  // namespace
}  // namespace physics::testing
