// Ropes: a chain of capsule segments between two end points, each joined to the next by a ball
// joint and the two end segments held by a body or the world.

#include <cmath>

#include "backend/physics/actor.h"
#include "backend/physics/joint.h"
#include "backend/physics/scene.h"
#include "kernel/interfaces.h"
#include "kernel/log.h"
#include "kernel/results.h"
#include "physic/joint_projection.h"
#include "physic/physic_desc.h"
#include "physic/physic_interface.h"
#include "physic/physic_resource_factory.h"

namespace {

using physics::Vec3;

constexpr float ROPE_SWING_LIMIT = 0.942478f;
constexpr float ROPE_END_SWING_LIMIT = 1.5708f;
constexpr float ROPE_TWIST_LIMIT = 0.15708f;
// A light pull back toward a straight, untwisted rope, damped so that it does not swing on.
constexpr physics::JointSpring ROPE_SPRING{0.1f, 0.1f, 0.0f};

Vec3 vec(const Vector3& v) { return {v.x, v.y, v.z}; }
Vec3 along(const Vec3& p, const Vec3& dir, float s) {
    return {p.x + dir.x * s, p.y + dir.y * s, p.z + dir.z * s};
}

// The actor of an end body that lives in the rope's scene; null for the world. A body whose
// actors are all in the other scene cannot hold the rope.
physics::Actor* end_actor(PhysicBody* body, physics::Scene* scene, bool* usable) {
    *usable = true;
    if (!body || !body->primary_actor) return nullptr;
    for (physics::Actor* a : {body->primary_actor, body->secondary_actor})
        if (a && a->scene() == scene) return a;
    *usable = false;
    return nullptr;
}

}  // namespace

physics::Joint* PhysicResourceFactory::create_rope_joint(physics::Scene* scene, physics::Actor* a,
                                                         physics::Actor* b, const Vec3& anchor,
                                                         const Vec3& axis, float swing_limit,
                                                         const PhysicRopeDesc& desc) {
    if (!scene) return nullptr;
    physics::JointDesc jd;
    jd.actor0 = a;
    jd.actor1 = b;
    jd.anchor = anchor;
    jd.axis = axis;
    jd.projection = JOINT_PROJECTION;
    physics::Joint* joint = scene->create_joint(physics::JointKind::spherical, jd);
    if (!joint) return nullptr;
    joint->set_cone_limits(swing_limit, ROPE_TWIST_LIMIT);
    joint->set_spring(physics::SpringAxis::twist, ROPE_SPRING);
    joint->set_spring(physics::SpringAxis::swing, ROPE_SPRING);
    if (desc.breakable) joint->set_breakable(desc.break_force, desc.break_torque);
    return joint;
}

std::uint32_t PhysicResourceFactory::create_rope_body(PhysicRopeDesc* desc, PhysicRopeBody* rope,
                                                      PhysicBody* start_body, bool /*attach_start*/,
                                                      PhysicBody* end_body, bool /*attach_end*/) {
    if (!desc || !rope || !g_physic) return RESULT_FAIL;
    // Every rope is fixed at both ends.
    desc->attach_start = 1;
    desc->attach_end = 1;
    const Vec3 start = vec(desc->start_point);
    const Vec3 d{desc->end_point.x - start.x, desc->end_point.y - start.y,
                 desc->end_point.z - start.z};
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    const std::uint32_t count = desc->segment_count;
    if (count == 0 || !(length > 0.0f) || !std::isfinite(length)) {
        morvel::trace::error("rope with %u segments between equal end points: no segments", count);
        return RESULT_FAIL;
    }
    const Vec3 dir{d.x / length, d.y / length, d.z / length};
    const float step = desc->segment_gap + desc->segment_length;
    const Vec3 first = along(start, dir, desc->segment_length * 0.5f + desc->start_gap);

    // A chain holds only within one scene: every segment goes where the first one belongs, and
    // the joints with it.
    physics::Scene* scene =
        first.y <= PHYSIC_SCENE_SPLIT_HIGH ? g_physic->lower_scene : g_physic->upper_scene;
    rope->scene = scene;

    rope->segments.clear();
    for (std::uint32_t k = 0; k < count; ++k) {
        auto segment = std::make_unique<PhysicBody>();
        segment->actor_type = PHYSIC_ACTOR_ROPE;
        segment->primary_scene = scene;
        const Vec3 c = along(first, dir, static_cast<float>(k) * step);
        const Vector3 centre(c.x, c.y, c.z);
        const Vector3 direction(dir.x, dir.y, dir.z);
        segment->primary_actor =
            create_rope_segment(&centre, &direction, &desc->segment_radius, desc->segment_length,
                                desc->density, first.y, collision_group_of(*desc));
        tune_actor(segment->primary_actor, *desc);
        rope->segments.push_back(std::move(segment));
    }

    const Vec3 axis{dir.x * step, dir.y * step, dir.z * step};
    for (std::uint32_t k = 0; k + 1 < count; ++k) {
        physics::Actor* a = rope->segments[k]->primary_actor;
        physics::Actor* b = rope->segments[k + 1]->primary_actor;
        if (!a || !b) continue;  // a missing segment must not tie its neighbour to the world
        const Vec3 anchor = along(start, dir,
                                  desc->start_gap + desc->segment_length +
                                      desc->segment_gap * 0.5f + static_cast<float>(k) * step);
        create_rope_joint(scene, a, b, anchor, axis, ROPE_SWING_LIMIT, *desc);
    }

    // The end joints, also for a rope of one segment, which would otherwise hang from nothing.
    desc->first_segment = rope->segments.front().get();
    desc->last_segment = rope->segments.back().get();
    bool usable = true;
    physics::Actor* holder = end_actor(start_body, scene, &usable);
    if (!usable)
        morvel::trace::error("rope start body is in the other scene; start left free");
    else if (physics::Actor* s = desc->first_segment->primary_actor)
        create_rope_joint(scene, holder, s, along(start, dir, desc->start_gap * 0.5f), axis,
                          ROPE_END_SWING_LIMIT, *desc);
    holder = end_actor(end_body, scene, &usable);
    if (!usable)
        morvel::trace::error("rope end body is in the other scene; end left free");
    else if (physics::Actor* s = desc->last_segment->primary_actor)
        create_rope_joint(scene, s, holder, along(vec(desc->end_point), dir, -desc->end_gap * 0.5f),
                          axis, ROPE_END_SWING_LIMIT, *desc);
    return RESULT_OK;
}

physics::Actor* PhysicResourceFactory::create_rope_segment(const Vector3* position,
                                                           const Vector3* direction,
                                                           const float* radius, float length,
                                                           float density, float scene_height,
                                                           std::uint16_t group) {
    if (!g_physic || !position || !direction || !radius) return nullptr;
    Vec3 n = vec(*direction);
    const float len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    if (len > 0.0f) n = {n.x / len, n.y / len, n.z / len};
    Vec3 t1, t2;
    physics::normal_to_tangents(n, t1, t2);
    physics::ActorDesc actor;
    // The capsule's own y axis lies along the rope.
    const Vec3 columns[3] = {t2, n, t1};
    for (int c = 0; c < 3; ++c) {
        actor.pose.r[c] = columns[c].x;
        actor.pose.r[3 + c] = columns[c].y;
        actor.pose.r[6 + c] = columns[c].z;
    }
    actor.pose.t = vec(*position);
    physics::ShapeDesc capsule;
    capsule.kind = physics::ShapeKind::capsule;
    capsule.radius = *radius;
    capsule.height = length - 2.0f * *radius;
    actor.shapes.push_back(capsule);
    actor.body = physics::BodyDesc{};
    actor.density = density;
    actor.group = group;
    physics::Scene* scene = nullptr;
    return g_physic->create_actor(nullptr, &scene, &actor, scene_height, false);
}
