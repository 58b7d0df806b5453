#include "backend/physics/joint.h"

#include <cmath>

#include "backend/physics/detail/impl.h"
#include "backend/physics/scene.h"

namespace physics {

void apply_settings(Joint::Impl& j);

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

std::unique_ptr<btTypedConstraint> make_constraint(JointKind kind, Actor* a0, Actor* a1,
                                                   const btVector3& anchor, const btVector3& axis) {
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

void Joint::set_global_axis(const Vec3& axis) {
    const btVector3 n = to_bt(axis);
    if (!impl->attached || !(n.length2() > 1e-12f)) return;
    // The anchor moves with the first actor; keep it where it is now.
    btVector3 anchor = impl->anchor;
    if (impl->actor0) {
        const btTransform& b0 = impl->actor0->impl->body->getWorldTransform();
        anchor = b0 * impl->anchor_local0;
    }
    Scene::Impl& s = *impl->scene->impl;
    s.world->removeConstraint(impl->constraint.get());
    impl->constraint = make_constraint(impl->kind, impl->actor0, impl->actor1, anchor, n);
    impl->axis = n.normalized();
    apply_settings(*impl);
    s.world->addConstraint(impl->constraint.get(), !impl->collide);
}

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
    if (j.has_cone && j.kind == JointKind::spherical)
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
    j.anchor = anchor;
    j.axis = axis.normalized();
    if (a0) j.anchor_local0 = a0->impl->body->getWorldTransform().inverse() * anchor;
    j.constraint = make_constraint(kind, a0, a1, anchor, axis);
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
