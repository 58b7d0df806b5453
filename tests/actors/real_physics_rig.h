#pragma once
// The machine rig on the real physics module: objects of real bodies made
// from in-code set-ups, stepped as the game steps them (a frame clears the
// forces, updates the objects and runs four substeps).

#include <memory>
#include <vector>

#include "backend/physics/actor_desc.h"
#include "machine_rig.h"
#include "physic/physic_desc.h"
#include "physic/physic_interface.h"
#include "physic/physic_object.h"
#include "physic/resource_factory.h"

namespace actors_test {

constexpr float FRAME = 0.05f;
constexpr float SUBSTEP = 0.0125f;

// One part of an object of real bodies.
struct BodySpec {
    std::uint32_t type;
    Vector3 at;     // absolute, also for the children
    Vector3 half;   // box half extents, or the sphere's radius in x
    float density;  // 0: static
    bool sphere = false;
    bool body = true;         // false: the part has no actor
    std::uint32_t group = 0;  // machine parts, pieces and floors; balls are 7, as in the level
    const char* type_name = "ACTOR_TEST";
    bool custom = false;    // shapes from the owner's init (2)
    float damping = -1.0f;  // linear and angular; below 0 the description's default
};

class RealPhysicsRig : public MachineRig {
protected:
    void SetUp() override {
        MachineRig::SetUp();
        g_physic = &physic_;
        physic_.init(nullptr);
    }
    void TearDown() override {
        if (g_core != nullptr) g_core->set_object_list(nullptr);
        g_physic = nullptr;
        MachineRig::TearDown();
    }

    // The physics steps only while there is a ball; this one stays far off.
    void add_distant_ball() { build(new FakeBall(), {79}, {v3(50, 0, 50)}); }

    // An object of real bodies: part 0 the root, the rest its children.
    template <class T>
    T* make(T* object, const std::vector<BodySpec>& bodies) {
        auto root = std::make_unique<ObjectSetup>();
        std::vector<ObjectSetup*> all{root.get()};
        for (std::size_t i = 1; i < bodies.size(); ++i) {
            children_.push_back(std::make_unique<ObjectSetup>());
            root->children.push_back(children_.back().get());
            all.push_back(children_.back().get());
        }
        for (std::size_t i = 0; i < bodies.size(); ++i) {
            const BodySpec& s = bodies[i];
            ObjectSetup* setup = all[i];
            setup->type_id = s.type;
            setup->type_name = s.type_name;
            // Children are relative to the parent until the parts are set up.
            const Vector3 rel = i == 0 ? s.at : vector3_sub(s.at, bodies[0].at);
            matrix4_translation(&setup->transform, rel.x, rel.y, rel.z);
            descs_.push_back(std::make_unique<PhysicActorDesc>());
            PhysicActorDesc* desc = descs_.back().get();
            if (!s.custom) desc->actor_desc = shapes_of(s);
            desc->is_static = s.density > 0.0f ? 0 : 1;
            desc->density = s.density;
            desc->create_actor = s.body ? 1 : 0;
            desc->collision_group = s.group;
            if (s.damping >= 0.0f) desc->linear_damping = desc->angular_damping = s.damping;
            setup->physic = desc;
        }
        auto* parts = new ObjectParts();
        parts->setup = root.get();
        parts->setup_parts(root.get());
        PhysicObject* physic = nullptr;
        physic_.get_resource_factory()->create_physic_object(&physic);
        parts->physic = physic;
        physic->init(parts);
        object->setup = root.get();
        delete object->parts;  // the empty record every object starts with
        object->parts = parts;
        parts->set_owner(object);
        if (object->query_hit == nullptr) object->query_hit = new QueryHit();
        if (auto* actor = dynamic_cast<Actor*>(object); actor != nullptr && bodies[0].custom)
            actor->init(2);
        for (std::size_t i = 0; i < bodies.size(); ++i) {
            PhysicBody* body = nullptr;
            physic_.get_resource_factory()->create_physic_body(parts->get_setup(i), &body);
            physic->set_body(body, static_cast<std::uint32_t>(i));
        }
        roots_.push_back(std::move(root));
        owned_.emplace_back(object);
        list();
        return object;
    }

    void frame() {
        for (auto& o : owned_)
            if (o->parts->physic != nullptr) o->parts->physic->clear_forces();
        for (auto& o : owned_) o->update(FRAME);
        for (int i = 3; i >= 0; --i) physic_.update(SUBSTEP, false, static_cast<std::uint16_t>(i));
    }

    PhysicInterface physic_;
    std::vector<std::unique_ptr<ObjectSetup>> roots_;
    std::vector<std::unique_ptr<ObjectSetup>> children_;
    std::vector<std::unique_ptr<PhysicActorDesc>> descs_;

private:
    static std::shared_ptr<physics::ActorDesc> shapes_of(const BodySpec& s) {
        auto shapes = std::make_shared<physics::ActorDesc>();
        physics::ShapeDesc shape;
        if (s.sphere) {
            shape.kind = physics::ShapeKind::sphere;
            shape.radius = s.half.x;
        } else {
            shape.kind = physics::ShapeKind::box;
            shape.half_extents = {s.half.x, s.half.y, s.half.z};
        }
        shapes->shapes.push_back(shape);
        if (s.density > 0.0f) {
            shapes->body = physics::BodyDesc{};
            shapes->density = s.density;
        }
        return shapes;
    }
};

}  // namespace actors_test
