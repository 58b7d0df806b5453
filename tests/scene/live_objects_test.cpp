/*
 * Tests the live object list: nested iteration, look-up by tag and id, range queries around a
 * point or a part, and the nearest-of-type search. LiveList builds actors through ActorKit with
 * one part per position and writes each position into that part's world matrix. Every part gets
 * its own PhysicBody, whose static flag queries can skip. go_live fills an ObjectList and hands it
 * to LiveObjects, so actors made later are seen only once passed to add_object.
 */
#include "scene/live_objects.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "actor_kit.h"
#include "scene/object_list.h"

namespace {

using fakes::ActorKit;
using fakes::RecordingActor;

// A live list of actors with one part per given position.
class LiveList : public ::testing::Test {
protected:
    // Positions go into m[12..14], the slots matrix4_translation fills as the maths test checks.
    // Bodies stay owned by the fixture because set_body only stores the pointer.
    RecordingActor* add(std::vector<Vector3> positions, std::uint16_t id = 0,
                        bool is_static = false, std::uint32_t type_id = 0) {
        ObjectSetup* setup = kit.make_setup(static_cast<std::uint32_t>(positions.size()), type_id);
        setup->object_id = id;
        RecordingActor* actor = kit.make_actor(setup);
        for (std::size_t i = 0; i < positions.size(); ++i) {
            Matrix4& world = actor->parts->world_transforms[i];
            world.m[12] = positions[i].x;
            world.m[13] = positions[i].y;
            world.m[14] = positions[i].z;
        }
        for (std::size_t i = 0; i < positions.size(); ++i) {
            bodies.push_back(std::make_unique<PhysicBody>());
            bodies.back()->is_static = is_static ? 1 : 0;
            ActorKit::physic_of(actor)->set_body(bodies.back().get(),
                                                 static_cast<std::uint32_t>(i));
        }
        return actor;
    }

    void go_live() {
        kit.fill(&list);
        live.set_object_list(&list);
    }

    ObjectList list;
    LiveObjects live;
    std::vector<std::unique_ptr<PhysicBody>> bodies;
    ActorKit kit;
};

// After three of five objects, an inner iteration walks the whole list, and the outer one then
// resumes at index 3. end_iteration on a partial inner pass restores the outer cursor too, which
// continues at index 4 and then ends with no saved cursors left.
TEST_F(LiveList, NestedIterationResumesTheOuterOne) {
    for (int i = 0; i < 5; ++i) add({{0, 0, 0}});
    go_live();
    live.begin_iteration();
    for (int i = 0; i < 3; ++i) live.next_object();
    int inner = 0;
    live.begin_iteration();
    while (live.next_object() != nullptr) ++inner;
    EXPECT_EQ(inner, 5);
    EXPECT_EQ(live.next_object(), kit.actors[3].get());
    // An iteration ended early restores the enclosing one as well.
    live.begin_iteration();
    live.next_object();
    live.end_iteration();
    EXPECT_EQ(live.next_object(), kit.actors[4].get());
    EXPECT_EQ(live.next_object(), nullptr);
    EXPECT_TRUE(list.saved_cursors.empty());
}

// Both actors carry tag 1 through set_player and id 4, and each look-up returns b, the later one.
// After c and d are added live, id 4 resolves to c, which follows b.
TEST_F(LiveList, TagsAndIdsPickTheLaterObject) {
    RecordingActor* a = add({{0, 0, 0}}, 4);
    RecordingActor* b = add({{0, 0, 0}}, 4);
    a->set_player(true);
    b->set_player(true);
    go_live();
    EXPECT_EQ(live.find_tagged_object(1), b);
    EXPECT_EQ(live.find_object_by_id(4), b);
    EXPECT_EQ(live.find_object_by_id(5), nullptr);
    EXPECT_EQ(live.find_tagged_object(2), nullptr);
    // Objects listed after a look-up are found, and the later one still wins.
    RecordingActor* c = add({{0, 0, 0}}, 4);
    RecordingActor* d = add({{0, 0, 0}}, 5);
    live.add_object(c);
    live.add_object(d);
    EXPECT_EQ(live.find_object_by_id(4), c);
    EXPECT_EQ(live.find_object_by_id(5), d);
}

// From the origin, parts at distances 3 and 4 lie within radius 5 and the part at 5.0001 lies just
// outside. The static one at distance 2 is skipped because the last argument asks for statics to
// be left out. Each in-range part gives its own hit with parts, part_index and distance, so the
// two-part actor yields two records.
TEST_F(LiveList, NearQueriesGiveOneRecordPerPartInRange) {
    RecordingActor* asker = add({{0, 0, 0}});
    RecordingActor* two_parts = add({{3, 0, 0}, {0, 4, 0}});
    add({{5.0001f, 0, 0}});
    add({{0, 0, 2}}, 0, true);  // static: skipped on request
    go_live();

    EXPECT_EQ(live.find_objects_near_part(two_parts, 1.0f, 7, false), 0u);  // no such part
    const Vector3 centre(0, 0, 0);
    EXPECT_EQ(live.find_objects_near_point(asker, &centre, 5.0f, true), 2u);
    ASSERT_EQ(asker->query_count, 2u);
    QueryHit* first = asker->first_query_result();
    QueryHit* second = asker->next_query_result();
    EXPECT_EQ(first->parts, two_parts->parts);
    EXPECT_EQ(first->part_index, 0u);
    EXPECT_FLOAT_EQ(first->distance, 3.0f);
    EXPECT_EQ(second->part_index, 1u);
    EXPECT_FLOAT_EQ(second->distance, 4.0f);  // the part exactly at the radius counts

    // Near its own part 0 with statics included, asker gets three hits: both parts of two_parts
    // and the static one. asker itself is not counted.
    EXPECT_EQ(live.find_objects_near_part(asker, 5.0f, 0, false), 3u);
    // Nothing in range leaves the previous results in place.
    const Vector3 far(100, 100, 100);
    EXPECT_EQ(live.find_objects_near_point(asker, &far, 1.0f, false), 0u);
    EXPECT_EQ(asker->query_count, 3u);
    // asker has only part 0, so a query from part 1 finds nothing.
    EXPECT_EQ(live.find_objects_near_part(asker, 5.0f, 1, false), 0u);
}

// All QUERY_HITS_KEPT + 10 neighbours at distance 1 count toward the return value, but query_count
// stops at QUERY_HITS_KEPT.
TEST_F(LiveList, APileInReachIsCountedButOnlyPartKept) {
    RecordingActor* asker = add({{0, 0, 0}});
    for (std::uint32_t i = 0; i < QUERY_HITS_KEPT + 10; ++i) add({{0, 1, 0}});
    go_live();
    EXPECT_EQ(live.find_objects_near_part(asker, 2.0f, 0, false), QUERY_HITS_KEPT + 10);
    EXPECT_EQ(asker->query_count, QUERY_HITS_KEPT);
}

// The type-9 objects at 2 and -2 tie, and the one added first wins. The type-8 object at 1 and the
// static type-9 part at 0.5 are passed over. With no match, found becomes null and distance 0.
TEST_F(LiveList, NearestOfTypeKeepsTheFirstOfEqualDistances) {
    RecordingActor* from = add({{0, 0, 0}}, 0, false, 9);
    RecordingActor* first = add({{2, 0, 0}}, 0, false, 9);
    add({{-2, 0, 0}}, 0, false, 9);
    add({{1, 0, 0}}, 0, false, 8);
    add({{0.5f, 0, 0}}, 0, true, 9);  // static parts never count
    go_live();
    EngineObject* found = nullptr;
    float distance = -1;
    live.find_nearest_of_type(from, 9, &found, &distance);
    EXPECT_EQ(found, first);
    EXPECT_FLOAT_EQ(distance, 2.0f);
    live.find_nearest_of_type(from, 77, &found, &distance);
    EXPECT_EQ(found, nullptr);
    EXPECT_FLOAT_EQ(distance, 0.0f);
}

// Without set_object_list, iteration, look-up, reset and add all do nothing, so the added actor is
// never reset.
TEST_F(LiveList, WithoutAListNothingIsFound) {
    add({{0, 0, 0}});
    live.begin_iteration();
    EXPECT_EQ(live.next_object(), nullptr);
    EXPECT_EQ(live.find_object_by_id(0), nullptr);
    live.reset_objects(0);
    live.add_object(kit.actors[0].get());
    EXPECT_TRUE(kit.actors[0]->resets.empty());
}

}  // namespace
