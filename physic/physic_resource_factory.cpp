/*
 * Builds the physics side of object parts: collision shapes from a model's mesh, physic objects,
 * and rigid, rope, cloth and fluid bodies described by object set-ups. Everything it makes stays
 * owned by the objects and bodies vectors until release_parts frees it. init copies the factory
 * scene and sdk from g_physic, and rigid and fluid bodies are placed in that scene. Releasing
 * first takes every actor, the joints holding it and any fluid out of their scenes, and only then
 * frees the memory. setup_of maps an actor back to its object's set-up through the body's part
 * index.
 */
#include "physic/physic_resource_factory.h"

#include <algorithm>

#include "backend/physics/actor.h"
#include "backend/physics/joint.h"
#include "backend/physics/scene.h"
#include "kernel/interfaces.h"
#include "kernel/log.h"
#include "kernel/results.h"
#include "physic/collision_geometry.h"
#include "physic/physic_desc.h"
#include "physic/physic_interface.h"
#include "physic/physic_object_impl.h"
#include "scene/mesh_part.h"
#include "scene/object_parts.h"
#include "scene/object_setup.h"

namespace {

// Only these four type names set create_actor's last argument in build_rigid_body.
bool is_player_ball(const std::string& type_name) {
    return type_name == "ACTOR_AIR_BALL" || type_name == "ACTOR_MARBLE_BALL" ||
           type_name == "ACTOR_METAL_BALL" || type_name == "ACTOR_POWER_BALL";
}

}  // namespace

std::uint16_t collision_group_of(const PhysicActorDesc& desc) {
    // Only the low 16 bits are kept. For example, 0x10003 becomes 3.
    return static_cast<std::uint16_t>(desc.collision_group & 0xFFFF);
}

void tune_actor(physics::Actor* actor, const PhysicActorDesc& desc) {
    if (!actor) return;
    actor->set_group(collision_group_of(desc));
    actor->set_linear_damping(desc.linear_damping);
    actor->set_angular_damping(desc.angular_damping);
    actor->set_max_angular_velocity(desc.max_angular_velocity);
    actor->set_sleep_linear_velocity(desc.sleep_linear_velocity);
    actor->set_sleep_angular_velocity(desc.sleep_angular_velocity);
}

PhysicResourceFactory::PhysicResourceFactory() = default;
PhysicResourceFactory::~PhysicResourceFactory() = default;

std::uint32_t PhysicResourceFactory::init(Kernel* /*kernel*/) {
    // Without g_physic, scene and sdk stay null, yet RESULT_OK is still answered.
    if (g_physic) {
        scene = g_physic->factory_scene;
        sdk = g_physic->sdk;
    }
    return RESULT_OK;
}

std::uint32_t PhysicResourceFactory::create_physic_object(PhysicObject** out) {
    // The answer is the count of objects made: 0 for a null out, 1 otherwise.
    if (!out) return 0;
    objects.push_back(std::make_unique<PhysicObjectImpl>());
    *out = objects.back().get();
    return 1;
}

namespace {

// The actor leaves its scene with every joint that holds it: a joint without it holds nothing.
void release_actor(physics::Actor*& actor) {
    if (!actor) return;
    if (physics::Scene* scene = actor->scene()) {
        // Indices are walked from the last one down, so releasing a joint does not shift the
        // indices still to be visited. Joints go before the actor they hold.
        for (std::uint32_t i = scene->joint_count(); i-- > 0;) {
            physics::Joint* joint = scene->joint(i);
            if (joint && (joint->actor(0) == actor || joint->actor(1) == actor))
                scene->release_joint(joint);
        }
        scene->release_actor(actor);
    }
    // The pointer is cleared even for an actor that had no scene.
    actor = nullptr;
}

// Every actor of a body and of the segments or elements it holds leaves its scene, as does its
// fluid; the contact report must never reach a body that is about to be freed, and a retired
// level's fluid must not go on being stepped.
void release_actors(PhysicBody* body) {
    if (!body) return;
    release_actor(body->primary_actor);
    release_actor(body->secondary_actor);
    // Segments and cloth elements are bodies of their own, so their actors are released
    // recursively.
    if (auto* rope = dynamic_cast<PhysicRopeBody*>(body))
        for (auto& segment : rope->segments) release_actors(segment.get());
    if (auto* cloth = dynamic_cast<PhysicClothBody*>(body))
        for (auto& element : cloth->elements) release_actors(element.get());
    if (auto* fluid = dynamic_cast<PhysicFluidBody*>(body)) {
        // The fluid pointer is cleared even when there was no scene to release it from.
        if (fluid->scene) fluid->scene->release_fluid(fluid->fluid);
        fluid->fluid = nullptr;
    }
}

}  // namespace

void PhysicResourceFactory::release_parts(ObjectParts* parts) {
    if (!parts || !parts->physic) return;
    // Only physic objects this factory owns are released. Any other is left alone, and
    // parts->physic keeps its value.
    auto owned = std::find_if(objects.begin(), objects.end(),
                              [parts](const auto& o) { return o.get() == parts->physic; });
    if (owned == objects.end()) return;
    if (auto* impl = dynamic_cast<PhysicObjectImpl*>(owned->get())) {
        // Actors leave their scenes before any body is freed.
        for (PhysicBody* body : impl->bodies) release_actors(body);
        // Only bodies that are both in this factory's vector and listed by the object are
        // destroyed here.
        std::erase_if(bodies, [impl](const auto& body) {
            return std::find(impl->bodies.begin(), impl->bodies.end(), body.get()) !=
                   impl->bodies.end();
        });
    }
    // Erasing the unique_ptr frees the object itself, after its bodies.
    objects.erase(owned);
    parts->physic = nullptr;
}

// Linear search over every object and body. The first match wins, and objects without an owner are
// skipped.
const ObjectSetup* PhysicResourceFactory::setup_of(const physics::Actor* actor) const {
    if (!actor) return nullptr;
    for (const auto& object : objects) {
        const auto* impl = dynamic_cast<const PhysicObjectImpl*>(object.get());
        if (!impl || !impl->owner) continue;
        for (std::size_t part = 0; part < impl->bodies.size(); ++part) {
            const PhysicBody* body = impl->bodies[part];
            // The body's position in impl->bodies is the part index passed to get_setup.
            if (body && (body->primary_actor == actor || body->secondary_actor == actor))
                return impl->owner->get_setup(static_cast<std::uint32_t>(part));
        }
    }
    return nullptr;
}

std::uint32_t PhysicResourceFactory::build_collision_shapes(PhysicActorDesc* desc, MeshPart* mesh,
                                                            std::uint32_t model_index) {
    // RESULT_OK is answered even for null input or a failed mesh build; no shapes are made in
    // those cases.
    if (!desc || !mesh) return RESULT_OK;
    if (mesh->build(model_index) != RESULT_OK) return RESULT_OK;
    switch (desc->collision_object) {
        case COLLISION_SPHERE:
            build_sphere_shape(desc, mesh);
            break;
        case COLLISION_BOX:
            build_box_shape(desc, mesh);
            break;
        case COLLISION_MESH:
            build_mesh_shape(desc, mesh);
            break;
        case COLLISION_PMAP:
        case COLLISION_PMAP_CUSTOM:
            build_pmap_mesh_shape(desc, mesh);
            break;
        case COLLISION_CONVEX:
            build_convex_shape(desc, mesh);
            break;
        case COLLISION_CUSTOM:
            build_custom_shape(desc, mesh);
            break;
        default:
            break;
    }
    // The mesh is released after every collision kind, including unknown ones.
    mesh->release();
    return RESULT_OK;
}

void PhysicResourceFactory::build_rigid_body(ObjectSetup* setup, PhysicBody* body) {
    // setup->physic is dereferenced without a check; create_physic_body checks it before calling.
    PhysicActorDesc& desc = *setup->physic;
    // primary_scene is set before any early return, so a body without an actor still names the
    // factory scene.
    body->primary_scene = scene;
    if (!desc.create_actor || !g_physic) return;
    if (!desc.actor_desc) {
        morvel::trace::error("\"%s\" has no collision shapes; its body has no actor",
                             setup->type_name.c_str());
        return;
    }
    // The shapes are shared; pose and group are this body's.
    physics::ActorDesc actor_desc = *desc.actor_desc;
    actor_desc.pose = physics_pose(setup->transform);
    actor_desc.group = static_cast<std::uint16_t>(desc.collision_group & 0xFFFF);
    // Every shape takes the actor's group as well.
    for (physics::ShapeDesc& s : actor_desc.shapes) s.group = actor_desc.group;
    const bool both = is_player_ball(setup->type_name);
    // m[13] is the translation's y, as read in pose.cpp, and is passed as the height for
    // create_actor.
    g_physic->create_actor(body, &body->primary_scene, &actor_desc, setup->transform.m[13], both);
    body->is_static = desc.is_static;
    body->is_magnetic = desc.is_magnetic;
    for (physics::Actor* actor : {body->primary_actor, body->secondary_actor}) {
        if (!actor) continue;
        tune_actor(actor, desc);
        // Both actors point their user_data at the same last_contact_height.
        actor->user_data = &body->last_contact_height;
    }
    // Seeded with the primary actor's current height.
    if (body->primary_actor) body->last_contact_height = body->primary_actor->global_position().y;
}

std::uint32_t PhysicResourceFactory::create_physic_body(ObjectSetup* setup, PhysicBody** out) {
    // Null input, or an unknown actor type, leaves *out untouched and still answers RESULT_OK.
    if (!setup || !setup->physic || !out) return RESULT_OK;
    PhysicActorDesc& desc = *setup->physic;
    switch (desc.physic_actor_type) {
        case PHYSIC_ACTOR_SIMPLE: {
            auto body = std::make_unique<PhysicBody>();
            build_rigid_body(setup, body.get());
            *out = body.get();
            bodies.push_back(std::move(body));
            break;
        }
        case PHYSIC_ACTOR_ROPE: {
            auto rope = std::make_unique<PhysicRopeBody>();
            // create_rope_body replaces this scene with the one chosen from the first segment's
            // height.
            rope->scene = g_physic ? g_physic->lower_scene : nullptr;
            auto* rope_desc = dynamic_cast<PhysicRopeDesc*>(&desc);
            // When the cast fails or no actor is wanted, an empty rope body is still handed out
            // and kept.
            if (desc.create_actor && rope_desc) {
                rope->is_static = desc.is_static;
                rope->is_magnetic = desc.is_magnetic;
                create_rope_body(rope_desc, rope.get(), rope_desc->start_body,
                                 rope_desc->attach_start, rope_desc->end_body,
                                 rope_desc->attach_end);
            }
            *out = rope.get();
            bodies.push_back(std::move(rope));
            break;
        }
        case PHYSIC_ACTOR_CLOTH: {
            auto cloth = std::make_unique<PhysicClothBody>();
            cloth->scene = g_physic ? g_physic->upper_scene : nullptr;
            auto* cloth_desc = dynamic_cast<PhysicClothDesc*>(&desc);
            if (desc.create_actor && cloth_desc) {
                cloth->is_static = desc.is_static;
                cloth->is_magnetic = desc.is_magnetic;
                build_cloth(cloth_desc, cloth.get());
            }
            *out = cloth.get();
            bodies.push_back(std::move(cloth));
            break;
        }
        case PHYSIC_ACTOR_FLUID: {
            auto fluid = std::make_unique<PhysicFluidBody>();
            // Fluids go into the factory scene taken in init.
            fluid->scene = scene;
            if (desc.create_actor) {
                fluid->is_static = desc.is_static;
                fluid->is_magnetic = desc.is_magnetic;
                create_fluid_body(dynamic_cast<PhysicFluidDesc*>(&desc), fluid.get());
            }
            *out = fluid.get();
            bodies.push_back(std::move(fluid));
            break;
        }
        default:
            break;
    }
    return RESULT_OK;
}
