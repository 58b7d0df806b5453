#pragma once
// Actors made by hand rather than by the engine: each on its own set-up,
// with its parts sized from it and a FakePhysicObject over them. The kit
// owns everything it makes.

#include <cstdint>
#include <memory>
#include <vector>

#include "fakes.h"
#include "physic/physic_desc.h"
#include "scene/object_list.h"
#include "scene/object_parts.h"
#include "scene/object_setup.h"
#include "scene/query_hit.h"

namespace fakes {

class ActorKit {
public:
    // A set-up of `parts` parts of a simple physics description: the
    // object's own and one child set-up per further part, all of `type_id`.
    ObjectSetup* make_setup(std::uint32_t parts, std::uint32_t type_id = 0) {
        auto setup = std::make_unique<ObjectSetup>();
        setup->type_id = type_id;
        setup->physic = &simple;
        for (std::uint32_t i = 1; i < parts; ++i) {
            setups.push_back(std::make_unique<ObjectSetup>());
            setups.back()->type_id = type_id;
            setup->children.push_back(setups.back().get());
        }
        setups.push_back(std::move(setup));
        return setups.back().get();
    }

    // The actor on `setup`, its parts taken from it (world transforms
    // included) and handed a physic object of its own.
    RecordingActor* make_actor(ObjectSetup* setup) {
        auto actor = std::make_unique<RecordingActor>();
        actor->setup = setup;
        actor->query_hit = new QueryHit();
        actor->parts->set_owner(actor.get());
        actor->parts->setup_parts(setup);
        auto physic_object = std::make_unique<FakePhysicObject>();
        physic_object->init(actor->parts);
        actor->parts->physic = physic_object.get();
        physics.push_back(std::move(physic_object));
        actors.push_back(std::move(actor));
        return actors.back().get();
    }

    // Puts every actor made so far into `list`, sized as a level's list.
    void fill(ObjectList* list) const {
        list->capacity = 512;
        list->objects.assign(513, nullptr);
        for (const auto& actor : actors) list->add(actor.get());
    }

    static FakePhysicObject* physic_of(RecordingActor* actor) {
        return static_cast<FakePhysicObject*>(actor->parts->physic);
    }

    PhysicActorDesc simple;
    std::vector<std::unique_ptr<ObjectSetup>> setups;
    std::vector<std::unique_ptr<FakePhysicObject>> physics;
    std::vector<std::unique_ptr<RecordingActor>> actors;
};

}  // namespace fakes
