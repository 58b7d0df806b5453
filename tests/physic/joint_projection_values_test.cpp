// Every joint creator asks for the projection that keeps its machine in one
// piece: the balance boards, fans, swings and the cannon hang on projected
// hinges, ropes on projected ball joints, and sails on what their description
// asks for.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "backend/physics/actor.h"
#include "backend/physics/joint.h"
#include "backend/physics/scene.h"
#include "physic/physic_desc.h"
#include "physic/physic_object_impl.h"
#include "scene/object_parts.h"
#include "tests/backend_physics/scene_fixture.h"
#include "tests/physic/physic_fixture.h"
#include "tests/physic/rope_sail_descs.h"

namespace {

using physics::Vec3;

// These are the two projection modes the cases expect: the slider and the unprojected sail must
// report NONE, and every other creator POINT.
constexpr std::uint32_t NONE = physics::PROJECTION_NONE;
constexpr std::uint32_t POINT = physics::PROJECTION_POINT_MIN_DISTANCE;
constexpr float SDK_ANGLE = 0.0872665f;  // the SDK's default projection angle

// Two parts each get a 0.2 m sphere body in the upper scene, at x = 0 and x = 1, so creators that
// join part 0 to part 1, or bodies[0] to bodies[1], have two actors to link.
class JointProjectionValues : public physic_testing::PhysicFixture {
protected:
    void SetUp() override {
        PhysicFixture::SetUp();
        parts.part_count = 2;
        object.init(&parts);
        for (std::uint32_t i = 0; i < 2; ++i) {
            auto body = std::make_unique<PhysicBody>();
            body->primary_actor = physic.upper_scene->create_actor(physics::testing::actor_at(
                {static_cast<float>(i), 0.0f, 0.0f}, physics::testing::sphere_shape(0.2f), 1.0f));
            body->primary_scene = physic.upper_scene;
            // The object gets only the raw pointer while bodies keeps ownership, so every
            // PhysicBody lives as long as the fixture and the joints made on it.
            object.set_body(body.get(), i);
            bodies.push_back(std::move(body));
        }
    }

    // Joints of both scenes, in the order they were made.
    std::vector<physics::Joint*> all_joints() const {
        // Joints are gathered from both scenes, so they are counted wherever a creator puts them.
        // The test reads the entries past the old count as the new ones.
        std::vector<physics::Joint*> out;
        for (physics::Scene* scene : {physic.upper_scene, physic.lower_scene})
            for (std::uint32_t i = 0; i < scene->joint_count(); ++i) out.push_back(scene->joint(i));
        return out;
    }

    // Only the joint kind and the projection switch vary. Distance 0.05 and angle 0.08 are set
    // either way, so a projected sail must report them and an unprojected one must ignore them.
    static PhysicClothDesc sail(std::uint32_t joint_kind, bool projection) {
        PhysicClothDesc cloth;
        physic_testing::fill_sail(cloth, 2, 2);
        cloth.joint_kind = joint_kind;
        cloth.limit = 0.5f;
        cloth.twist_limit = 0.5f;
        cloth.projection = projection ? 1 : 0;
        cloth.projection_distance = 0.05f;
        cloth.projection_angle = 0.08f;
        return cloth;
    }

    ObjectParts parts;
    PhysicObjectImpl object;
    std::vector<std::unique_ptr<PhysicBody>> bodies;
};

TEST_F(JointProjectionValues, EachCreatorAsksForItsProjection) {
    const Vector3 axis(0, 1, 0), anchor(0.5f, 0, 0);
    PhysicRopeDesc rope;
    physic_testing::fill_rope(rope, Vector3(0, 5, 0), Vector3(4, 5, 0), 4);
    PhysicClothDesc hinged = sail(1, true), balled = sail(2, true), loose = sail(1, false);

    struct Case {
        const char* creator;
        std::function<void()> make;
        // joints is how many joints one call of make must add, counted over both scenes.
        std::size_t joints;
        std::uint32_t mode;
        float distance;
        float angle;  // checked on hinges only: a ball joint has no axis to put back
    };
    // A four-segment rope from fill_rope adds five joints, and a 2x2 sail adds twelve. The angle
    // of 0 given for the ball-joint sail is never compared, since the angle is checked on revolute
    // joints only.
    const Case cases[] = {
        {"hinge about the body's x axis", [&] { object.create_hinge_local_x(0); }, 1, POINT, 0.001f,
         SDK_ANGLE},
        {"hinge about the world's y axis", [&] { object.create_hinge_world_y(0); }, 1, POINT,
         0.001f, SDK_ANGLE},
        {"hinge across the body's x axis", [&] { object.create_hinge_local(0); }, 1, POINT, 0.001f,
         SDK_ANGLE},
        {"hinge between two parts", [&] { object.create_hinge_between(0, 1, &axis, &anchor); }, 1,
         POINT, 0.001f, SDK_ANGLE},
        {"hinge between two bodies",
         [&] { object.create_hinge_between_at(bodies[0].get(), bodies[1].get(), &axis, &anchor); },
         1, POINT, 0.001f, SDK_ANGLE},
        {"slider", [&] { object.create_slider(&axis, 0.5f, 0.5f, 0, 1, false); }, 1, NONE, 0.0f,
         SDK_ANGLE},
        {"rope", [&] { build(rope); }, 5, POINT, 0.001f, SDK_ANGLE},
        {"projected sail of hinges", [&] { build(hinged); }, 12, POINT, 0.05f, 0.08f},
        {"projected sail of ball joints", [&] { build(balled); }, 12, POINT, 0.05f, 0.0f},
        {"sail without projection", [&] { build(loose); }, 12, NONE, 0.0f, SDK_ANGLE},
    };
    // All cases run on the same object and scenes, so joints from earlier cases remain. Counting
    // before and after each make isolates what that creator added.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.creator);
        const std::size_t before = all_joints().size();
        c.make();
        const std::vector<physics::Joint*> joints = all_joints();
        // A wrong count ends the whole test here, before the loop below reads projections from
        // joints that may not belong to this creator.
        ASSERT_EQ(joints.size() - before, c.joints);
        for (std::size_t i = before; i < joints.size(); ++i) {
            const physics::JointProjection& p = joints[i]->projection();
            EXPECT_EQ(p.mode, c.mode);
            EXPECT_FLOAT_EQ(p.distance, c.distance);
            if (joints[i]->kind() == physics::JointKind::revolute)
                EXPECT_FLOAT_EQ(p.angle, c.angle);
        }
    }
}

}  // namespace
