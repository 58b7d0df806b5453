// The machines' set-ups and placements as level 5 holds them, read by the real
// level loader: each object gets its machine class, its parts and properties,
// and the switches find their targets when the level starts.

#include "game/actors/engine_machine.h"
#include "game/actors/fan.h"
#include "game/actors/floor_fan.h"
#include "game/actors/magnet.h"
#include "game/actors/switch_actor.h"
#include "level5_rig.h"
#include "physic/physic_desc.h"
#include "scene/messages.h"

namespace actors_test {
namespace {

using Level5MachinesTest = Level5Rig;

TEST_F(Level5MachinesTest, EveryMachineGetsItsClassPartsAndBodies) {
    auto* fan = object<Fan>(31);
    auto* floor_fan = object<FloorFan>(33);
    ASSERT_NE(fan, nullptr);
    ASSERT_NE(floor_fan, nullptr);
    ASSERT_NE(object<Magnet>(35), nullptr);
    ASSERT_NE(object<EngineMachine>(37), nullptr);
    ASSERT_NE(object<EngineMachine>(38), nullptr);
    for (std::uint16_t id : {32, 34, 36}) {
        auto* sw = object<Switch>(id);
        ASSERT_NE(sw, nullptr) << id;
        ASSERT_EQ(sw->parts->part_count, 2u);
        EXPECT_EQ(sw->get_type(1), 130u);
        EXPECT_EQ(sw->parts->get_setup(0)->physic->is_static, 1);
        EXPECT_EQ(sw->parts->get_setup(1)->physic->is_static, 0);
        // The button starts at its pressed stop, level with the base.
        EXPECT_FLOAT_EQ(sw->part_position(1).y, sw->part_position(0).y);
    }
    EXPECT_EQ(fan->get_type(1), 65u);
    EXPECT_EQ(fan->parts->get_setup(1)->physic->is_static, 0);
    EXPECT_GT(fan->parts->get_setup(1)->physic->density, 0.0f);
    EXPECT_FLOAT_EQ(fan->part_position(1).y, 2.75f);
    // The fan blows toward the road.
    EXPECT_FLOAT_EQ(fan->part_axis(0, 2).x, 1.0f);
    EXPECT_EQ(floor_fan->get_type(1), 67u);
    EXPECT_EQ(object<EngineMachine>(37)->parts->get_setup(0)->physic->create_actor, 0);
}

TEST_F(Level5MachinesTest, LevelStartReadsPropertiesAndLinksTheSwitches) {
    start();
    auto* fan = object<Fan>(31);
    auto* floor_fan = object<FloorFan>(33);
    auto* magnet = object<Magnet>(35);
    EXPECT_FALSE(fan->active);
    EXPECT_FALSE(floor_fan->active);
    EXPECT_FALSE(magnet->active);
    struct Link {
        std::uint16_t id;
        bool toggle;
        EngineObject* target;
    };
    const Link links[] = {{32, false, fan}, {34, true, floor_fan}, {36, true, magnet}};
    for (const Link& l : links) {
        SCOPED_TRACE(l.id);
        auto* sw = object<Switch>(l.id);
        EXPECT_EQ(sw->toggle, l.toggle);
        EXPECT_FALSE(sw->start_state);
        ASSERT_EQ(sw->targets.size(), 1u);
        EXPECT_EQ(sw->targets[0], l.target);
    }
    // A press reaches the target.
    object<Switch>(32)->targets[0]->on_message(MSG_ACTIVATE, 0);
    EXPECT_TRUE(fan->active);
}

}  // namespace
}  // namespace actors_test
