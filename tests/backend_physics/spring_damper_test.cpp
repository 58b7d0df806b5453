#include "backend/physics/spring_damper.h"

#include <gtest/gtest.h>

#include <cmath>

#include "backend/physics/actor.h"
#include "tests/backend_physics/scene_fixture.h"

namespace physics::testing {
namespace {

TEST(SpringDamperForce, RampsToItsMaximumOnEitherSide) {
    const LinearSpring spring{0.1f, 0.2f, 0.4f, 3.0f, 5.0f};
    const LinearSpring step{0.025f, 0.025f, 0.025f, 0.5f, 0.5f};  // saturated at once
    const LinearDamper damper{0.1f, 0.2f, 1.0f, 2.0f};
    const LinearDamper sudden{0.0f, 0.0f, 1.0f, 2.0f};
    struct Case {
        float got;
        float expected;
    };
    const Case cases[] = {
        {spring_force(spring, 0.2f), 0.0f},    {spring_force(spring, 0.3f), 2.5f},
        {spring_force(spring, 0.4f), 5.0f},    {spring_force(spring, 3.0f), 5.0f},
        {spring_force(spring, 0.15f), -1.5f},  {spring_force(spring, 0.0f), -3.0f},
        {spring_force(step, 0.025f), 0.0f},    {spring_force(step, 0.0251f), 0.5f},
        {spring_force(step, 0.0249f), -0.5f},  {damper_force(damper, 0.0f), 0.0f},
        {damper_force(damper, 0.1f), 1.0f},    {damper_force(damper, 0.3f), 2.0f},
        {damper_force(damper, -0.05f), -0.5f}, {damper_force(damper, -1.0f), -1.0f},
        {damper_force(sudden, 0.001f), 2.0f},  {damper_force(sudden, -0.001f), -1.0f},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_NEAR(cases[i].got, cases[i].expected, 1e-5f) << "case " << i;
}

class SpringDamperTest : public ::testing::Test, public SceneFixture {};

// A 1 kg ball hung from a point of the world on a spring that gives 20 N per metre of stretch
// settles where the spring carries its weight, 0.49 m past the relaxed length.
TEST_F(SpringDamperTest, HangsABodyFromTheWorldWhereTheSpringCarriesIt) {
    Actor* ball = scene->create_actor(actor_at({0, -1, 0}, sphere_shape(0.1f), 1.0f));
    ball->update_mass_from_shapes(1.0f / (4.0f / 3.0f * 3.14159265f * 0.001f));
    ASSERT_NEAR(ball->mass(), 1.0f, 1e-3f);
    SpringDamper* effector = scene->create_spring_damper();
    effector->set_linear_spring({0.5f, 1.0f, 3.0f, 10.0f, 40.0f});
    effector->set_linear_damper({1.0f, 1.0f, 5.0f, 5.0f});
    effector->set_bodies(ball, {0, -1, 0}, nullptr, {0, 0, 0});
    ASSERT_TRUE(effector->attached());
    run(800);
    EXPECT_NEAR(ball->global_position().y, -1.0f - 0.4905f, 0.01f);
    EXPECT_NEAR(ball->global_position().x, 0.0f, 1e-4f);
    EXPECT_NEAR(effector->point(1).y, 0.0f, 1e-6f);

    // Its body released, the effector holds nothing and stepping goes on.
    scene->release_actor(ball);
    EXPECT_FALSE(effector->attached());
    run(2);

    Actor* other = scene->create_actor(actor_at({0, 0, 0}, sphere_shape(0.1f), 1.0f));
    SceneFixture elsewhere;
    Actor* stranger = elsewhere.scene->create_actor(actor_at({0, 1, 0}, sphere_shape(0.1f), 1.0f));
    effector->set_bodies(other, {0, 0, 0}, stranger, {0, 1, 0});
    EXPECT_FALSE(effector->attached());  // a body of another scene
}

// A body at rest falls asleep soon; woken with a wake counter it stays awake that long.
TEST_F(SpringDamperTest, WakeCounterKeepsABodyAwakeThatLong) {
    scene->create_actor(actor_at({0, -0.5f, 0}, box_shape({5, 0.5f, 5}), 0.0f));
    Actor* crate = scene->create_actor(actor_at({0, 0.2f, 0}, box_shape({0.2f, 0.2f, 0.2f}), 1.0f));
    run(80);
    ASSERT_TRUE(crate->is_sleeping());
    crate->wake_up(2.0f);
    run(120);  // 1.5 s
    EXPECT_FALSE(crate->is_sleeping());
    run(120);
    EXPECT_TRUE(crate->is_sleeping());
}

}  // namespace
}  // namespace physics::testing
