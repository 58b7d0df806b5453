#pragma once
// The physics module on its own, stepped as the game steps it, with one object in the live list:
// the player ball.

#include <gtest/gtest.h>

#include <memory>

#include "kernel/core_interface.h"
#include "kernel/interfaces.h"
#include "physic/physic_desc.h"
#include "physic/physic_interface.h"
#include "physic/physic_object.h"
#include "physic/resource_factory.h"
#include "scene/actor.h"
#include "scene/object_parts.h"
#include "scene/object_setup.h"

namespace physic_testing {

constexpr float STEP = 0.0125f;

// The live-object list of a test: the player and nothing else.
class OneObjectCore : public CoreInterface {
public:
    EngineObject* find_tagged_object(std::uint16_t tag) override {
        return tag == 1 ? player : nullptr;
    }
    void begin_iteration() override { cursor = 0; }
    EngineObject* next_object() override { return cursor++ == 0 ? player : nullptr; }
    EngineObject* player = nullptr;
    int cursor = 0;
};

class PhysicFixture : public ::testing::Test {
protected:
    void SetUp() override {
        g_physic = &physic;
        physic.init(nullptr);
        g_core = &core;
    }
    void TearDown() override {
        g_core = nullptr;
        g_physic = nullptr;
    }

    // The ball becomes the player, its parts, physic object and body made from the set-up as the
    // engine makes them.
    void make_player_ball(ObjectSetup& setup) {
        ObjectParts* parts = ball.parts;
        parts->setup = &setup;
        parts->setup_parts(&setup);
        PhysicObject* object = nullptr;
        physic.get_resource_factory()->create_physic_object(&object);
        parts->physic = object;
        object->init(parts);
        PhysicBody* body = nullptr;
        physic.get_resource_factory()->create_physic_body(&setup, &body);
        object->set_body(body, 0);
        core.player = &ball;
    }

    // A frame of the game is four substeps; results are written back after the last.
    void frame(int substeps = 4) {
        for (int i = substeps - 1; i >= 0; --i)
            physic.update(STEP, false, static_cast<std::uint16_t>(i));
    }

    PhysicBody* body() { return ball.parts->physic->get_body(0); }

    // A body the module's factory makes from a description, as object set-up makes it.
    PhysicBody* build(PhysicActorDesc& desc) {
        body_setup.physic = &desc;
        PhysicBody* made = nullptr;
        physic.get_resource_factory()->create_physic_body(&body_setup, &made);
        return made;
    }

    PhysicInterface physic;
    OneObjectCore core;
    Actor ball;
    ObjectSetup body_setup;
};

}  // namespace physic_testing
