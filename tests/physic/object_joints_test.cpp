#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "backend/physics/actor.h"
#include "backend/physics/joint.h"
#include "backend/physics/scene.h"
#include "physic/physic_desc.h"
#include "physic/physic_object_impl.h"
#include "scene/object_parts.h"
#include "tests/physic/physic_fixture.h"

namespace {

using physics::Vec3;

class ObjectJointTest : public physic_testing::PhysicFixture {
protected:
    void SetUp() override {
        PhysicFixture::SetUp();
        parts.part_count = 3;
        object.init(&parts);
    }

    // A gravity-free box body in slot index at p, turned by the pose's rotation.
    PhysicBody* place(std::uint32_t index, Vec3 p, physics::Scene* scene,
                      const float* rotation = nullptr) {
        physics::ActorDesc d;
        physics::ShapeDesc box;
        box.kind = physics::ShapeKind::box;
        box.half_extents = {0.2f, 0.2f, 0.2f};
        d.shapes.push_back(box);
        d.body = physics::BodyDesc{};
        d.body->angular_damping = 0.0f;
        d.density = 1.0f;
        d.group = 2;
        d.pose.t = p;
        if (rotation)
            for (int i = 0; i < 9; ++i) d.pose.r[i] = rotation[i];
        auto body = std::make_unique<PhysicBody>();
        body->primary_actor = scene->create_actor(d);
        body->primary_actor->raise_body_flag(physics::BODY_DISABLE_GRAVITY);
        body->primary_scene = scene;
        PhysicBody* raw = body.get();
        bodies.push_back(std::move(body));
        if (index < 3) object.set_body(raw, index);
        return raw;
    }

    physics::Joint* joint(std::uint32_t id) {
        auto it = object.joints.find(id);
        return it == object.joints.end() ? nullptr : it->second.joint;
    }

    ObjectParts parts;
    PhysicObjectImpl object;
    std::vector<std::unique_ptr<PhysicBody>> bodies;
};

bool near(Vec3 a, Vec3 b, float eps) {
    return std::fabs(a.x - b.x) < eps && std::fabs(a.y - b.y) < eps && std::fabs(a.z - b.z) < eps;
}

TEST_F(ObjectJointTest, IdsCountUpSkipFailuresAndAreNeverReused) {
    place(0, {0, 0, 0}, physic.upper_scene);
    EXPECT_EQ(object.create_hinge_world_y(0), 1u);
    EXPECT_EQ(object.create_hinge_world_y(7), 0u);  // bad index
    EXPECT_EQ(object.create_hinge_world_y(1), 0u);  // empty slot
    EXPECT_EQ(object.create_hinge_local_x(0), 2u);
    object.release_joint(1);
    object.release_joint(1);  // a second release does nothing
    object.release_joint(0);
    EXPECT_EQ(physic.upper_scene->joint_count(), 1u);
    EXPECT_EQ(object.create_hinge_local(0), 3u);
    EXPECT_EQ(object.joints.size(), 2u);
}

// A body turned 90 degrees about Y has its own X axis along world -Z.
TEST_F(ObjectJointTest, WorldHingesTakeTheirAxisFromTheBody) {
    const float turned[9] = {0, 0, 1, 0, 1, 0, -1, 0, 0};
    place(0, {1, 2, 3}, physic.upper_scene, turned);
    const std::uint32_t local_x = object.create_hinge_local_x(0);
    const std::uint32_t across = object.create_hinge_local(0);
    const std::uint32_t world_y = object.create_hinge_world_y(0);
    EXPECT_TRUE(near(joint(local_x)->global_axis(), {0, 0, -1}, 1e-5f));
    EXPECT_TRUE(near(joint(across)->global_axis(), {1, 0, 0}, 1e-5f));
    EXPECT_TRUE(near(joint(world_y)->global_axis(), {0, 1, 0}, 1e-5f));
    EXPECT_TRUE(near(joint(local_x)->global_anchor(), {1, 2, 3}, 1e-5f));
    // A body whose X axis stands upright has no horizontal direction across it.
    const float upright[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};
    place(1, {0, 0, 0}, physic.upper_scene, upright);
    EXPECT_EQ(object.create_hinge_local(1), 0u);
}

// The body slides along the axis between its stops, measured from itself or from the other body.
TEST_F(ObjectJointTest, SliderStopsTheBodyAtBothEnds) {
    struct Case {
        bool from_other;
        float ahead_stop, behind_stop;
    };
    for (const Case& c : {Case{false, 3.5f, 1.5f}, Case{true, 4.5f, 2.5f}}) {
        SCOPED_TRACE(c.from_other);
        PhysicBody* body = place(0, {1, 2, 3}, physic.upper_scene);
        place(1, {4, 6, 4}, physic.upper_scene);
        const Vector3 axis(0, 0, 2);
        const std::uint32_t id = object.create_slider(&axis, 0.5f, 1.5f, 0, 1, c.from_other);
        ASSERT_NE(id, 0u);
        // Driven into each stop in turn, the body reaches it and never passes it.
        physics::Actor* a = body->primary_actor;
        for (float push : {4.0f, -4.0f}) {
            float furthest = a->global_position().z;
            for (int i = 0; i < 160; ++i) {
                a->add_force({0, 0, push * a->mass()});
                physic.upper_scene->simulate(physic_testing::STEP);
                const float z = a->global_position().z;
                furthest = push > 0 ? std::max(furthest, z) : std::min(furthest, z);
                ASSERT_LT(z, c.ahead_stop + 0.06f);
                ASSERT_GT(z, c.behind_stop - 0.06f);
                ASSERT_NEAR(a->global_position().x, 1.0f, 0.01f);
            }
            EXPECT_NEAR(furthest, push > 0 ? c.ahead_stop : c.behind_stop, 0.06f);
            EXPECT_NEAR(a->global_position().z, push > 0 ? c.ahead_stop : c.behind_stop, 0.06f);
        }
        object.release_joint(id);
    }
    const Vector3 zero;
    EXPECT_EQ(object.create_slider(&zero, 0.5f, 1.5f, 0, 1, false), 0u);
    const Vector3 axis(0, 0, 1);
    EXPECT_EQ(object.create_slider(&axis, 0.5f, 1.5f, 0, 9, true), 0u);  // no such other body
}

TEST_F(ObjectJointTest, HingeBetweenBodiesUsesTheActiveActorsScene) {
    // A two-scene body like the ball, and a body of the lower scene.
    PhysicBody* ball = place(3, {0, -20, 0}, physic.upper_scene);
    PhysicBody* twin = place(3, {0, -20, 0}, physic.lower_scene);
    ball->secondary_actor = twin->primary_actor;
    ball->secondary_scene = physic.lower_scene;
    PhysicBody* lid = place(3, {0, -19, 0}, physic.lower_scene);
    const Vector3 axis(1, 0, 0), anchor(0, -19.5f, 0);

    // While the upper scene is stepped the ball's active actor cannot meet the lid.
    EXPECT_EQ(object.create_hinge_between_at(ball, lid, &axis, &anchor), 0u);
    physic.upper_active = false;
    const std::uint32_t id = object.create_hinge_between_at(ball, lid, &axis, &anchor);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(joint(id)->actor(0), ball->secondary_actor);
    EXPECT_EQ(object.joints[id].scene, physic.lower_scene);
    const Vector3 turned(0, 0, 1);
    object.set_joint_vector(&turned, id);
    EXPECT_TRUE(near(joint(id)->global_axis(), {0, 0, 1}, 1e-5f));
    object.set_joint_vector(&turned, 99);  // unknown ids are ignored
    object.release_joint(id);
    EXPECT_EQ(physic.lower_scene->joint_count(), 0u);
    physic.upper_active = true;

    place(0, {0, 0, 0}, physic.upper_scene);
    place(1, {1, 0, 0}, physic.upper_scene);
    EXPECT_NE(object.create_hinge_between(0, 1, &axis, &anchor), 0u);
    EXPECT_EQ(object.create_hinge_between(0, 2, &axis, &anchor), 0u);
}

// Body a hangs on four springs under body b's points 5 cm above its own, with gravity off: it
// rises to the springs' relaxed length, 2.5 cm below them, and stays there, level and awake.
TEST_F(ObjectJointTest, SpringDampersHangBodyAUnderB) {
    PhysicBody* a = place(0, {0, 0, 0}, physic.upper_scene);
    a->primary_actor->clear_body_flag(physics::BODY_DISABLE_GRAVITY);
    a->primary_actor->update_mass_from_shapes(20.0f);  // about 1.3 kg
    physics::ActorDesc frame;                          // b: a static beam above
    physics::ShapeDesc beam;
    beam.kind = physics::ShapeKind::box;
    beam.half_extents = {0.5f, 0.05f, 0.5f};
    frame.shapes.push_back(beam);
    frame.pose.t = {0, 0.5f, 0};
    PhysicBody b;
    b.primary_actor = physic.upper_scene->create_actor(frame);
    object.set_body(&b, 1);

    object.attach_spring_dampers(0, 7);  // no such body
    object.attach_spring_dampers(0, 2);  // an empty slot
    EXPECT_EQ(physic.upper_scene->spring_damper_count(), 0u);
    object.attach_spring_dampers(0, 1);
    ASSERT_EQ(physic.upper_scene->spring_damper_count(), 4u);
    physics::Actor* hung = a->primary_actor;
    EXPECT_TRUE(hung->read_body_flag(physics::BODY_DISABLE_GRAVITY));

    auto run = [&](int substeps) {
        for (int i = 0; i < substeps; ++i) physic.upper_scene->simulate(physic_testing::STEP);
    };
    run(320);
    const Vec3 settled = hung->global_position();
    EXPECT_NEAR(settled.y, 0.025f, 0.003f);
    EXPECT_TRUE(near(settled, {0, settled.y, 0}, 1e-3f));
    EXPECT_NEAR(hung->global_pose().axis(1).y, 1.0f, 1e-4f);  // level
    run(320);
    EXPECT_TRUE(near(hung->global_position(), settled, 0.003f));
    const Vec3 v = hung->linear_velocity();
    EXPECT_LT(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), 0.05f);
    EXPECT_FALSE(hung->is_sleeping());
}

// Bodies of different scenes cannot be hung on each other.
TEST_F(ObjectJointTest, SpringDampersStayWithinOneScene) {
    place(0, {0, 0, 0}, physic.upper_scene);
    place(1, {0, 0.05f, 0}, physic.lower_scene);
    object.attach_spring_dampers(0, 1);
    EXPECT_EQ(physic.upper_scene->spring_damper_count(), 0u);
    EXPECT_EQ(physic.lower_scene->spring_damper_count(), 0u);
}

}  // namespace
