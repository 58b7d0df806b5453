#include "backend/physics/joint.h"

#include <algorithm>
#include <cmath>

#include "backend/physics/detail/impl.h"
#include "backend/physics/scene.h"

namespace physics {

void apply_settings(Joint::Impl& j);
void rebuild(Joint::Impl& j, const btVector3& anchor);

namespace {

// A frame at the anchor whose x axis is the joint axis (z for hinges, which turn about z).
btTransform joint_frame(const btVector3& anchor, const btVector3& axis, bool axis_is_z) {
    btVector3 n = axis.normalized(), t1, t2;
    btPlaneSpace1(n, t1, t2);
    btMatrix3x3 basis;
    if (axis_is_z)
        basis.setValue(t1.x(), t2.x(), n.x(), t1.y(), t2.y(), n.y(), t1.z(), t2.z(), n.z());
    else
        basis.setValue(n.x(), t1.x(), t2.x(), n.y(), t1.y(), t2.y(), n.z(), t1.z(), t2.z());
    return btTransform(basis, anchor);
}

btRigidBody& body_of(Actor* a) { return a ? *a->impl->body : btTypedConstraint::getFixedBody(); }

// The joint frame in the body's own (centre-of-mass) frame.
btTransform local_frame(Actor* a, const btTransform& world_frame) {
    return a ? a->impl->body->getWorldTransform().inverse() * world_frame : world_frame;
}

// A 6-DoF joint reads its angles as x-y-z Euler angles, so the middle (first swing) axis cannot
// reach a quarter turn; a stop just short of it keeps the angles unique.
constexpr float MAX_MIDDLE_SWING = 1.5f;

std::unique_ptr<btTypedConstraint> make_constraint(JointKind kind, Actor* a0, Actor* a1,
                                                   const btVector3& anchor, const btVector3& axis,
                                                   bool sprung) {
    // Bullet wants a dynamic body as the first one; the world goes second.
    if (!a0) std::swap(a0, a1);
    const bool hinge = kind == JointKind::revolute;
    const btTransform frame = joint_frame(anchor, axis, hinge);
    const btTransform f0 = local_frame(a0, frame);
    const btTransform f1 = local_frame(a1, frame);
    switch (kind) {
        case JointKind::revolute:
            return std::make_unique<btHingeConstraint>(body_of(a0), body_of(a1), f0, f1);
        case JointKind::spherical: {
            if (sprung) {
                // The anchors held together, every turn free until limits are set.
                auto c = std::make_unique<btGeneric6DofSpring2Constraint>(body_of(a0), body_of(a1),
                                                                          f0, f1, RO_XYZ);
                c->setLinearLowerLimit(btVector3(0, 0, 0));
                c->setLinearUpperLimit(btVector3(0, 0, 0));
                c->setAngularLowerLimit(btVector3(1, -MAX_MIDDLE_SWING, 1));
                c->setAngularUpperLimit(btVector3(-1, MAX_MIDDLE_SWING, -1));
                return c;
            }
            auto c = std::make_unique<btConeTwistConstraint>(body_of(a0), body_of(a1), f0, f1);
            c->setLimit(SIMD_PI, SIMD_PI, SIMD_PI);
            return c;
        }
        case JointKind::cylindrical: {
            auto c = std::make_unique<btSliderConstraint>(body_of(a0), body_of(a1), f0, f1, true);
            // Free along the axis and about it until limits are set; stops do not bounce.
            c->setLowerLinLimit(1);
            c->setUpperLinLimit(-1);
            c->setLowerAngLimit(1);
            c->setUpperAngLimit(-1);
            c->setRestitutionLimLin(0);
            c->setSoftnessLimLin(1);
            c->setDampingLimLin(1);
            // Stops hold a light body under a heavy one only with a firm limit and extra
            // solver passes. A stiffer limit turns its correction into speed: a body driven
            // into a stop would bounce back out again and again.
            c->setParam(BT_CONSTRAINT_STOP_ERP, 0.4f, 0);
            c->setOverrideNumSolverIterations(60);
            return c;
        }
    }
    return nullptr;
}

}  // namespace

Joint::Joint() : impl(std::make_unique<Impl>()) {}
Joint::~Joint() = default;

JointKind Joint::kind() const { return impl->kind; }
Scene* Joint::scene() const { return impl->scene; }
Actor* Joint::actor(int i) const { return i == 0 ? impl->actor0 : i == 1 ? impl->actor1 : nullptr; }
bool Joint::breakable() const { return impl->break_impulse > 0; }
bool Joint::broken() const {
    return impl->attached && impl->constraint && !impl->constraint->isEnabled();
}
bool Joint::attached() const { return impl->attached; }
Vec3 Joint::global_axis() const { return from_bt(impl->axis); }

Vec3 Joint::global_anchor() const {
    if (!impl->actor0) return from_bt(impl->anchor);
    return from_bt(impl->actor0->impl->body->getWorldTransform() * impl->anchor_local0);
}

namespace {

// The joint frame in each body's own frame; every kind of Bullet constraint keeps them alike.
template <class Constraint>
void frames_of(btTypedConstraint* c, btTransform frame[2]) {
    auto* typed = static_cast<Constraint*>(c);
    frame[0] = typed->getFrameOffsetA();
    frame[1] = typed->getFrameOffsetB();
}

}  // namespace

bool joint_hold(const Joint::Impl& j, JointHold& out) {
    btTypedConstraint* c = j.constraint.get();
    if (!j.attached || !c || !c->isEnabled()) return false;
    btTransform frame[2];
    switch (c->getConstraintType()) {
        case HINGE_CONSTRAINT_TYPE:
            frames_of<btHingeConstraint>(c, frame);
            break;
        case CONETWIST_CONSTRAINT_TYPE:
            frames_of<btConeTwistConstraint>(c, frame);
            break;
        case D6_SPRING_2_CONSTRAINT_TYPE:
            frames_of<btGeneric6DofSpring2Constraint>(c, frame);
            break;
        case SLIDER_CONSTRAINT_TYPE:
            frames_of<btSliderConstraint>(c, frame);
            break;
        default:
            return false;
    }
    out.body[0] = &c->getRigidBodyA();
    out.body[1] = &c->getRigidBodyB();
    for (int i = 0; i < 2; ++i) {
        const btTransform world = out.body[i]->getWorldTransform() * frame[i];
        out.anchor[i] = world.getOrigin();
        // Hinges turn about their frames' z axis.
        out.axis[i] = world.getBasis().getColumn(2);
    }
    return true;
}

float Joint::anchor_gap() const {
    JointHold hold;
    if (!joint_hold(*impl, hold)) return 0.0f;
    return static_cast<float>(hold.anchor[0].distance(hold.anchor[1]));
}

float Joint::axis_gap() const {
    JointHold hold;
    if (impl->kind != JointKind::revolute || !joint_hold(*impl, hold)) return 0.0f;
    const btScalar c = btClamped(hold.axis[0].dot(hold.axis[1]), btScalar(-1), btScalar(1));
    return static_cast<float>(std::acos(c));
}

const JointProjection& Joint::projection() const { return impl->projection; }

void Joint::set_global_axis(const Vec3& axis) {
    const btVector3 n = to_bt(axis);
    if (!impl->attached || !(n.length2() > 1e-12f)) return;
    // The anchor moves with the first actor; keep it where it is now.
    btVector3 anchor = impl->anchor;
    if (impl->actor0) {
        const btTransform& b0 = impl->actor0->impl->body->getWorldTransform();
        anchor = b0 * impl->anchor_local0;
    }
    impl->axis = n.normalized();
    rebuild(*impl, anchor);
}

void rebuild(Joint::Impl& j, const btVector3& anchor) {
    Scene::Impl& s = *j.scene->impl;
    s.world->removeConstraint(j.constraint.get());
    j.constraint = make_constraint(j.kind, j.actor0, j.actor1, anchor, j.axis, j.sprung());
    apply_settings(j);
    s.world->addConstraint(j.constraint.get(), !j.collide);
}

namespace {

void apply_springs(Joint::Impl& j, btGeneric6DofSpring2Constraint& c) {
    const bool turned = j.actor0 == nullptr;
    if (j.has_cone) {
        // Bullet's axes: 3 the twist about the joint axis, 4 and 5 the two swings.
        const float middle = std::min(j.swing, MAX_MIDDLE_SWING);
        c.setAngularLowerLimit(btVector3(-j.twist, -middle, -j.swing));
        c.setAngularUpperLimit(btVector3(j.twist, middle, j.swing));
    }
    // A linear spring lets the anchors part under a load as far as the spring gives. Bullet's
    // own springs are explicit, and Bullet weakens one stiffer than about the bodies' mass over
    // (4 steps) squared so far that a light cloth sags apart. A stiffer spring is a tied stop
    // softened instead, which the solver treats implicitly. Bullet's mixing term is a share of
    // the impulse, mass over a step's give for the asked stiffness; above one half the solver's
    // passes stop settling, so there the spring holds stiffer than asked, never weaker.
    const JointSpring& linear = j.springs[static_cast<int>(SpringAxis::linear)];
    const float h = j.scene->step_length();
    const float give = h * linear.spring + linear.damper;  // impulse per unit of stretch speed
    const btScalar inv_mass = body_of(j.actor0).getInvMass() + body_of(j.actor1).getInvMass();
    const float mass = inv_mass > 0 ? 1.0f / inv_mass : 0.0f;
    const bool stretches = linear.spring > 0;
    const bool softened = stretches && 16.0f * linear.spring * h * h > mass;
    const bool sprung = stretches && !softened;
    c.setLinearLowerLimit(sprung ? btVector3(1, 1, 1) : btVector3(0, 0, 0));
    c.setLinearUpperLimit(sprung ? btVector3(-1, -1, -1) : btVector3(0, 0, 0));
    for (int axis = 0; axis < 3; ++axis) {
        c.setParam(BT_CONSTRAINT_STOP_ERP, softened ? h * linear.spring / give : 0.2f, axis);
        c.setParam(BT_CONSTRAINT_STOP_CFM, softened ? std::min(mass / (h * give), 0.5f) : 0.0f,
                   axis);
        c.enableSpring(axis, sprung);
        c.setStiffness(axis, sprung ? linear.spring : 0);
        c.setDamping(axis, sprung ? linear.damper : 0);
        c.setEquilibriumPoint(axis, 0);
    }
    for (int axis = 3; axis < 6; ++axis) {
        const SpringAxis which = axis == 3 ? SpringAxis::twist : SpringAxis::swing;
        const JointSpring& sp = j.springs[static_cast<int>(which)];
        const bool on = sp.spring > 0;
        c.enableSpring(axis, on);
        c.setStiffness(axis, on ? sp.spring : 0);
        c.setDamping(axis, on ? sp.damper : 0);
        // With the world first the bodies swap, and so does the sense of every angle.
        const float target = turned ? -sp.target : sp.target;
        c.setEquilibriumPoint(axis, on ? target : 0);
    }
}

}  // namespace

void apply_settings(Joint::Impl& j) {
    btTypedConstraint* c = j.constraint.get();
    // Bullet wants the dynamic body first; with the world first the joint measures from the
    // other side, so the slide limits turn round.
    const bool turned = j.actor0 == nullptr;
    if (j.has_limits && j.kind == JointKind::revolute)
        static_cast<btHingeConstraint*>(c)->setLimit(turned ? -j.high : j.low,
                                                     turned ? -j.low : j.high);
    if (j.has_limits && j.kind == JointKind::cylindrical) {
        auto* s = static_cast<btSliderConstraint*>(c);
        s->setLowerLinLimit(turned ? -j.high : j.low);
        s->setUpperLinLimit(turned ? -j.low : j.high);
    }
    if (j.kind == JointKind::spherical && j.sprung())
        apply_springs(j, *static_cast<btGeneric6DofSpring2Constraint*>(c));
    else if (j.has_cone && j.kind == JointKind::spherical)
        static_cast<btConeTwistConstraint*>(c)->setLimit(j.swing, j.swing, j.twist);
    if (j.kind == JointKind::revolute) {
        // The hinge turns the first body against the second; with the world first the bodies
        // swap, and so does the sense of the turn.
        auto* h = static_cast<btHingeConstraint*>(c);
        const bool on = j.motor_torque > 0;
        const float v = turned ? j.motor_velocity : -j.motor_velocity;
        h->enableAngularMotor(on, on ? v : 0.0f, on ? j.motor_torque * j.scene->step_length() : 0);
    }
    if (j.break_impulse > 0) c->setBreakingImpulseThreshold(j.break_impulse);
}

void Joint::set_motor(float velocity, float max_torque) {
    if (impl->kind != JointKind::revolute || !impl->constraint || !std::isfinite(velocity) ||
        !(max_torque >= 0))
        return;
    impl->motor_velocity = velocity;
    impl->motor_torque = max_torque;
    apply_settings(*impl);
    if (impl->actor0) impl->actor0->wake_up();
    if (impl->actor1) impl->actor1->wake_up();
}

void Joint::set_limits(float low, float high) {
    if (!impl->constraint || !(low <= high)) return;
    impl->has_limits = true;
    impl->low = low;
    impl->high = high;
    apply_settings(*impl);
}

void Joint::set_cone_limits(float swing, float twist) {
    if (impl->kind != JointKind::spherical || !impl->constraint) return;
    impl->has_cone = true;
    impl->swing = swing;
    impl->twist = twist;
    apply_settings(*impl);
}

void Joint::set_spring(SpringAxis axis, const JointSpring& spring) {
    const int i = static_cast<int>(axis);
    if (impl->kind != JointKind::spherical || !impl->constraint || !impl->attached || broken() ||
        i < 0 || i > 2 || !(spring.spring >= 0) || !(spring.damper >= 0) ||
        !std::isfinite(spring.spring) || !std::isfinite(spring.damper) ||
        !std::isfinite(spring.target))
        return;
    const bool was_sprung = impl->sprung();
    impl->springs[i] = spring;
    if (was_sprung == impl->sprung()) {
        apply_settings(*impl);
        return;
    }
    // The joint changes its kind of constraint; it holds the anchor where it is now.
    btVector3 anchor = impl->anchor;
    if (impl->actor0) anchor = impl->actor0->impl->body->getWorldTransform() * impl->anchor_local0;
    rebuild(*impl, anchor);
    if (impl->actor0) impl->actor0->wake_up();
    if (impl->actor1) impl->actor1->wake_up();
}

JointSpring Joint::spring(SpringAxis axis) const {
    const int i = static_cast<int>(axis);
    return i >= 0 && i <= 2 ? impl->springs[i] : JointSpring{};
}

void Joint::set_breakable(float max_force, float /*max_torque*/) {
    if (!impl->constraint || !(max_force > 0)) return;
    // Bullet breaks on the impulse of one step, and has no separate torque limit.
    impl->break_impulse = max_force * impl->scene->step_length();
    apply_settings(*impl);
}

Joint* Scene::create_joint(JointKind kind, const JointDesc& desc) {
    Actor* a0 = desc.actor0;
    Actor* a1 = desc.actor1;
    if (!a0 && !a1) return nullptr;
    if ((a0 && !contains(a0)) || (a1 && !contains(a1))) return nullptr;  // other scene
    const btVector3 axis = to_bt(desc.axis);
    const btVector3 anchor = to_bt(desc.anchor);
    if (!(axis.length2() > 1e-12f) || !std::isfinite(axis.length2()) ||
        !std::isfinite(anchor.length2()))
        return nullptr;
    std::unique_ptr<Joint> joint(new Joint());
    Joint::Impl& j = *joint->impl;
    j.kind = kind;
    j.scene = this;
    j.actor0 = a0;
    j.actor1 = a1;
    j.collide = desc.collide;
    // A slider moves along its axis by design; only hinges and ball joints are projected.
    if (kind != JointKind::cylindrical && desc.projection.mode == PROJECTION_POINT_MIN_DISTANCE &&
        desc.projection.distance >= 0 && std::isfinite(desc.projection.distance) &&
        desc.projection.angle >= 0 && std::isfinite(desc.projection.angle))
        j.projection = desc.projection;
    j.anchor = anchor;
    j.axis = axis.normalized();
    if (a0) j.anchor_local0 = a0->impl->body->getWorldTransform().inverse() * anchor;
    j.constraint = make_constraint(kind, a0, a1, anchor, axis, false);
    if (!j.constraint) return nullptr;
    impl->world->addConstraint(j.constraint.get(), !desc.collide);
    if (a0) a0->wake_up();
    if (a1) a1->wake_up();
    impl->joints.push_back(std::move(joint));
    return impl->joints.back().get();
}

void Scene::release_joint(Joint* joint) {
    for (auto it = impl->joints.begin(); it != impl->joints.end(); ++it) {
        if (it->get() != joint) continue;
        if (joint->impl->attached) impl->world->removeConstraint(joint->impl->constraint.get());
        if (joint->impl->actor0) joint->impl->actor0->wake_up();
        if (joint->impl->actor1) joint->impl->actor1->wake_up();
        impl->joints.erase(it);
        return;
    }
}

std::uint32_t Scene::joint_count() const { return static_cast<std::uint32_t>(impl->joints.size()); }

Joint* Scene::joint(std::uint32_t i) const {
    return i < impl->joints.size() ? impl->joints[i].get() : nullptr;
}

}  // namespace physics
