/*
 * Checks EngineObject's step and pose helpers, how ObjectParts lays out parts for each kind of
 * set-up, an actor's list of query results, the defaults of EffectParams, a mesh part's model
 * binding, and swapping an object's parts. Every test but the ReplaceParts ones builds what it
 * needs locally. The ReplaceParts tests read the shared fakes call log, and their fixture clears
 * it on tear-down so each test sees only its own calls. Matrix checks read Matrix4 as 16 floats,
 * with the translation in m[12..14] and the forward axis in row 2.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "fakes.h"
#include "kernel/interfaces.h"
#include "scene/effect_params.h"
#include "scene/engine_object.h"
#include "scene/object_parts.h"

namespace {

using fakes::FakePhysicObject;

// A quarter turn, π/2 radians, used as a starting yaw so forward, backward and left steps can be
// checked against turned axes.
constexpr float QUARTER = static_cast<float>(M_PI / 2);

// One row per step method: the yaw it starts from, and the position and pitch, yaw and roll
// expected after a single call with amount 1.
struct StepCase {
    const char* name;
    // Pointer to an EngineObject member taking an amount and a second integer; the loop always
    // passes 0 for the integer.
    void (EngineObject::*step)(float, std::uint32_t);
    float yaw;
    Vector3 position;
    float pitch, yaw_after, roll;
};

// At yaw 0, forward is +z, right is +x and up is +y. At yaw π/2, forward lands on −x, backward on
// +x and left on −z. That fits a forward axis of (−sin yaw, 0, cos yaw), the same axis the
// transform test reads from row 2.
TEST(EngineObjectSteps, EachStepMovesOrTurnsByItsArgument) {
    const StepCase cases[] = {
        {"up", &EngineObject::move_up, 0, {0, 1, 0}, 0, 0, 0},
        {"down", &EngineObject::move_down, 0, {0, -1, 0}, 0, 0, 0},
        {"left", &EngineObject::move_left, 0, {-1, 0, 0}, 0, 0, 0},
        {"right", &EngineObject::move_right, 0, {1, 0, 0}, 0, 0, 0},
        {"forward", &EngineObject::move_forward, 0, {0, 0, 1}, 0, 0, 0},
        {"forward turned", &EngineObject::move_forward, QUARTER, {-1, 0, 0}, 0, QUARTER, 0},
        {"backward turned", &EngineObject::move_backward, QUARTER, {1, 0, 0}, 0, QUARTER, 0},
        {"left turned", &EngineObject::move_left, QUARTER, {0, 0, -1}, 0, QUARTER, 0},
        {"yaw+", &EngineObject::yaw_increase, 0, {0, 0, 0}, 0, 1, 0},
        {"yaw-", &EngineObject::yaw_decrease, 0, {0, 0, 0}, 0, -1, 0},
        {"pitch+", &EngineObject::pitch_increase, 0, {0, 0, 0}, 1, 0, 0},
        {"pitch-", &EngineObject::pitch_decrease, 0, {0, 0, 0}, -1, 0, 0},
        {"roll-", &EngineObject::roll_decrease, 0, {0, 0, 0}, 0, 0, -1},
        {"roll+", &EngineObject::roll_increase, 0, {0, 0, 0}, 0, 0, 1},
    };
    for (const StepCase& c : cases) {
        // A fresh object per row, so one row's step never carries over into the next.
        EngineObject object;
        object.yaw = c.yaw;
        (object.*c.step)(1.0f, 0);
        // A tolerance rather than exact equality because cos(π/2) in float is not exactly zero,
        // which leaves a tiny residue on the other axis of the turned rows.
        EXPECT_NEAR(object.position.x, c.position.x, 1e-6f) << c.name;
        EXPECT_NEAR(object.position.y, c.position.y, 1e-6f) << c.name;
        EXPECT_NEAR(object.position.z, c.position.z, 1e-6f) << c.name;
        EXPECT_FLOAT_EQ(object.pitch, c.pitch) << c.name;
        EXPECT_FLOAT_EQ(object.yaw, c.yaw_after) << c.name;
        EXPECT_FLOAT_EQ(object.roll, c.roll) << c.name;
    }
}

// Covers three things: an object with no parts set up, how set_position's flag controls the world
// matrix, and roll not entering that matrix.
TEST(EngineObjectTransform, WorldTransformFollowsPoseButNotRoll) {
    EngineObject object;
    object.update_transform();  // no parts: nothing to write, nothing breaks
    // With no parts, get_type answers 0 and find_type answers RESULT_FAIL instead of reading a
    // part.
    EXPECT_EQ(object.get_type(0), 0u);
    EXPECT_EQ(object.find_type(0), RESULT_FAIL);

    object.parts->setup_parts(nullptr);
    // The forward row checked below matches a yaw of 0.6, so the second argument is the yaw.
    object.set_rotation(0.0f, 0.6f);
    object.set_position(1, 2, 3, true);
    const Matrix4& world = object.parts->world_transforms[0];
    EXPECT_FLOAT_EQ(world.m[12], 1.0f);
    EXPECT_FLOAT_EQ(world.m[13], 2.0f);
    EXPECT_FLOAT_EQ(world.m[14], 3.0f);
    // Row 2 is the forward axis, along which move_forward goes.
    const Vector3 forward = matrix4_row2(&world);
    EXPECT_NEAR(forward.x, -std::sin(0.6f), 1e-6f);
    EXPECT_NEAR(forward.z, std::cos(0.6f), 1e-6f);
    // The whole matrix is compared element by element after roll_increase, so any roll term in the
    // world transform would fail here.
    const Matrix4 before = world;
    object.roll_increase(0.9f);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(world.m[i], before.m[i]);
    // With the flag false the world matrix is not rewritten: m[12] keeps the 1 from the earlier
    // call.
    object.set_position(7, 7, 7, false);
    EXPECT_FLOAT_EQ(world.m[12], 1.0f);
}

// Looking from the origin straight up gives a pitch of π/2. The yaw comes out as negative zero,
// equal to 0 but with its sign bit set, which is why signbit is checked on its own.
TEST(EngineObjectTransform, LookStraightUpHasNoDivisionByZero) {
    EngineObject object;
    object.look_at(0, 5, 0);
    EXPECT_FLOAT_EQ(object.pitch, QUARTER);
    EXPECT_EQ(object.yaw, 0.0f);
    EXPECT_TRUE(std::signbit(object.yaw));
    EXPECT_FLOAT_EQ(object.target.y, 5.0f);
    // A target at the object's own position has no direction at all, and pitch must still not
    // become NaN.
    object.look_at(0, 0, 0);
    EXPECT_FALSE(std::isnan(object.pitch));
}

// Part counts per set-up: none gives 1, a default PhysicRopeDesc gives 20, and a cloth gives width
// × height, here 3 × 4 = 12.
TEST(ObjectPartsSetup, TableOfShapes) {
    // No set-up: a camera's single identity part.
    ObjectParts camera;
    camera.setup_parts(nullptr);
    ASSERT_EQ(camera.part_count, 1u);
    EXPECT_FLOAT_EQ(camera.world_transforms[0].m[0], 1.0f);
    EXPECT_FLOAT_EQ(camera.part_scales[0], 1.0f);

    // A rope: one zeroed, identity part per segment.
    PhysicRopeDesc rope;
    ObjectSetup rope_setup;
    rope_setup.physic = &rope;
    ObjectParts rope_parts;
    rope_parts.setup_parts(&rope_setup);
    ASSERT_EQ(rope_parts.part_count, 20u);
    for (std::uint32_t i = 0; i < 20; ++i) {
        EXPECT_EQ(rope_parts.type_ids[i], 0u);
        EXPECT_EQ(rope_parts.part_flags[i], 0u);
        // m[15] is 1 in an identity matrix; a zeroed part would have 0 there.
        EXPECT_FLOAT_EQ(rope_parts.initial_transforms[i].m[15], 1.0f);
    }

    PhysicClothDesc cloth;
    cloth.width = 3;
    cloth.height = 4;
    ObjectSetup cloth_setup;
    cloth_setup.physic = &cloth;
    ObjectParts cloth_parts;
    cloth_parts.setup_parts(&cloth_setup);
    EXPECT_EQ(cloth_parts.part_count, 12u);
}

// setup_parts rewrites each child's transform in place to an absolute one, child × parent. For a
// that is its y-rotation with x = 1, then shifted by the parent's x = 10. b's (0, 2, 0) becomes
// (10, 2, 0).
TEST(ObjectPartsSetup, ChildTransformsBecomeAbsolute) {
    ObjectSetup parent, a, b;
    parent.type_id = 40;
    a.type_id = 41;
    b.type_id = 42;
    matrix4_translation(&parent.transform, 10, 0, 0);
    matrix4_rotation_y(&a.transform, 0.5f);
    a.transform.m[12] = 1;
    matrix4_translation(&b.transform, 0, 2, 0);
    Matrix4 expected_a;
    // The expected result is worked out before setup_parts runs, because a.transform is
    // overwritten by it.
    matrix4_multiply(&expected_a, &a.transform, &parent.transform);
    parent.children = {&a, &b};

    ObjectParts parts;
    parts.setup_parts(&parent);
    // Parts run in set-up order: parent 0, a 1, b 2.
    ASSERT_EQ(parts.part_count, 3u);
    EXPECT_EQ(parts.type_ids[0], 40u);
    EXPECT_EQ(parts.type_ids[2], 42u);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(a.transform.m[i], expected_a.m[i]);
        EXPECT_EQ(parts.world_transforms[1].m[i], expected_a.m[i]);
        EXPECT_EQ(parts.initial_transforms[1].m[i], expected_a.m[i]);
    }
    EXPECT_FLOAT_EQ(b.transform.m[12], 10.0f);
    EXPECT_EQ(parts.get_setup(2), &b);
    // An index past the last part gives no set-up.
    EXPECT_EQ(parts.get_setup(3), nullptr);

    Vector3 axis(7, 7, 7);
    // Index 3 is out of range, so the output keeps the 7 it held. Part 1's forward x is sin 0.5
    // from a's rotation.
    parts.get_forward_axis(&axis, 3);
    EXPECT_FLOAT_EQ(axis.x, 7.0f);
    parts.get_forward_axis(&axis, 1);
    EXPECT_NEAR(axis.x, std::sin(0.5f), 1e-6f);
    Vector3 position(7, 7, 7);
    get_part_position(&parts, &position, 3);
    EXPECT_FLOAT_EQ(position.x, 7.0f);
    get_part_position(&parts, &position, 1);
    // 11 = a's own x of 1 plus the parent's 10.
    EXPECT_FLOAT_EQ(position.x, 11.0f);
}

// add_query_result stores its own copy of each hit, and a true second argument drops earlier
// results first, taking the count from 5 to 1. first_query_result and next_query_result walk the
// stored copies with one cursor.
TEST(ActorQueries, ResultsAreOwnCopiesWalkedByACursor) {
    fakes::RecordingActor actor;
    QueryHit hit;
    for (int i = 0; i < 5; ++i) {
        hit.part_index = i;
        actor.add_query_result(&hit, false);
    }
    EXPECT_EQ(actor.query_count, 5u);
    hit.part_index = 9;
    actor.add_query_result(&hit, true);
    ASSERT_EQ(actor.query_count, 1u);
    hit.part_index = 10;
    actor.add_query_result(&hit, false);
    // Changing the source record after the fact leaves the results alone.
    hit.part_index = 99;
    QueryHit* first = actor.first_query_result();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->part_index, 9u);
    EXPECT_EQ(actor.next_query_result()->part_index, 10u);
    EXPECT_EQ(actor.next_query_result(), nullptr);
    // Past the end the cursor is back at the first entry.
    EXPECT_EQ(actor.next_query_result()->part_index, 9u);
}

TEST(EffectParamsBlock, StartsZeroWithUnitSpeed) {
    EffectParams params;
    // The transform starts all zeros, not as an identity matrix.
    for (float e : params.transform.m) EXPECT_EQ(e, 0.0f);
    EXPECT_FLOAT_EQ(params.speed_scale, 1.0f);
    EXPECT_FLOAT_EQ(params.emit_radius, 0.0f);
    EXPECT_EQ(params.command, EFFECT_COMMAND_NONE);
}

// set_model refuses a null model and an index of 1 on the one-part set-up, and accepts index 0. A
// three-material model then gets white tints, with colours[2].g = 1, and an identity transform,
// with m[5] = 1.
TEST(MeshPartModels, SetModelGivesWhiteTintsPerMaterial) {
    fakes::FakeMeshPart mesh;
    ObjectParts parts;
    parts.setup_parts(nullptr);
    mesh.attach(&parts);
    fakes::FakeModel model(3);
    EXPECT_EQ(mesh.set_model(nullptr, 0), RESULT_FAIL);
    EXPECT_EQ(mesh.set_model(&model, 1), RESULT_FAIL);
    ASSERT_EQ(mesh.set_model(&model, 0), RESULT_OK);
    EXPECT_FLOAT_EQ(mesh.entries[0].colours[2].g, 1.0f);
    EXPECT_FLOAT_EQ(mesh.transforms[0].m[5], 1.0f);
}

// Swapping parts keeps the pose and rebuilds the new record's body.
class ReplaceParts : public ::testing::Test {
protected:
    void TearDown() override { fakes::calls().clear(); }
};

// replace_parts copies the old world pose into the new parts and into the new physic object's
// active pose. It calls release_body on the old body before set_active_pose on the new one, both
// for part 0. The old parts stay with the caller, unchanged, and the test deletes them.
TEST_F(ReplaceParts, KeepsThePoseAndReleasesTheOldBody) {
    fakes::calls().clear();
    EngineObject object;
    FakePhysicObject old_physic, new_physic;
    object.parts->setup_parts(nullptr);
    object.parts->physic = &old_physic;
    object.set_position(3, 4, 5, true);
    ObjectParts* old_parts = object.parts;

    auto* fresh = new ObjectParts();
    fresh->setup_parts(nullptr);
    fresh->physic = &new_physic;
    EXPECT_EQ(object.replace_parts(fresh), RESULT_OK);
    EXPECT_EQ(object.parts, fresh);
    EXPECT_FLOAT_EQ(fresh->world_transforms[0].m[13], 4.0f);
    EXPECT_FLOAT_EQ(new_physic.active_pose.m[14], 5.0f);
    ASSERT_EQ(fakes::calls().size(), 2u);
    EXPECT_EQ(fakes::calls()[0], "release_body 0");
    EXPECT_EQ(fakes::calls()[1], "set_active_pose 0");
    EXPECT_FLOAT_EQ(old_parts->world_transforms[0].m[12], 3.0f);
    delete old_parts;
}

// A default EngineObject's parts have no part set up, so the swap makes no physic call at all.
TEST_F(ReplaceParts, EmptyOldPartsPoseNothing) {
    EngineObject object;
    FakePhysicObject new_physic;
    ObjectParts* old_parts = object.parts;
    auto* fresh = new ObjectParts();
    fresh->physic = &new_physic;
    EXPECT_EQ(object.replace_parts(fresh), RESULT_OK);
    EXPECT_TRUE(fakes::calls().empty());
    delete old_parts;
}

}  // namespace
