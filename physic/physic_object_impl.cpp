/*
 * Implements PhysicObject by looking each part index up in a table of bodies it does not own and
 * sending the call to one of the body's physics actors. A body may carry a primary and a secondary
 * actor: active() takes the secondary only while the physics module reports the upper scene as not
 * simulated, so reads and velocity changes follow the scene being stepped. Calls that must hold in
 * both scenes, such as reset_body, release_body and set_sphere_radius, touch both actors, while
 * add_force and add_torque only accumulate scaled vectors on the body itself. init must run first
 * to size the table and fetch the shared scale factor.
 */
#include "physic/physic_object_impl.h"

#include <cmath>

#include "backend/physics/actor.h"
#include "backend/physics/scene.h"
#include "kernel/interfaces.h"
#include "kernel/repository.h"
#include "kernel/results.h"
#include "physic/physic_desc.h"
#include "physic/physic_interface.h"
#include "scene/object_parts.h"

// Shared by every object and overwritten by each init that finds a repository; while null,
// scale_factor() gives 1.
const float* g_physic_scale_factor = nullptr;

namespace {

// Radians per degree, halved (π/360): degrees times this is the half angle a rotation quaternion
// needs, so 90 degrees gives about 0.785.
constexpr float HALF_ANGLE_PER_DEGREE = 0.008726646f;

physics::Vec3 vec(const Vector3& v) { return {v.x, v.y, v.z}; }
Vector3 vector(const physics::Vec3& v) { return Vector3(v.x, v.y, v.z); }

// Without a physics module the upper scene counts as active, so active() falls back to primary
// actors.
bool upper_active() { return !g_physic || g_physic->is_upper_active(); }

float scale_factor() { return g_physic_scale_factor ? *g_physic_scale_factor : 1.0f; }

// Quaternion (axis·sin h, cos h) with h the half angle; it has unit length only for a unit axis,
// which every caller here passes. Example: 90 degrees about y gives h ≈ 0.785 and (0, 0.707, 0,
// 0.707).
physics::Quat axis_quat(const Vector3& axis, float degrees) {
    const float h = degrees * HALF_ANGLE_PER_DEGREE;
    const float s = std::sin(h);
    return {axis.x * s, axis.y * s, axis.z * s, std::cos(h)};
}

// Hamilton product a·b with w stored last; the order matters, so swapping the arguments gives a
// different rotation in general.
physics::Quat quat_multiply(const physics::Quat& a, const physics::Quat& b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
            a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

}  // namespace

void PhysicObjectImpl::init(ObjectParts* parts) {
    owner = parts;
    body_count = parts ? parts->part_count : 0;
    // Every slot starts null, so a second init drops the bodies set before.
    bodies.assign(body_count, nullptr);
    if (g_repository) {
        // The variable holds a float's bits, so its live value is read as a float.
        void* ref = nullptr;
        g_repository->get_ref("Physic - Scale Factor", &ref);
        // A null ref resets the shared pointer, and forces and torques then go unscaled.
        g_physic_scale_factor = static_cast<const float*>(ref);
    }
}

// Checks both the count from init and the vector's real size, so an index outside either yields
// null instead of a read out of range.
PhysicBody* PhysicObjectImpl::body_at(std::uint32_t index) const {
    return index < body_count && index < bodies.size() ? bodies[index] : nullptr;
}

physics::Actor* PhysicObjectImpl::primary(std::uint32_t index) const {
    PhysicBody* body = body_at(index);
    return body ? body->primary_actor : nullptr;
}

// A body without a primary actor yields null even if it has a secondary one.
physics::Actor* PhysicObjectImpl::active(std::uint32_t index) const {
    PhysicBody* body = body_at(index);
    if (!body || !body->primary_actor) return nullptr;
    // The secondary actor is chosen only when the upper scene is not the simulated one; a body
    // without one always uses its primary.
    if (body->secondary_actor && !upper_active()) return body->secondary_actor;
    return body->primary_actor;
}

PhysicBody* PhysicObjectImpl::get_body(std::uint32_t index) { return body_at(index); }

std::uint32_t PhysicObjectImpl::set_body(PhysicBody* body, std::uint32_t index) {
    // bodies was sized to body_count by init, so this single check also bounds the write.
    if (index >= body_count) return RESULT_FAIL;
    bodies[index] = body;
    return RESULT_OK;
}

std::uint32_t PhysicObjectImpl::reset_body(const Matrix4* m, std::uint32_t index) {
    PhysicBody* body = body_at(index);
    if (!body || !body->primary_actor || !m) return RESULT_FAIL;
    set_active_pose(m, index);
    // Both actors are reset so the body starts at rest, with gravity on, in whichever scene
    // becomes active.
    for (physics::Actor* actor : {body->primary_actor, body->secondary_actor}) {
        if (!actor) continue;
        actor->clear_body_flag(physics::BODY_DISABLE_GRAVITY);
        actor->clear_body_flag(physics::BODY_KINEMATIC);
        actor->set_angular_velocity({});
        actor->set_linear_velocity({});
    }
    return RESULT_OK;
}

// Both actors of a two-scene body go, and the body forgets them, so no ghost of the ball stays
// behind in the scene that was not active.
std::uint32_t PhysicObjectImpl::release_body(std::uint32_t index) {
    if (index >= body_count) return RESULT_FAIL;
    PhysicBody* body = body_at(index);
    // An empty slot or an actorless body has nothing to release, so it counts as success.
    if (!body || !body->primary_actor) return RESULT_OK;
    for (physics::Actor** slot : {&body->primary_actor, &body->secondary_actor}) {
        // An actor with a scene is released there first; one without is only forgotten, and either
        // way its slot is cleared.
        if (*slot && (*slot)->scene()) (*slot)->scene()->release_actor(*slot);
        *slot = nullptr;
    }
    return RESULT_OK;
}

void PhysicObjectImpl::get_axes(Vector3* x, Vector3* y, Vector3* z, std::uint32_t index) {
    physics::Actor* a = active(index);
    if (!a) return;
    const physics::Pose p = a->global_pose();
    if (x) *x = vector(p.axis(0));
    if (y) *y = vector(p.axis(1));
    if (z) *z = vector(p.axis(2));
}

void PhysicObjectImpl::get_linear_velocity(Vector3* out, std::uint32_t index) {
    if (physics::Actor* a = active(index); a && out) *out = vector(a->linear_velocity());
}

void PhysicObjectImpl::get_angular_velocity(Vector3* out, std::uint32_t index) {
    if (physics::Actor* a = active(index); a && out) *out = vector(a->angular_velocity());
}

// Maps the local point p through the active actor's global pose into world space.
void PhysicObjectImpl::get_world_point(Vector3* out, const Vector3* p, std::uint32_t index) {
    if (physics::Actor* a = active(index); a && out && p)
        *out = vector(a->global_pose().apply(vec(*p)));
}

void PhysicObjectImpl::set_linear_velocity(const Vector3* v, std::uint32_t index) {
    if (physics::Actor* a = active(index); a && v) a->set_linear_velocity(vec(*v));
}

void PhysicObjectImpl::set_angular_velocity(const Vector3* v, std::uint32_t index) {
    if (physics::Actor* a = active(index); a && v) a->set_angular_velocity(vec(*v));
}

void PhysicObjectImpl::set_linear_damping(float d, std::uint32_t index) {
    if (physics::Actor* a = primary(index)) a->set_linear_damping(d);
}

void PhysicObjectImpl::set_angular_damping(float d, std::uint32_t index) {
    if (physics::Actor* a = active(index)) a->set_angular_damping(d);
}

void PhysicObjectImpl::set_max_angular_velocity(float w, std::uint32_t index) {
    if (physics::Actor* a = primary(index)) a->set_max_angular_velocity(w);
}

void PhysicObjectImpl::set_position(const Vector3* p, std::uint32_t index) {
    if (physics::Actor* a = primary(index); a && p) a->set_global_position(vec(*p));
}

void PhysicObjectImpl::set_pose(const Matrix4* m, std::uint32_t index) {
    physics::Actor* a = primary(index);
    // Needs the owner to hold a world transform for this part; otherwise nothing changes.
    if (!a || !m || !owner || index >= owner->world_transforms.size()) return;
    physics::Pose pose = physics_pose(*m);
    const Matrix4& w = owner->world_transforms[index];
    // Elements 12 to 14 carry the translation, so only m's rotation is kept and the part turns
    // where it stands.
    pose.t = {w.m[12], w.m[13], w.m[14]};
    a->set_global_pose(pose);
}

void PhysicObjectImpl::turn(const Vector3& axis, float degrees, std::uint32_t index) {
    physics::Actor* a = primary(index);
    if (!a) return;
    float r[9], out[9];
    // Example: turn_z(90) builds q ≈ (0, 0, 0.707, 0.707), the quarter turn about z, as a 3x3
    // matrix.
    physics::rotation_from_quat(axis_quat(axis, degrees), r);
    const physics::Pose pose = a->global_pose();
    // The current rotation comes first and the step second in the product; reversing them would
    // give a different result once the body is already rotated.
    physics::rotation_multiply(pose.r, r, out);
    a->move_global_orientation(out);
}

void PhysicObjectImpl::turn_x(float degrees, std::uint32_t index) {
    turn(Vector3(1, 0, 0), degrees, index);
}
void PhysicObjectImpl::turn_y(float degrees, std::uint32_t index) {
    turn(Vector3(0, 1, 0), degrees, index);
}
void PhysicObjectImpl::turn_z(float degrees, std::uint32_t index) {
    turn(Vector3(0, 0, 1), degrees, index);
}

void PhysicObjectImpl::set_mass_offset(const Vector3* p, std::uint32_t index) {
    if (physics::Actor* a = primary(index); a && p) a->set_cmass_local_position(vec(*p));
}

void PhysicObjectImpl::set_gravity_enabled(bool enabled, std::uint32_t index) {
    physics::Actor* a = primary(index);
    if (!a) return;
    if (enabled)
        a->clear_body_flag(physics::BODY_DISABLE_GRAVITY);
    else
        a->raise_body_flag(physics::BODY_DISABLE_GRAVITY);
}

void PhysicObjectImpl::set_shape_flag_8(bool on, std::uint32_t index) {
    if (physics::Actor* a = primary(index)) a->set_shape_visualization(on);
}

void PhysicObjectImpl::set_sphere_radius(float r, std::uint32_t index) {
    PhysicBody* body = body_at(index);
    if (!body || !body->primary_actor) return;
    // Only a first shape that is a sphere is resized, on each actor separately, so the copies in
    // both scenes keep the same radius.
    for (physics::Actor* a : {body->primary_actor, body->secondary_actor})
        if (a && a->shape_count() > 0 && a->shape_kind(0) == physics::ShapeKind::sphere)
            a->set_sphere_radius(0, r);
}

void PhysicObjectImpl::get_sphere_radius(float* out, std::uint32_t index) {
    physics::Actor* a = active(index);
    if (a && out && a->shape_count() > 0 && a->shape_kind(0) == physics::ShapeKind::sphere)
        *out = a->sphere_radius(0);
}

float PhysicObjectImpl::get_mass(std::uint32_t index) {
    physics::Actor* a = active(index);
    return a ? a->mass() : 0.0f;
}

// The caller's vector is left as it is; the scaled copy is what accumulates.
void PhysicObjectImpl::add_force(const Vector3* f, std::uint32_t index) {
    PhysicBody* body = body_at(index);
    if (!f || !body) return;
    Vector3 scaled = *f;
    // Example: with a factor of 2, f = (0, 1, 0) adds (0, 2, 0) to the body's force.
    scaled.scale_assign(scale_factor());
    body->force.add_assign(scaled);
}

void PhysicObjectImpl::add_torque(const Vector3* t, std::uint32_t index) {
    PhysicBody* body = body_at(index);
    if (!t || !body) return;
    Vector3 scaled = *t;
    scaled.scale_assign(scale_factor());
    body->torque.add_assign(scaled);
}

void PhysicObjectImpl::add_force_at_position(const Vector3* f, const Vector3* p,
                                             std::uint32_t index) {
    // Applied straight to the active actor and not scaled, unlike add_force.
    if (physics::Actor* a = active(index); a && f && p) a->add_force_at_position(vec(*f), vec(*p));
}

void PhysicObjectImpl::move_position(const Vector3* p, std::uint32_t index) {
    if (physics::Actor* a = active(index); a && p) a->move_global_position(vec(*p));
}

void PhysicObjectImpl::move_orientation(const Vector3* angles, std::uint32_t index) {
    physics::Actor* a = primary(index);
    if (!a || !angles || !owner || index >= owner->initial_transforms.size()) return;
    // The start is the part's initial transform, not the current pose, so the angles are absolute:
    // calling again with the same angles gives the same orientation.
    const physics::Pose start = physics_pose(owner->initial_transforms[index]);
    physics::Quat q;
    // Zero angles are skipped; the rest multiply onto q in x, y, z order.
    if (angles->x != 0.0f) q = quat_multiply(q, axis_quat(Vector3(1, 0, 0), angles->x));
    if (angles->y != 0.0f) q = quat_multiply(q, axis_quat(Vector3(0, 1, 0), angles->y));
    if (angles->z != 0.0f) q = quat_multiply(q, axis_quat(Vector3(0, 0, 1), angles->z));
    float r[9], out[9];
    physics::rotation_from_quat(q, r);
    physics::rotation_multiply(start.r, r, out);
    a->move_global_orientation(out);
}

bool PhysicObjectImpl::is_kinematic(std::uint32_t index) {
    physics::Actor* a = active(index);
    return a && a->read_body_flag(physics::BODY_KINEMATIC);
}

// Acts on the active actor and reads the flag first, so the actor is only told to raise or clear
// it when the state changes.
void PhysicObjectImpl::set_flag(std::uint32_t index, std::uint32_t flag, bool on) {
    physics::Actor* a = active(index);
    if (!a) return;
    if (on && !a->read_body_flag(flag))
        a->raise_body_flag(flag);
    else if (!on && a->read_body_flag(flag))
        a->clear_body_flag(flag);
}

void PhysicObjectImpl::set_kinematic(std::uint32_t index) {
    set_flag(index, physics::BODY_KINEMATIC, true);
}
void PhysicObjectImpl::clear_kinematic(std::uint32_t index) {
    set_flag(index, physics::BODY_KINEMATIC, false);
}
void PhysicObjectImpl::set_frozen_position_x(std::uint32_t index, bool frozen) {
    set_flag(index, physics::BODY_FROZEN_POS_X, frozen);
}
void PhysicObjectImpl::set_frozen_position_y(std::uint32_t index, bool frozen) {
    set_flag(index, physics::BODY_FROZEN_POS_Y, frozen);
}
void PhysicObjectImpl::set_frozen_position_z(std::uint32_t index, bool frozen) {
    set_flag(index, physics::BODY_FROZEN_POS_Z, frozen);
}
void PhysicObjectImpl::set_frozen_rotation_x(std::uint32_t index, bool frozen) {
    set_flag(index, physics::BODY_FROZEN_ROT_X, frozen);
}
void PhysicObjectImpl::set_frozen_rotation_y(std::uint32_t index, bool frozen) {
    set_flag(index, physics::BODY_FROZEN_ROT_Y, frozen);
}
void PhysicObjectImpl::set_frozen_rotation_z(std::uint32_t index, bool frozen) {
    set_flag(index, physics::BODY_FROZEN_ROT_Z, frozen);
}

void PhysicObjectImpl::update_mass(float density, std::uint32_t index) {
    if (physics::Actor* a = active(index)) a->update_mass_from_shapes(density);
}

void PhysicObjectImpl::set_active_pose(const Matrix4* m, std::uint32_t index) {
    if (physics::Actor* a = active(index); a && m) a->set_global_pose(physics_pose(*m));
}

// 0 for an out-of-range index or an empty slot.
float PhysicObjectImpl::get_last_contact_height(std::uint32_t index) {
    PhysicBody* body = body_at(index);
    return body ? body->last_contact_height : 0.0f;
}

void PhysicObjectImpl::set_last_contact_height(std::uint32_t index, float h) {
    if (PhysicBody* body = body_at(index)) body->last_contact_height = h;
}

void PhysicObjectImpl::clear_forces() {
    // Null slots are skipped; bodies without actors are still cleared, since the force lives on
    // the body.
    for (PhysicBody* body : bodies) {
        if (!body) continue;
        body->force = Vector3();
        body->torque = Vector3();
    }
}
