// The shared machine helpers: part geometry, properties, the hit walk and
// the kind's loop.

#include "game/actors/magnet.h"
#include "game/level/level.h"
#include "game/target_interface.h"
#include "machine_rig.h"
#include "scene/messages.h"

namespace actors_test {
namespace {

// Runs on the plain rig, whose fake bodies and hand-set poses never move, so every value checked
// below comes straight from what build was given.
class MachineActorTest : public MachineRig {};

TEST_F(MachineActorTest, PartGeometryGivesZeroForMissingParts) {
    // Two parts, of types 78 and 65, at (1,2,3) and (4,5,6); the only valid part indices are 0 and
    // 1, so index 2 and part 5 are out of range.
    auto* m = build(new Magnet(), {78, 65}, {v3(1, 2, 3), v3(4, 5, 6)});
    EXPECT_FLOAT_EQ(m->part_position(1).z, 6.0f);
    const Vector3 beyond = m->part_position(2);
    EXPECT_EQ(beyond.x, 0.0f);
    EXPECT_EQ(beyond.y, 0.0f);
    EXPECT_EQ(beyond.z, 0.0f);
    // Poses from build carry identity axes, so axis 2 of part 0 has z = 1; an axis index of 3 or a
    // part index past the count gives a zero vector instead.
    EXPECT_FLOAT_EQ(m->part_axis(0, 2).z, 1.0f);
    EXPECT_EQ(m->part_axis(5, 2).z, 0.0f);
    EXPECT_EQ(m->part_axis(0, 3).z, 0.0f);
    // find_part maps a type id to the index of the part carrying it, here 65 to 1, and gives no
    // value for a type the object lacks.
    EXPECT_EQ(m->find_part(65), std::optional<std::uint32_t>(1));
    EXPECT_FALSE(m->find_part(99).has_value());
}

// An effect the particle budget refused still gives a block to drive; the object is named.
TEST_F(MachineActorTest, RefusedEffectIsReportedWithItsObject) {
    auto* m = build(new Magnet(), {78}, {v3(0, 0, 0)});
    m->setup->object_id = 12;
    m->setup->type_name = "ACTOR_MAGNET";
    // refuse_from = 0 makes the fake treat every effect id from 0 up as refused, this one
    // included.
    static_cast<FakeParticles*>(m->parts->particles)->refuse_from = 0;
    EffectHandle effect;
    ::testing::internal::CaptureStderr();
    // Setup still succeeds and leaves a parameter block, while the refusal goes to stderr naming
    // the object id and type.
    EXPECT_TRUE(effect.setup(m->parts, "magnet field"));
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(effect.params, nullptr);
    EXPECT_NE(log.find("object 12 (ACTOR_MAGNET) has its effect \"magnet field\" made empty"),
              std::string::npos)
        << log;
}

TEST_F(MachineActorTest, PropertiesKeepDefaultsWhenMissingOrOfAnotherType) {
    auto* m = build(new Magnet(), {78}, {v3(0, 0, 0)});
    bool flag = true;
    std::string text = "keep";
    std::int32_t number = 5;
    // With no property map at all, the reader keeps the value it was handed.
    m->read_bool("active_on_startup", &flag);  // no map at all
    EXPECT_TRUE(flag);
    // The entry exists but as an integer, so the bool read keeps true; likewise the string-typed
    // "command" leaves the integer at 5, and the absent "behaviour" leaves the text.
    set_property(m, "active_on_startup", "integer", "0");
    set_property(m, "command", "string", "toggle");
    m->read_bool("active_on_startup", &flag);
    m->read_integer("command", &number);
    m->read_string("behaviour", &text);
    EXPECT_TRUE(flag);
    EXPECT_EQ(number, 5);
    EXPECT_EQ(text, "keep");
    // Only a read of the matching type takes the value.
    m->read_string("command", &text);
    EXPECT_EQ(text, "toggle");
}

TEST_F(MachineActorTest, HitWalkStartsAtTheFirstHitAndRewinds) {
    auto* m = build(new Magnet(), {78}, {v3(0, 0, 0)});
    build(new Actor(), {1, 1}, {v3(1, 0, 0), v3(2, 0, 0)});
    // The magnet's part is at the origin and the other actor's parts are at x = 1 and 2; the two
    // hits within radius 5 are that actor's parts 0 and 1.
    ASSERT_EQ(m->parts->find_objects_near_part(5.0f, 0, true), 2);
    std::vector<std::uint32_t> seen;
    // Returning false ends the walk after its first hit; the next walk starts again from the first
    // hit, not where this one stopped, which gives 0, 0, 1.
    m->for_each_hit([&](const QueryHit& hit) {
        seen.push_back(hit.part_index);
        return false;  // ends early
    });
    m->for_each_hit([&](const QueryHit& hit) {
        seen.push_back(hit.part_index);
        return true;
    });
    EXPECT_EQ(seen, (std::vector<std::uint32_t>{0, 0, 1}));
}

// Machines past the level's lookers make no query, and the first of them says so.
TEST_F(MachineActorTest, MachinesPastTheLookersOfALevelLookForNothing) {
    build(new Actor(), {1}, {v3(1, 0, 0)});
    auto* m = build(new Magnet(), {78}, {v3(0, 0, 0)});
    m->setup->type_name = "ACTOR_MAGNET";
    g_target->level = new Level();  // the target frees it
    LevelBudget& budget = g_target->level->budget;
    // One place short of the cap, so the first machine that looks fills it.
    budget.looking_machines = LEVEL_LOOKING_MACHINE_MAX - 1;
    EXPECT_EQ(m->look_near_part(5.0f, 0), 1);             // takes the last place
    EXPECT_EQ(m->look_near_point(v3(0, 0, 0), 5.0f), 1);  // and keeps it
    // Built after the budget is full, these two get 0 back and make no query; the second find past
    // the first must return npos, so only one "looks around" line is logged for both.
    auto* late = build(new Magnet(), {78}, {v3(0, 0, 0)});
    auto* later = build(new Magnet(), {78}, {v3(0, 0, 0)});
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(late->look_near_part(5.0f, 0), 0);
    EXPECT_EQ(later->look_near_point(v3(0, 0, 0), 5.0f), 0);
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(late->query_count, 0u);
    EXPECT_NE(log.find("looks around for nothing"), std::string::npos) << log;
    EXPECT_EQ(log.find("looks around", log.find("looks around") + 1), std::string::npos) << log;
    // The refused looks leave the count at the cap, not past it.
    EXPECT_EQ(budget.looking_machines, LEVEL_LOOKING_MACHINE_MAX);
}

TEST_F(MachineActorTest, LoopIsFetchedHeldOnceAndRetriedWhileMissing) {
    auto* first = build(new Magnet(), {78}, {v3(0, 0, 0)});
    first->init(1);
    // With no alias in the table, init leaves the shared loop empty, and a later machine's init
    // looks again.
    EXPECT_EQ(g_magnet_loop.buffer, nullptr);  // no alias yet: silent
    FakeBuffer* pull = add_sound("MAGNET_PULL");
    auto* second = build(new Magnet(), {78}, {v3(3, 0, 0)});
    second->init(1);
    // Once the alias exists, the second init fetches its buffer into the loop that all magnets
    // share.
    EXPECT_EQ(g_magnet_loop.buffer, pull);
    EXPECT_EQ(pull->plays, 0);  // held, not started
    EXPECT_FLOAT_EQ(pull->volume, 1.0f);
}

}  // namespace
}  // namespace actors_test
