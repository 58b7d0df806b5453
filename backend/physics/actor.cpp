/*
 * Wraps a Bullet rigid body and its bookkeeping, kept in Impl, as an actor of a scene. Poses are
 * converted through Impl's body_from_pose and pose_from_body. Velocities and forces reach only
 * dynamic, non-kinematic bodies and wake them. Body flags are stored on Impl and mirrored into
 * Bullet by the helpers below; a change of kind or collision group takes the body out of the
 * scene's world and puts it back. Kinematic moves, damping and wake counters are only stored here,
 * for the scene to apply at its next step.
 */
#include "backend/physics/actor.h"

#include <cmath>
#include <vector>

#include "backend/physics/detail/impl.h"
#include "backend/physics/sdk.h"

namespace physics {

namespace {

// A flag change touching any bit of this mask reapplies the linear and angular factors.
constexpr std::uint32_t FROZEN_MASK = 0x7E;

}  // namespace

Actor::Actor() : impl(std::make_unique<Impl>()) {}
// Defaulted here, where Impl is a complete type, as std::unique_ptr needs for its destruction.
Actor::~Actor() = default;

Scene* Actor::scene() const { return impl->scene; }
bool Actor::is_dynamic() const { return impl->dynamic; }
std::uint64_t Actor::id() const { return impl->id; }

Pose Actor::global_pose() const { return from_bt(impl->pose_from_body()); }

Vec3 Actor::global_position() const { return from_bt(impl->pose_from_body().getOrigin()); }

void Actor::set_global_pose(const Pose& pose) {
    btRigidBody& b = *impl->body;
    // A teleport: the broadphase bounds are refreshed at once so queries see the new place, and a
    // dynamic body is woken so it does not stay asleep there.
    b.setCenterOfMassTransform(impl->body_from_pose(to_bt(pose)));
    impl->scene->impl->world->updateSingleAabb(&b);
    if (impl->dynamic) b.activate(true);
}

void Actor::set_global_position(const Vec3& p) {
    // Keeps the rotation and replaces only the translation.
    Pose pose = global_pose();
    pose.t = p;
    set_global_pose(pose);
}

Vec3 Actor::linear_velocity() const {
    // Static actors report zero velocity.
    return impl->dynamic ? from_bt(impl->body->getLinearVelocity()) : Vec3{};
}
Vec3 Actor::angular_velocity() const {
    return impl->dynamic ? from_bt(impl->body->getAngularVelocity()) : Vec3{};
}

namespace {

// The body that velocities and forces act on, woken for them; null for a static or kinematic
// actor, which they leave alone.
btRigidBody* pushed_body(Actor::Impl& a) {
    // Kinematic bodies are excluded because their motion comes from move_global_pose.
    if (!a.dynamic || (a.flags & BODY_KINEMATIC)) return nullptr;
    a.body->activate(true);
    return a.body.get();
}

}  // namespace

void Actor::set_linear_velocity(const Vec3& v) {
    if (btRigidBody* b = pushed_body(*impl)) b->setLinearVelocity(to_bt(v));
}

void Actor::set_angular_velocity(const Vec3& w) {
    if (btRigidBody* b = pushed_body(*impl)) b->setAngularVelocity(to_bt(w));
}

void Actor::add_force(const Vec3& f) {
    if (btRigidBody* b = pushed_body(*impl)) b->applyCentralForce(to_bt(f));
}

void Actor::add_torque(const Vec3& t) {
    if (btRigidBody* b = pushed_body(*impl)) b->applyTorque(to_bt(t));
}

void Actor::add_force_at_position(const Vec3& f, const Vec3& world_point) {
    if (btRigidBody* b = pushed_body(*impl)) push_at(*b, to_bt(f), to_bt(world_point));
}

void push_at(btRigidBody& b, const btVector3& force, const btVector3& world_point) {
    // Bullet scales the lever arm's force by the linear factor, so a body
    // whose position is frozen (a swing board on its pivot) would get no
    // torque at all; the frozen axes belong to the linear part alone.
    b.applyCentralForce(force);
    // A force (0, 0, 1) applied one unit along x from the centre of mass gives the torque (1, 0,
    // 0) × (0, 0, 1) = (0, -1, 0).
    b.applyTorque((world_point - b.getCenterOfMassPosition()).cross(force));
}

std::uint32_t Actor::body_flags() const { return impl->flags; }

namespace {

void apply_factors(Actor::Impl& a) {
    btRigidBody& b = *a.body;
    const std::uint32_t f = a.flags;
    // A factor of 0 freezes that axis.
    const btVector3 lin(f & BODY_FROZEN_POS_X ? 0 : 1, f & BODY_FROZEN_POS_Y ? 0 : 1,
                        f & BODY_FROZEN_POS_Z ? 0 : 1);
    const btVector3 ang(f & BODY_FROZEN_ROT_X ? 0 : 1, f & BODY_FROZEN_ROT_Y ? 0 : 1,
                        f & BODY_FROZEN_ROT_Z ? 0 : 1);
    b.setLinearFactor(lin);
    b.setAngularFactor(ang);
    // Velocities are multiplied by the factors, so a frozen component stops at once: with Y
    // frozen, (3, 4, 5) becomes (3, 0, 5).
    b.setLinearVelocity(b.getLinearVelocity() * lin);
    b.setAngularVelocity(b.getAngularVelocity() * ang);
}

void apply_gravity_flag(Actor::Impl& a) {
    btRigidBody& b = *a.body;
    if (a.flags & BODY_DISABLE_GRAVITY) {
        // With this Bullet flag set, the world's gravity setting does not overwrite the zero;
        // clearing it copies the world's current gravity.
        b.setFlags(b.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        b.setGravity(btVector3(0, 0, 0));
    } else {
        b.setFlags(b.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        b.setGravity(a.scene->impl->world->getGravity());
    }
}

void apply_kinematic(Actor::Impl& a, bool kinematic) {
    btRigidBody& b = *a.body;
    // Bullet keeps static, kinematic and dynamic bodies apart inside the world, so the body
    // leaves the world while it changes kind.
    Actor& self = *static_cast<Actor*>(b.getUserPointer());
    a.scene->impl->remove_body(self);
    if (kinematic) {
        b.setLinearVelocity(btVector3(0, 0, 0));
        b.setAngularVelocity(btVector3(0, 0, 0));
        // Mass 0 gives the body infinite mass, so contacts cannot push it; it is kept from
        // deactivating so its moves are always seen.
        b.setMassProps(0, btVector3(0, 0, 0));
        b.setCollisionFlags(b.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        b.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        b.setCollisionFlags(b.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        // Back to dynamic, the stored mass and inertia return, and the body restarts awake with
        // its sleep timer reset.
        b.setMassProps(a.mass, a.inertia);
        b.forceActivationState(ACTIVE_TAG);
        b.setDeactivationTime(0);
    }
    b.updateInertiaTensor();
    // Interpolation starts from the present transform, not from a stale earlier one.
    b.setInterpolationWorldTransform(b.getWorldTransform());
    a.scene->impl->add_body(self);
    // Gravity and axis factors are applied again once the body is back in the world with its new
    // mass properties.
    apply_gravity_flag(a);
    apply_factors(a);
    b.activate(true);
}

}  // namespace

void Actor::raise_body_flag(std::uint32_t flag) {
    if (!impl->dynamic) return;
    const std::uint32_t before = impl->flags;
    impl->flags |= flag;
    // A flag already set changes nothing. Kinematic is applied only on the change from off to on.
    if (impl->flags == before) return;
    if ((flag & BODY_KINEMATIC) && !(before & BODY_KINEMATIC)) apply_kinematic(*impl, true);
    if (flag & BODY_DISABLE_GRAVITY) apply_gravity_flag(*impl);
    if (flag & FROZEN_MASK) apply_factors(*impl);
}

void Actor::clear_body_flag(std::uint32_t flag) {
    if (!impl->dynamic) return;
    const std::uint32_t before = impl->flags;
    impl->flags &= ~flag;
    if (impl->flags == before) return;
    // Mirrors raise_body_flag, and also wakes the body so the freed motion takes effect.
    if ((flag & BODY_KINEMATIC) && (before & BODY_KINEMATIC)) apply_kinematic(*impl, false);
    if (flag & BODY_DISABLE_GRAVITY) apply_gravity_flag(*impl);
    if (flag & FROZEN_MASK) apply_factors(*impl);
    impl->body->activate(true);
}

void Actor::move_global_pose(const Pose& pose) {
    // Only a dynamic actor flagged kinematic takes a target; for all others the call does nothing.
    if (!impl->dynamic || !(impl->flags & BODY_KINEMATIC)) return;
    // The target is taken at the next step, which derives the velocity from the old pose to it.
    impl->target = impl->body_from_pose(to_bt(pose));
    impl->moved = true;
}

void Actor::move_global_position(const Vec3& p) {
    Pose pose = global_pose();
    pose.t = p;
    move_global_pose(pose);
}

void Actor::move_global_orientation(const float r[9]) {
    Pose pose = global_pose();
    // r is the nine floats of the rotation, copied as given; the translation is kept.
    for (int i = 0; i < 9; ++i) pose.r[i] = r[i];
    move_global_pose(pose);
}

float Actor::mass() const { return impl->dynamic ? impl->mass : 0.0f; }

Vec3 Actor::cmass_local_position() const { return from_bt(impl->com_frame.getOrigin()); }

// Applied by the world each step (Bullet's own damping is left at 0: it clamps to 1 and would
// stop a body dead from there up).
void Actor::set_linear_damping(float d) {
    // The test also rejects NaN, which fails every comparison.
    if (!impl->dynamic || !(d >= 0.0f)) return;
    impl->linear_damping = d;
}

void Actor::set_angular_damping(float d) {
    if (!impl->dynamic || !(d >= 0.0f)) return;
    impl->angular_damping = d;
}

float Actor::linear_damping() const { return impl->linear_damping; }
float Actor::angular_damping() const { return impl->angular_damping; }

void Actor::set_max_angular_velocity(float w) { impl->max_angular_velocity = w; }
float Actor::max_angular_velocity() const {
    // A negative value means the SDK's default applies.
    return impl->max_angular_velocity < 0 ? impl->sdk->parameters.max_angular_velocity
                                          : impl->max_angular_velocity;
}

void Actor::set_sleep_linear_velocity(float v) {
    if (!impl->dynamic) return;
    // A negative value restores the default, which the parameters keep squared, hence the square
    // root.
    if (v < 0) v = std::sqrt(impl->sdk->parameters.default_sleep_linear_velocity_squared);
    impl->body->setSleepingThresholds(v, impl->body->getAngularSleepingThreshold());
}

void Actor::set_sleep_angular_velocity(float v) {
    if (!impl->dynamic) return;
    if (v < 0) v = std::sqrt(impl->sdk->parameters.default_sleep_angular_velocity_squared);
    impl->body->setSleepingThresholds(impl->body->getLinearSleepingThreshold(), v);
}

void Actor::wake_up() {
    if (impl->dynamic) impl->body->activate(true);
}

void Actor::wake_up(float wake_counter) {
    if (!impl->dynamic) return;
    impl->body->activate(true);
    // The counter only rises: from 0, a call with 2 registers the actor and sets 2; a later 1 only
    // wakes the body; a later 3 raises the counter without registering again.
    if (!(wake_counter > impl->wake_counter)) return;
    std::vector<Actor*>& kept = impl->scene->impl->kept_awake;
    // The actor joins the scene's kept_awake list only when its counter was not already positive.
    if (impl->wake_counter <= 0.0f) kept.push_back(this);
    impl->wake_counter = wake_counter;
}

bool Actor::is_sleeping() const {
    // Static actors never report sleeping.
    return impl->dynamic && impl->body->getActivationState() == ISLAND_SLEEPING;
}

void Actor::set_group(std::uint16_t group) {
    // Groups above 31 are clamped, so 40 becomes 31; the body is removed and added again so the
    // new group's filtering takes effect.
    if (group > 31) group = 31;
    if (group == impl->group) return;
    impl->scene->impl->remove_body(*this);
    impl->group = group;
    impl->scene->impl->add_body(*this);
}

std::uint16_t Actor::group() const { return impl->group; }

std::uint32_t Actor::shape_count() const { return static_cast<std::uint32_t>(impl->shapes.size()); }

ShapeKind Actor::shape_kind(std::uint32_t shape) const {
    // An index past the end reads as a sphere.
    return shape < impl->shapes.size() ? impl->shapes[shape].kind : ShapeKind::sphere;
}

std::uint16_t Actor::material_index() const {
    // The first shape's material, 0 for an actor with no shapes.
    return impl->shapes.empty() ? 0 : impl->shapes.front().material;
}

float Actor::sphere_radius(std::uint32_t shape) const {
    // 0 for an index past the end or a shape that is not a sphere.
    if (shape >= impl->shapes.size() || impl->shapes[shape].kind != ShapeKind::sphere) return 0;
    return static_cast<float>(static_cast<btSphereShape*>(impl->shapes[shape].shape)->getRadius());
}

void Actor::set_sphere_radius(std::uint32_t shape, float r) {
    if (shape >= impl->shapes.size() || impl->shapes[shape].kind != ShapeKind::sphere) return;
    // Rejects zero, negative, NaN and infinite radii.
    if (!(r > 0.0f) || !std::isfinite(r)) return;
    static_cast<btSphereShape*>(impl->shapes[shape].shape)->setUnscaledRadius(r);
    // A compound keeps each child's bounds in a tree of its own, which decides
    // what the child is tested against: refreshed, or the grown sphere would
    // pass through anything its old size did not reach.
    if (impl->compound) {
        const int child = static_cast<int>(shape);
        impl->compound->updateChildTransform(child, impl->compound->getChildTransform(child), true);
    }
    World& world = *impl->scene->impl->world;
    // The world bounds are refreshed and the body's cached pairs dropped, so contacts are found
    // again for the new size; the body is then woken.
    world.updateSingleAabb(impl->body.get());
    if (btBroadphaseProxy* proxy = impl->body->getBroadphaseHandle())
        world.getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(
            proxy, world.getDispatcher());
    wake_up();
}

void Actor::set_shape_visualization(bool on) {
    btRigidBody& b = *impl->body;
    const int flag = btCollisionObject::CF_DISABLE_VISUALIZE_OBJECT;
    // Visualization on clears Bullet's disable flag; off sets it.
    b.setCollisionFlags(on ? (b.getCollisionFlags() & ~flag) : (b.getCollisionFlags() | flag));
}

}  // namespace physics
