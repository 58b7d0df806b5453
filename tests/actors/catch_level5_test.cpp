// The catch machines, morph stations and lamps as level 5 places them, read
// by the real level loader: each object gets its class, its parts, bodies and
// render materials, and its properties at the level start.

#include "game/actors/generator.h"
#include "game/actors/lamp.h"
#include "game/actors/morph.h"
#include "game/actors/power_station.h"
#include "game/actors/pump.h"
#include "game/player.h"
#include "level5_rig.h"
#include "physic/physic_desc.h"
#include "scene/messages.h"

namespace actors_test {
namespace {

using CatchLevel5Test = Level5Rig;

TEST_F(CatchLevel5Test, CatchMachinesHaveAStaticBaseAndThreeMovingParts) {
    struct Machine {
        std::uint16_t id;
        std::uint32_t type;
    };
    for (const Machine m : {Machine{72, 68}, Machine{73, 97}, Machine{84, 96}}) {
        SCOPED_TRACE(m.id);
        auto* machine = object<CatchCycle>(m.id);
        ASSERT_NE(machine, nullptr);
        ASSERT_EQ(machine->parts->part_count, 4u);
        for (std::uint32_t part = 0; part < 4; ++part) {
            EXPECT_EQ(machine->get_type(part), m.type);
            const ObjectSetup* setup = machine->parts->get_setup(part);
            ASSERT_NE(setup->physic, nullptr);
            EXPECT_EQ(setup->physic->is_static, part == 0 ? 1 : 0);
            EXPECT_EQ(setup->materials.size(), 4u);
        }
        // Open toward the road, and body 1 on the side from which its slider
        // (along -(forward x up)) closes it onto the catch point.
        const Vector3 forward = machine->part_axis(0, 2);
        EXPECT_FLOAT_EQ(forward.x, m.id == 84 ? -1.0f : 1.0f);
        const Vector3 across = vector3_cross(forward, v3(0, 1, 0));
        const Vector3 side = vector3_sub(machine->part_position(1), machine->part_position(0));
        EXPECT_NEAR(vector3_dot(side, across), 0.27f, 1e-5f);
        // The lift model reaches 0.04 below its origin: it stands on the base
        // floor (0.08) without touching it.
        EXPECT_NEAR(machine->part_position(3).y, 2.121f, 1e-5f);
    }
    EXPECT_NE(object<Generator>(72), nullptr);
    EXPECT_NE(object<PowerStation>(73), nullptr);
    EXPECT_NE(object<PowerStation>(84), nullptr);
}

TEST_F(CatchLevel5Test, PumpMorphStationsAndLampsGetTheirClassesAndMaterials) {
    auto* pump = object<Pump>(82);
    ASSERT_NE(pump, nullptr);
    EXPECT_EQ(pump->parts->get_setup(0)->materials.size(), 5u);
    EXPECT_EQ(pump->parts->get_setup(0)->physic->is_static, 1);
    for (std::uint16_t id : {71, 81, 83}) {
        auto* morph = object<Morph>(id);
        ASSERT_NE(morph, nullptr) << id;
        EXPECT_EQ(morph->parts->get_setup(0)->materials.size(), 4u);
        // Set into the road: the cup point level with a marble's centre.
        EXPECT_NEAR(morph->part_position(0).y + MORPH_CUP_OFFSET.y, 2.2f, 1e-5f);
    }
    struct LampRow {
        std::uint16_t id;
        std::size_t materials;
    };
    for (const LampRow l : {LampRow{74, 1}, LampRow{75, 2}, LampRow{85, 4}, LampRow{86, 1},
                            LampRow{87, 2}, LampRow{88, 2}}) {
        auto* lamp = object<Lamp>(l.id);
        ASSERT_NE(lamp, nullptr) << l.id;
        EXPECT_EQ(lamp->parts->get_setup(0)->materials.size(), l.materials);
    }
}

TEST_F(CatchLevel5Test, LevelStartReadsWhatEachMachineGives) {
    start();
    EXPECT_EQ(object<Generator>(72)->charge_kind, CHARGE_JUMP);
    EXPECT_EQ(object<Morph>(71)->morph_to, ACTOR_POWER_BALL);
    EXPECT_EQ(object<Morph>(81)->morph_to, ACTOR_AIR_BALL);
    EXPECT_EQ(object<Morph>(83)->morph_to, ACTOR_MARBLE_BALL);
    EXPECT_TRUE(object<Morph>(83)->effects_pending);
}

}  // namespace
}  // namespace actors_test
