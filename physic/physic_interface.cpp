/*
 * Runs the physics of the engine: init builds the SDK, two scenes with the same gravity (an upper
 * and a lower one), the resource factory and the debug line list, and must come before
 * create_scene, create_actor or create_material, since they use the SDK and the contact report.
 * Actors go into the scene for their height, or into both, and only the active scene is stepped.
 * update runs once per substep: it moves the player ball between scenes when it crosses a height
 * and applies each body's frame force. On the last substep it copies actor poses into the object
 * parts; fetch_results does the same for simple bodies.
 */
#include "physic/physic_interface.h"

#include "backend/physics/sdk.h"
#include "kernel/core_interface.h"
#include "kernel/interfaces.h"
#include "kernel/log.h"
#include "kernel/repository.h"
#include "physic/physic_desc.h"
#include "physic/physic_object.h"
#include "physic/physic_resource_factory.h"
#include "render/render_interface.h"
#include "scene/actor.h"
#include "scene/object_parts.h"
#include "scene/object_setup.h"
#include "scene/physic_material.h"

namespace {

// The SDK's fixed step of a substep, and its solver iterations per step.
constexpr float FIXED_STEP = 0.0125f;

// Writes each SDK line into the next free slot and silently drops lines once count reaches
// capacity; the colour's alpha byte is forced opaque, so 0x00112233 is stored as 0xFF112233.
struct DebugLineFiller : physics::DebugSink {
    explicit DebugLineFiller(DebugLineList& l) : lines(l) {}
    void line(const physics::Vec3& from, const physics::Vec3& to, std::uint32_t argb) override {
        if (lines.count >= lines.capacity()) return;
        lines.segments[lines.count] = {Vector3(from.x, from.y, from.z), Vector3(to.x, to.y, to.z)};
        lines.colours[lines.count] = 0xFF000000u | (argb & 0x00FFFFFFu);
        ++lines.count;
    }
    DebugLineList& lines;
};

// Debug lines once a frame: the renderer draws once a frame.
void draw_debug_lines(const bool* flag, DebugLineList* lines, physics::Scene& scene) {
    // With no flag, a false flag or no list, the list is left as it was; otherwise count restarts
    // at 0, so the list holds only this call's lines.
    if (!flag || !*flag || !lines) return;
    lines->count = 0;
    DebugLineFiller filler(*lines);
    scene.debug_render(filler);
}

// Part `part` of the object follows its actor.
void follow_actor(EngineObject* object, ObjectParts* parts, std::uint32_t part,
                  const physics::Actor& actor) {
    // Called once per part, so the object's position ends at the actor of the last part followed.
    matrix_from_physics_pose(&parts->world_transforms[part], actor.global_pose());
    const physics::Vec3 p = actor.global_position();
    object->set_position(p.x, p.y, p.z, false, 0);
}

// Setup 0 alone decides the kind of the whole object.
bool is_simple(ObjectParts* parts) {
    ObjectSetup* setup = parts ? parts->get_setup(0) : nullptr;
    return setup && setup->physic && setup->physic->physic_actor_type == PHYSIC_ACTOR_SIMPLE;
}

// Returns 0 when there is no setup or no physic description, which makes update skip every part of
// that object.
std::uint32_t actor_type_of(ObjectParts* parts) {
    ObjectSetup* setup = parts ? parts->get_setup(0) : nullptr;
    return (setup && setup->physic) ? setup->physic->physic_actor_type : 0;
}

}  // namespace

// The contact report exists before any scene, because create_scene hands it to each scene it
// makes.
PhysicInterface::PhysicInterface() : contact_report(std::make_unique<ContactReport>()) {}

PhysicInterface::~PhysicInterface() {
    // The factory's bodies point into the scenes; let them go first.
    resource_factory.reset();
    owned_sdk.reset();
}

// The sleep thresholds are squared speeds: 0.0196 is 0.14 squared.
std::uint32_t PhysicInterface::init(Kernel* kernel) {
    bind_interfaces(kernel);
    owned_sdk = std::make_unique<physics::Sdk>();
    sdk = owned_sdk.get();
    // Publishes the SDK under this name so other parts of the engine can fetch it from the
    // repository.
    if (g_repository) g_repository->set_pointer("Physic - SDK", sdk);
    sdk->parameters.skin_width = 0.001f;
    sdk->parameters.default_sleep_linear_velocity_squared = 0.0196f;
    sdk->parameters.default_sleep_angular_velocity_squared = 0.0196f;
    sdk->parameters.max_angular_velocity = 20.0f;

    const Vector3 gravity(0.0f, -9.81f, 0.0f);
    create_scene(&upper_scene, &gravity, true, true);
    create_scene(&lower_scene, &gravity, true, true);
    // The factory keeps building in the upper scene; only active_scene follows the player.
    factory_scene = active_scene = upper_scene;
    upper_active = true;

    resource_factory = std::make_unique<PhysicResourceFactory>();
    resource_factory->init(kernel);

    debug_lines = std::make_unique<DebugLineList>();
    if (g_render) g_render->set_debug_lines(debug_lines.get());
    void* flag = nullptr;
    // debug_flag stays null when there is no repository or no such entry, and debug lines are then
    // never drawn.
    if (g_repository) g_repository->get_ref("Debug - Physic", &flag);
    debug_flag = static_cast<bool*>(flag);
    return RESULT_OK;
}

// Null listeners are ignored; the same listener added twice is notified twice per contact.
void PhysicInterface::add_contact_listener(ContactListener* listener) {
    if (listener) contact_report->listeners.push_back(listener);
}

ResourceFactory* PhysicInterface::get_resource_factory() { return resource_factory.get(); }

// Returns the scene count after adding this scene, so the first call returns 1 and the second 2.
std::uint32_t PhysicInterface::create_scene(physics::Scene** out, const Vector3* gravity,
                                            bool /*collision_detection*/, bool fixed_timing) {
    physics::SceneDesc desc;
    desc.gravity = {gravity->x, gravity->y, gravity->z};
    desc.max_time_step = 1.0f / 60.0f;
    desc.max_iterations = 8;
    physics::Scene* scene = sdk->create_scene(desc);
    scene->set_contact_report(contact_report.get());
    scene->set_budget_report(&budget_report);
    // All 100 ordered group pairs are visited; collision_groups_collide sorts its arguments, so
    // (1, 0) is disabled like (0, 1). Collision is only ever switched off here, so every other
    // pair keeps the scene's default.
    for (std::uint32_t a = 0; a < PHYSIC_GROUP_COUNT; ++a)
        for (std::uint32_t b = 0; b < PHYSIC_GROUP_COUNT; ++b) {
            scene->set_actor_group_pair_flags(
                a, b, collision_groups_notify(a, b) ? physics::NOTIFY_ON_START_TOUCH : 0);
            if (!collision_groups_collide(a, b)) scene->set_group_collision_flag(a, b, false);
        }
    // A fixed step of 0.0125 s is 80 steps a second with one substep; update can replace it with
    // the frame's dt.
    if (fixed_timing) scene->set_timing(FIXED_STEP, 1);
    physics::MaterialDesc material;
    material.restitution = 0.3f;
    material.static_friction = 0.5f;
    material.dynamic_friction = 0.4f;
    // Each scene creation sets the same default material again.
    sdk->set_default_material(material);
    *out = scene;
    scenes[scene_count] = scene;
    return ++scene_count;
}

// out_scene must be non-null. With a body, the actors are stored in it and null is returned, so
// callers read them from the body; without one, the actor itself is returned, and in the
// both-scenes case the lower actor is not kept. A single actor at y at or below
// PHYSIC_SCENE_SPLIT_HIGH goes into the lower scene.
physics::Actor* PhysicInterface::create_actor(PhysicBody* body, physics::Scene** out_scene,
                                              const physics::ActorDesc* desc, float y,
                                              bool both_scenes) {
    if (!desc || !upper_scene) return nullptr;
    if (both_scenes) {
        *out_scene = upper_scene;
        if (body) {
            body->primary_actor = upper_scene->create_actor(*desc);
            body->secondary_actor = lower_scene->create_actor(*desc);
            body->secondary_scene = lower_scene;
            return nullptr;
        }
        lower_scene->create_actor(*desc);
        return upper_scene->create_actor(*desc);
    }
    physics::Scene* scene = y <= PHYSIC_SCENE_SPLIT_HIGH ? lower_scene : upper_scene;
    *out_scene = scene;
    physics::Actor* actor = scene->create_actor(*desc);
    if (body) {
        body->primary_actor = actor;
        return nullptr;
    }
    return actor;
}

void PhysicInterface::create_material(PhysicMaterial* material) {
    if (!material || !sdk) return;
    physics::MaterialDesc desc;
    desc.dynamic_friction = material->dynamic_friction;
    desc.static_friction = material->static_friction;
    desc.restitution = material->restitution;
    desc.restitution_combine = physics::Combine::average;
    // Modes 2, 3 and 4 pick min, max and multiply; 0, 1 and any other value fall back to average.
    switch (material->friction_combine_mode) {
        case 2:
            desc.friction_combine = physics::Combine::min;
            break;
        case 3:
            desc.friction_combine = physics::Combine::max;
            break;
        case 4:
            desc.friction_combine = physics::Combine::multiply;
            break;
        default:
            desc.friction_combine = physics::Combine::average;
            break;
    }
    // One table serves both scenes, so the index is valid for shapes of either.
    material->material_index = sdk->create_material(desc);
}

// steps_left counts the substeps still to come, so 0 marks the last one of the frame. With no
// object tagged 1, nothing is simulated at all.
void PhysicInterface::update(float dt, bool set_timing, std::uint16_t steps_left) {
    if (!g_core || !active_scene) return;
    EngineObject* player = g_core->find_tagged_object(1);
    if (!player) return;

    // Scene change of the player ball.
    PhysicObject* player_physic = player->parts ? player->parts->physic : nullptr;
    PhysicBody* ball = player_physic ? player_physic->get_body(0) : nullptr;
    if (ball && ball->primary_actor && ball->secondary_actor) {
        physics::Actor* from = nullptr;
        physics::Actor* to = nullptr;
        // Downward switches use PHYSIC_SCENE_SPLIT_HIGH and upward ones PHYSIC_SCENE_SPLIT_LOW,
        // each tested on the actor of the scene the ball is in now.
        if (upper_active && ball->primary_actor->global_position().y <= PHYSIC_SCENE_SPLIT_HIGH) {
            from = ball->primary_actor;
            to = ball->secondary_actor;
        } else if (!upper_active &&
                   ball->secondary_actor->global_position().y >= PHYSIC_SCENE_SPLIT_LOW) {
            from = ball->secondary_actor;
            to = ball->primary_actor;
        }
        if (from) {
            // Position and velocities travel; each scene's actor keeps its own orientation.
            to->set_global_position(from->global_position());
            to->set_linear_velocity(from->linear_velocity());
            to->set_angular_velocity(from->angular_velocity());
            // The flag flips only after the state is copied, so stepped_actor already returns the
            // new scene's actor below.
            upper_active = !upper_active;
            active_scene = upper_active ? upper_scene : lower_scene;
            // Only objects that are an Actor learn which scene they are in.
            if (auto* actor = dynamic_cast<Actor*>(player)) actor->in_lower_scene = !upper_active;
        }
    }

    if (set_timing) {
        // Both scenes get the same timing, so the inactive one is ready when the ball switches.
        upper_scene->set_timing(dt, 1);
        lower_scene->set_timing(dt, 1);
    }

    // Forces and torques of this frame, on every substep; only bodies of the scene being stepped
    // take them, so nothing piles up on bodies that stand still meanwhile.
    g_core->begin_iteration();
    while (EngineObject* object = g_core->next_object()) {
        ObjectParts* parts = object->parts;
        if (!parts || !parts->physic || !is_simple(parts)) continue;
        for (std::uint32_t i = 0; i < parts->part_count; ++i) {
            PhysicBody* body = parts->physic->get_body(i);
            if (!body || !body->primary_actor) continue;
            // Bodies whose stepped actor is in the inactive scene get nothing, since that scene is
            // not simulated now.
            physics::Actor* target = stepped_actor(body, object == player && i == 0);
            if (target->scene() != active_scene) continue;
            const Vector3& f = body->force;
            if (f.x != 0.0f || f.y != 0.0f || f.z != 0.0f) target->add_force({f.x, f.y, f.z});
            const Vector3& t = body->torque;
            if (t.x != 0.0f || t.y != 0.0f || t.z != 0.0f) target->add_torque({t.x, t.y, t.z});
        }
    }

    // Only the active scene advances; actors of the other scene stay where they are this substep.
    active_scene->simulate(dt);

    if (steps_left != 0) return;

    // From the last substep of the frame.
    draw_debug_lines(debug_flag, debug_lines.get(), *active_scene);

    g_core->begin_iteration();
    while (EngineObject* object = g_core->next_object()) {
        ObjectParts* parts = object->parts;
        if (!parts || !parts->physic) continue;
        const std::uint32_t type = actor_type_of(parts);
        for (std::uint32_t i = 0; i < parts->part_count; ++i) {
            // Parts beyond the transform array have nowhere to write, so the loop stops there.
            if (i >= parts->world_transforms.size()) break;
            physics::Actor* actor = nullptr;
            if (type == PHYSIC_ACTOR_SIMPLE) {
                // Velocities are copied before the body check, so they are filled even for parts
                // without an actor.
                if (i < parts->linear_velocity.size())
                    parts->physic->get_linear_velocity(&parts->linear_velocity[i], i);
                if (i < parts->angular_velocity.size())
                    parts->physic->get_angular_velocity(&parts->angular_velocity[i], i);
                PhysicBody* body = parts->physic->get_body(i);
                if (!body || !body->primary_actor) continue;
                actor = stepped_actor(body, object == player && i == 0);
            } else if (type == PHYSIC_ACTOR_ROPE) {
                PhysicBody* rope = parts->physic->get_body(0);
                PhysicBody* segment = rope ? rope->segment(i) : nullptr;
                if (!segment || !segment->primary_actor) continue;
                Matrix4 pose, turn, out;
                matrix_from_physics_pose(&pose, segment->primary_actor->global_pose());
                // Each rope part i shows segment i: the segment pose is preceded by a quarter turn
                // about x, and matrix element 14 is lowered by 0.05 before the result is stored.
                matrix4_rotation_x(&turn, HALF_PI);
                matrix4_multiply(&out, &turn, &pose);
                out.m[14] -= 0.05f;
                parts->world_transforms[i].assign(out);
                const physics::Vec3 p = segment->primary_actor->global_position();
                object->set_position(p.x, p.y, p.z, false, 0);
                continue;
            } else if (type == PHYSIC_ACTOR_CLOTH) {
                // Cloth part i shows element i of the cloth body kept as part 0.
                auto* cloth = dynamic_cast<PhysicClothBody*>(parts->physic->get_body(0));
                if (!cloth || i >= cloth->elements.size() || !cloth->elements[i] ||
                    !cloth->elements[i]->primary_actor)
                    continue;
                actor = cloth->elements[i]->primary_actor;
            } else {
                // Fluid bodies and objects with no description end the part loop here.
                break;
            }
            follow_actor(object, parts, i, *actor);
        }
    }
}

// Only simple bodies are copied, always from their primary actor whatever the scene; debug lines
// come from the factory scene, the upper one.
void PhysicInterface::fetch_results() {
    if (!g_core || !factory_scene) return;
    draw_debug_lines(debug_flag, debug_lines.get(), *factory_scene);
    g_core->begin_iteration();
    while (EngineObject* object = g_core->next_object()) {
        ObjectParts* parts = object->parts;
        if (!parts || !parts->physic) continue;
        for (std::uint32_t i = 0; i < parts->part_count && i < parts->world_transforms.size();
             ++i) {
            PhysicBody* body = parts->physic->get_body(i);
            if (!body || body->actor_type != PHYSIC_ACTOR_SIMPLE || !body->primary_actor) continue;
            follow_actor(object, parts, i, *body->primary_actor);
        }
    }
}

// The player ball lives in both scenes and is stepped in the active one; every other body has
// its one actor.
physics::Actor* PhysicInterface::stepped_actor(PhysicBody* body, bool player_ball) const {
    // Non-player bodies always use their primary actor, and the ball does too while it has no
    // secondary actor.
    if (player_ball && !upper_active && body->secondary_actor) return body->secondary_actor;
    return body->primary_actor;
}

// Fluid surfaces have no receiver in this system.
std::uint32_t PhysicInterface::create_fluid_surface(void* /*fluid_record*/) { return RESULT_OK; }
