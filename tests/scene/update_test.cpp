/*
 * Runs level start and engine->update over hand-made actors to check the kill line, respawning and
 * freezing of fallen objects, the player's fall, pausing, object reset and object lookup.
 * ObjectUpdate makes actors through ActorKit, fills a new ObjectList and starts the level, then
 * clears the call log and update records so each test sees only the frames it runs. Most tests set
 * first_update_done by hand, so the frame is not a first one, which (per
 * FirstUpdateLoadsLevelFiveOnce) loads a level. ObjectListBuild owns trees of ObjectSetup and
 * checks list order, capacity, early stops and deep sibling lists.
 */
#include "actor_kit.h"
#include "closing_platform.h"
#include "engine_fixture.h"
#include "recording_target.h"
#include "scene/level_base.h"
#include "scene/messages.h"
#include "scene/object_list.h"
#include "scene/object_parts.h"
#include "scene/object_setup.h"

namespace {

using fakes::ActorKit;
using fakes::calls;
using fakes::ClosingPlatform;
using fakes::EngineFixture;
using fakes::FakePhysicObject;
using fakes::RecordingActor;
using fakes::RecordingTarget;

// A LevelBase whose hooks all do nothing; the tests use only its objects list and find_object.
class TestLevel : public LevelBase {
public:
    void start() override {}
    void stop() override {}
    void update(float) override {}
    void load(const std::string&) override {}
    void set_finish_point(float, float, float) override {}
    void get_finish_point(Vector3*) override {}
};

// A level of hand-made actors at chosen heights, each with a physic object.
class ObjectUpdate : public EngineFixture {
protected:
    // Makes a set-up with the given number of parts and the respawn flag, an object id equal to
    // the 1-based order of creation, and a start at height y.
    RecordingActor* add(const char* name, float y, bool respawn = false, std::uint32_t parts = 1) {
        ObjectSetup* setup = kit.make_setup(parts);
        setup->respawn = respawn ? 1 : 0;
        setup->object_id = static_cast<std::uint16_t>(kit.actors.size() + 1);
        matrix4_translation(&setup->transform, 0, y, 0);
        RecordingActor* actor = kit.make_actor(setup);
        actor->name = name;
        return actor;
    }

    // Replaces the level's list, deleting any earlier one, before starting the level. Level start
    // messages each actor and updates it, so those records are cleared afterwards.
    void start() {
        delete level.objects;
        level.objects = new ObjectList();
        kit.fill(level.objects);
        engine->start_level(&level);
        calls().clear();
        for (auto& actor : kit.actors) actor->updates.clear();
    }

    // Moves only part 0's world height; the set-up's start transform stays put, so a reset can
    // restore it.
    static void drop(RecordingActor* actor, float y) {
        actor->parts->world_transforms[0].m[13] = y;
    }
    static FakePhysicObject* physic_of(RecordingActor* actor) { return ActorKit::physic_of(actor); }

    TestLevel level;
    ActorKit kit;
};

// Two updates, yet level 5 is loaded only once.
TEST_F(ObjectUpdate, FirstUpdateLoadsLevelFiveOnce) {
    RecordingTarget target;
    g_target = &target;
    engine->update(0.05f);
    engine->update(0.05f);
    EXPECT_EQ(target.levels, std::vector<std::int32_t>{5});
    g_target = nullptr;
}

// Starts at 20, −3 and 0 make get_kill_height report the lowest, −3. Level start sends
// MSG_LEVEL_START and one LEVEL_START_DT update to every actor but the player, which becomes
// tagged object 1.
TEST_F(ObjectUpdate, LevelStartMessagesLowerTheKillLineAndUpdateAllButThePlayer) {
    RecordingActor* a = add("a", 20.0f);
    RecordingActor* b = add("b", -3.0f);
    RecordingActor* player = add("player", 0.0f);
    player->set_player(true);
    level.objects = new ObjectList();
    kit.fill(level.objects);
    EXPECT_EQ(engine->start_level(&level), RESULT_OK);
    EXPECT_FLOAT_EQ(engine->get_kill_height(), -3.0f);
    EXPECT_EQ(a->messages, std::vector<std::uint32_t>{MSG_LEVEL_START});
    EXPECT_EQ(b->messages, std::vector<std::uint32_t>{MSG_LEVEL_START});
    EXPECT_EQ(a->updates, std::vector<float>{LEVEL_START_DT});
    EXPECT_TRUE(player->updates.empty());
    EXPECT_EQ(core->find_tagged_object(1), player);

    // A higher level later keeps the lower line.
    TestLevel high;
    high.objects = new ObjectList();
    EXPECT_EQ(engine->start_level(&high), RESULT_OK);
    EXPECT_FLOAT_EQ(engine->get_kill_height(), -3.0f);
}

TEST_F(ObjectUpdate, KillLineIsFiveBelowTheLowestStart) {
    struct Case {
        float world_y;
        bool fallen;
    };
    // The fall test applies 5 below −3, that is −8, so −7.99 stays and −8.01 is reset.
    for (const Case c : {Case{-7.99f, false}, Case{-8.01f, true}}) {
        kit.actors.clear();
        RecordingActor* low = add("low", -3.0f);
        start();
        drop(low, c.world_y);
        engine->first_update_done = true;
        engine->update(0.05f);
        EXPECT_EQ(low->resets.size(), c.fallen ? 1u : 0u) << c.world_y;
    }
}

// A lowest start of 150 makes get_kill_height report 100, so a drop to 94, below 95, counts as a
// fall.
TEST_F(ObjectUpdate, EntirelyHighLevelGetsALineAtNinetyFive) {
    add("high", 150.0f);
    start();
    EXPECT_FLOAT_EQ(engine->get_kill_height(), 100.0f);
    drop(kit.actors[0].get(), 94.0f);
    engine->first_update_done = true;
    engine->update(0.05f);
    EXPECT_EQ(kit.actors[0]->resets.size(), 1u);
}

// A fallen respawning actor is reset with 0, every part goes back to its start height, the physic
// object gets one reset pose per part, and it still updates that frame. A fallen actor without
// respawn is reset, hidden, stilled, taken off gravity and not updated.
TEST_F(ObjectUpdate, FallenObjectsRespawnOrFreeze) {
    RecordingActor* floor = add("floor", 0.0f);
    RecordingActor* respawner = add("respawner", 10.0f, true, 2);
    RecordingActor* loser = add("loser", 10.0f);
    start();
    drop(respawner, -50.0f);
    respawner->parts->world_transforms[1].m[13] = -50.0f;
    drop(loser, -50.0f);
    engine->first_update_done = true;
    engine->update(0.05f);

    EXPECT_EQ(respawner->resets, std::vector<std::uint32_t>{0});
    EXPECT_FLOAT_EQ(respawner->parts->world_transforms[0].m[13], 10.0f);
    EXPECT_FLOAT_EQ(respawner->parts->world_transforms[1].m[13], 10.0f);
    ASSERT_EQ(physic_of(respawner)->reset_poses.size(), 2u);
    EXPECT_EQ(physic_of(respawner)->reset_poses[1].index, 1u);
    EXPECT_EQ(respawner->updates.size(), 1u);

    EXPECT_EQ(loser->resets, std::vector<std::uint32_t>{0});
    EXPECT_FALSE(loser->is_visible());
    EXPECT_FLOAT_EQ(physic_of(loser)->linear.x, 0.0f);
    EXPECT_FLOAT_EQ(physic_of(loser)->angular.y, 0.0f);
    EXPECT_FALSE(physic_of(loser)->gravity);
    EXPECT_TRUE(loser->updates.empty());
    EXPECT_EQ(floor->updates.size(), 1u);
    // Forces of simple bodies are cleared once a frame.
    EXPECT_EQ(physic_of(floor)->clear_count, 1);
}

// The player falls once its contact height reaches 5, at 4.9 it plays on. That frame the pass
// stops at the player: before updates, after does not.
TEST_F(ObjectUpdate, PlayerFallEndsThePassForThatFrame) {
    RecordingActor* before = add("before", 0.0f);
    RecordingActor* player = add("player", 0.0f);
    RecordingActor* after = add("after", 0.0f);
    player->set_player(true);
    PhysicBody ball;
    physic_of(player)->set_body(&ball, 0);
    start();
    engine->first_update_done = true;

    physic_of(player)->contact_height = 4.9f;  // less than 5 above: still playing
    engine->update(0.05f);
    EXPECT_TRUE(player->resets.empty());
    EXPECT_EQ(player->updates.size(), 1u);

    physic_of(player)->contact_height = 5.0f;
    engine->update(0.05f);
    EXPECT_EQ(player->resets, std::vector<std::uint32_t>{0});
    EXPECT_EQ(before->updates.size(), 2u);
    EXPECT_EQ(after->updates.size(), 1u);

    // The early end left no iteration behind: the next frame visits everyone.
    physic_of(player)->contact_height = 0.0f;
    engine->update(0.05f);
    EXPECT_EQ(after->updates.size(), 2u);
    // The next frame reaches after again and leaves no saved cursor in the object list.
    EXPECT_TRUE(core->get_object_list()->saved_cursors.empty());
}

// With "Debug - Pause Physic" set, only the player and objects with update_while_paused are
// updated, while every object is still tested for a fall.
TEST_F(ObjectUpdate, PausedRunsOnlyThePlayerAndFlaggedObjectsButChecksEveryFall) {
    RecordingActor* plain = add("plain", 0.0f);
    RecordingActor* flagged = add("flagged", 0.0f);
    RecordingActor* player = add("player", 0.0f);
    RecordingActor* falling = add("falling", 0.0f);
    flagged->update_while_paused = 1;
    player->set_player(true);
    start();
    drop(falling, -100.0f);
    repository->set_bool("Debug - Pause Physic", true);
    engine->first_update_done = true;
    engine->update(0.05f);
    EXPECT_TRUE(plain->updates.empty());
    EXPECT_EQ(flagged->updates.size(), 1u);
    EXPECT_EQ(player->updates.size(), 1u);
    EXPECT_EQ(falling->resets.size(), 1u);
}

// reset_objects(1) resets each non-player with 1, shows it again and moves it back to its start;
// the player keeps its place and gets no reset.
TEST_F(ObjectUpdate, ResetObjectsLeavesThePlayerAlone) {
    RecordingActor* crate = add("crate", 3.0f);
    RecordingActor* player = add("player", 1.0f);
    player->set_player(true);
    start();
    drop(crate, -1.0f);
    crate->set_visible(false);
    drop(player, -1.0f);
    engine->reset_objects(1);
    EXPECT_EQ(crate->resets, std::vector<std::uint32_t>{1});
    EXPECT_TRUE(crate->is_visible());
    EXPECT_FLOAT_EQ(crate->parts->world_transforms[0].m[13], 3.0f);
    EXPECT_TRUE(player->resets.empty());
    EXPECT_FLOAT_EQ(player->parts->world_transforms[0].m[13], -1.0f);
}

// When two objects share an id, the level's find_object gives the first in level order and the
// engine's gives the later one. An unknown id gives nullptr.
TEST_F(ObjectUpdate, FindObjectFirstInLevelLastInCore) {
    RecordingActor* a = add("a", 0.0f);
    RecordingActor* b = add("b", 0.0f);
    b->setup->object_id = a->setup->object_id;
    start();
    EXPECT_EQ(level.find_object(a->setup->object_id), a);
    EXPECT_EQ(engine->find_object(a->setup->object_id), b);
    EXPECT_EQ(engine->find_object(999), nullptr);
}

// Object lists built from a level's tree of set-ups.
class ObjectListBuild : public EngineFixture {
protected:
    // The set-ups live in setups for the whole test, so child pointers stay valid.
    ObjectSetup* node(const char* type, std::vector<ObjectSetup*> children = {}) {
        setups.push_back(std::make_unique<ObjectSetup>());
        setups.back()->type_name = type;
        setups.back()->children = std::move(children);
        return setups.back().get();
    }
    std::vector<std::unique_ptr<ObjectSetup>> setups;
};

// Children of the non-actor root become objects first, a, b, c. Then subtrees follow from the last
// child: N's child n1, nothing from C, whose only child has no children, and a2 from A. Each is
// initialised once with 1, the list ends in nullptr, and capacity is count plus 512.
TEST_F(ObjectListBuild, RootChildrenFirstThenSubtreesLastChildFirst) {
    register_actor(40, "ACTOR_A");
    // root { A { A1, A2 { A2a } }, B, C { C1 }, N { N1 { N1a } } } with N not an actor type.
    ObjectSetup* a2 = node("ACTOR_A", {node("ACTOR_A")});
    ObjectSetup* a = node("ACTOR_A", {node("ACTOR_A"), a2});
    ObjectSetup* b = node("ACTOR_A");
    ObjectSetup* c = node("ACTOR_A", {node("ACTOR_A")});
    ObjectSetup* n1 = node("ACTOR_A", {node("ACTOR_A")});
    ObjectSetup* n = node("NOT_A_TYPE", {n1});
    ObjectSetup* root = node("", {a, b, c, n});

    ObjectList list;
    EXPECT_EQ(list.build(root), RESULT_OK);
    ASSERT_EQ(list.count, 5u);
    const ObjectSetup* expected[] = {a, b, c, n1, a2};
    for (std::uint32_t i = 0; i < 5; ++i) {
        auto* actor = dynamic_cast<RecordingActor*>(list.objects[i]);
        ASSERT_NE(actor, nullptr);
        EXPECT_EQ(actor->setup, expected[i]) << i;
        EXPECT_EQ(actor->inits, std::vector<std::uint32_t>{1});
    }
    EXPECT_EQ(list.objects[5], nullptr);
    EXPECT_EQ(list.capacity, 5u + 512u);
    // A's childless child is one of its parts; A2 is both an object and part 2.
    EXPECT_EQ(list.objects[0]->parts->part_count, 3u);
}

// An empty build still leaves room for 512 adds. Each add returns the new count; the 513th returns
// 512 unchanged and slot 512 stays nullptr.
TEST_F(ObjectListBuild, AddStopsAtCapacity) {
    ObjectSetup* root = node("");
    ObjectList list;
    list.build(root);
    fakes::RecordingActor extra;
    for (int i = 0; i < 512; ++i) EXPECT_EQ(list.add(&extra), static_cast<std::uint32_t>(i + 1));
    EXPECT_EQ(list.add(&extra), 512u);
    EXPECT_EQ(list.objects[512], nullptr);
}

// ClosingPlatform reports a close after calm looks. Each row uses a new core, and since one object
// may take several looks, a count range is expected. "Engine - Running" stays true only when all
// 10 objects were built.
TEST_F(ObjectListBuild, ACloseDuringTheBuildStopsItAndEndsTheRun) {
    register_actor(40, "ACTOR_A");
    repository->add_bool("Engine - Running", true);
    // Building an object may look more than once (its loads look too); a close part way keeps
    // the objects made before it and makes no more.
    struct Row {
        const char* name;
        int calm;  // looks before the close
        std::uint32_t least, most;
    } rows[] = {{"closed before the first object", 0, 0, 0},
                {"closed part way", 3, 1, 3},
                {"not closed", 1000, 10, 10}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        core = std::make_unique<CoreInterface>();
        g_core = core.get();
        ClosingPlatform platform(r.calm);
        g_platform = &platform;
        repository->set_bool("Engine - Running", true);
        std::vector<ObjectSetup*> children;
        for (int i = 0; i < 10; ++i) children.push_back(node("ACTOR_A"));
        ObjectList list;
        EXPECT_EQ(list.build(node("", children)), RESULT_OK);
        EXPECT_GE(list.count, r.least);
        EXPECT_LE(list.count, r.most);
        EXPECT_EQ(list.objects[list.count], nullptr);
        bool running = false;
        repository->get_bool("Engine - Running", &running);
        EXPECT_EQ(running, list.count == 10);
        g_platform = nullptr;
    }
}

// 20000 siblings that are not types must build with no objects and no stack overflow from the
// walk.
TEST_F(ObjectListBuild, ManySiblingsDoNotDeepenTheWalk) {
    register_actor(40, "ACTOR_A");
    std::vector<ObjectSetup*> children;
    for (int i = 0; i < 20000; ++i) children.push_back(node("NOT_A_TYPE"));
    ObjectList list;
    EXPECT_EQ(list.build(node("", children)), RESULT_OK);
    EXPECT_EQ(list.count, 0u);
}

}  // namespace
