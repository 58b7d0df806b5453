/*
 * Makes joints for the bodies of a physic object and keeps each one in the joints map under an id,
 * with the scene that created it, so that set_joint_vector and release_joint can reach it later.
 * Hinges to the world are built from the body's current pose. Hinges between two bodies are
 * refused when the actors live in different scenes. The slider is a cylindrical joint whose travel
 * is limited along a normalized axis. Every creator answers 0 when it makes nothing.
 */
#include <cmath>

#include "backend/physics/actor.h"
#include "backend/physics/joint.h"
#include "backend/physics/scene.h"
#include "kernel/interfaces.h"
#include "kernel/log.h"
#include "physic/joint_projection.h"
#include "physic/physic_desc.h"
#include "physic/physic_interface.h"
#include "physic/physic_object_impl.h"

namespace {

physics::Vec3 vec(const Vector3& v) { return {v.x, v.y, v.z}; }

}  // namespace

// A null joint stores nothing and answers 0. Otherwise the record takes the current next_joint_id,
// which is advanced after it is returned. The scene is kept so that release goes back to the scene
// that made the joint.
std::uint32_t PhysicObjectImpl::keep_joint(physics::Joint* joint, physics::Scene* scene) {
    if (!joint) return 0;
    joints[next_joint_id] = JointRecord{joint, scene};
    return next_joint_id++;
}

// axis_kind 0: the body's own x axis; 1: world y; 2: across the body's x axis, horizontally.
std::uint32_t PhysicObjectImpl::hinge_to_world(std::uint32_t index, int axis_kind) {
    // An index with no primary actor answers 0 before any joint is described.
    physics::Actor* a = primary(index);
    if (!a) return 0;
    const physics::Pose pose = a->global_pose();
    const physics::Vec3 x = pose.axis(0);
    physics::JointDesc desc;
    // Only actor1 is set, so actor0 keeps JointDesc's default. The hinge is anchored at the body's
    // current position.
    desc.actor1 = a;
    desc.anchor = pose.t;
    // Any axis_kind other than 0 or 1 takes the last branch. There {-x.z, 0, x.x} has a zero dot
    // product with x and no y part. For example, x = (1,0,0) gives (0,0,1).
    desc.axis = axis_kind == 0   ? x
                : axis_kind == 1 ? physics::Vec3{0, 1, 0}
                                 : physics::Vec3{-x.z, 0, x.x};
    desc.projection = JOINT_PROJECTION;
    physics::Scene* scene = a->scene();
    return keep_joint(scene->create_joint(physics::JointKind::revolute, desc), scene);
}

std::uint32_t PhysicObjectImpl::create_hinge_local_x(std::uint32_t index) {
    return hinge_to_world(index, 0);
}
std::uint32_t PhysicObjectImpl::create_hinge_world_y(std::uint32_t index) {
    return hinge_to_world(index, 1);
}
std::uint32_t PhysicObjectImpl::create_hinge_local(std::uint32_t index) {
    return hinge_to_world(index, 2);
}

std::uint32_t PhysicObjectImpl::create_slider(const Vector3* axis, float ahead, float behind,
                                              std::uint32_t index, std::uint32_t other,
                                              bool from_other) {
    physics::Actor* a = primary(index);
    if (!a || !axis) return 0;
    // The axis is normalized here so that the limit offset below is measured in world units.
    const float len = std::sqrt(axis->x * axis->x + axis->y * axis->y + axis->z * axis->z);
    // Written as a negated comparison so that both a zero length and a NaN length are refused.
    if (!(len > 0.0f)) return 0;
    const physics::Vec3 n{axis->x / len, axis->y / len, axis->z / len};
    const physics::Vec3 p = a->global_position();
    physics::Vec3 r = p;
    // The reference point r is the other body's position when from_other is set; otherwise it is
    // the body's own position.
    if (from_other) {
        physics::Actor* o = primary(other);
        if (!o) return 0;
        r = o->global_position();
    }
    physics::JointDesc desc;
    desc.actor1 = a;
    desc.anchor = p;
    desc.axis = n;
    physics::Scene* scene = a->scene();
    physics::Joint* joint = scene->create_joint(physics::JointKind::cylindrical, desc);
    // A failed creation returns before set_limits is called on a null joint.
    if (!joint) return 0;
    // The body's point may move between r - behind n and r + ahead n.
    const float offset = (r.x - p.x) * n.x + (r.y - p.y) * n.y + (r.z - p.z) * n.z;
    joint->set_limits(offset - behind, offset + ahead);
    return keep_joint(joint, scene);
}

std::uint32_t PhysicObjectImpl::create_hinge_between_at(PhysicBody* a, PhysicBody* b,
                                                        const Vector3* axis,
                                                        const Vector3* anchor) {
    if (!a || !b || !a->primary_actor || !b->primary_actor || !axis || !anchor) return 0;
    // When a has a secondary actor and g_physic reports the upper scene inactive, a joins through
    // its secondary actor. b always joins through its primary actor.
    const bool lower = a->secondary_actor && g_physic && !g_physic->is_upper_active();
    physics::Actor* first = lower ? a->secondary_actor : a->primary_actor;
    physics::JointDesc desc;
    desc.actor0 = first;
    desc.actor1 = b->primary_actor;
    desc.anchor = vec(*anchor);
    desc.axis = vec(*axis);
    desc.projection = JOINT_PROJECTION;
    physics::Scene* scene = first->scene();
    // The scene is taken from a's chosen actor. b's primary actor must be in that same scene.
    if (desc.actor1->scene() != scene) {
        // A joint cannot reach into the scene that is not being stepped.
        morvel::trace::error("hinge between bodies of different scenes refused");
        return 0;
    }
    return keep_joint(scene->create_joint(physics::JointKind::revolute, desc), scene);
}

// Same as create_hinge_between_at, but the bodies are looked up by index and only their primary
// actors are used.
std::uint32_t PhysicObjectImpl::create_hinge_between(std::uint32_t index_a, std::uint32_t index_b,
                                                     const Vector3* axis, const Vector3* anchor) {
    physics::Actor* a = primary(index_a);
    physics::Actor* b = primary(index_b);
    if (!a || !b || !axis || !anchor) return 0;
    physics::JointDesc desc;
    desc.actor0 = a;
    desc.actor1 = b;
    desc.anchor = vec(*anchor);
    desc.axis = vec(*axis);
    desc.projection = JOINT_PROJECTION;
    physics::Scene* scene = a->scene();
    if (b->scene() != scene) {
        morvel::trace::error("hinge between bodies of different scenes refused");
        return 0;
    }
    return keep_joint(scene->create_joint(physics::JointKind::revolute, desc), scene);
}

void PhysicObjectImpl::set_joint_vector(const Vector3* axis, std::uint32_t joint_id) {
    auto it = joints.find(joint_id);
    // An unknown id or a null axis is ignored silently.
    if (it == joints.end() || !axis) return;
    it->second.joint->set_global_axis(vec(*axis));
}

void PhysicObjectImpl::release_joint(std::uint32_t joint_id) {
    auto it = joints.find(joint_id);
    if (it == joints.end()) return;
    // The joint is released through the scene stored with it, then its record is erased, so a
    // second call with the same id does nothing.
    it->second.scene->release_joint(it->second.joint);
    joints.erase(it);
}
