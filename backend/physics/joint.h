#pragma once

#include <cstdint>
#include <memory>

#include "backend/physics/math.h"

namespace physics {

class Actor;
class Scene;

enum class JointKind { revolute, spherical, cylindrical };

// A spring of a ball joint: stiffness, damping and the position it pulls toward (radians for
// twist and swing; the linear spring pulls the two anchors together).
struct JointSpring {
    float spring = 0.0f;
    float damper = 0.0f;
    float target = 0.0f;
};

// Twist turns about the joint axis, swing about the two axes square to it; the linear spring
// lets the anchors part against a pull.
enum class SpringAxis { twist, swing, linear };

// Projection modes of a joint, with the SDK's values.
constexpr std::uint32_t PROJECTION_NONE = 0;
constexpr std::uint32_t PROJECTION_POINT_MIN_DISTANCE = 1;

// The angle past which a projected hinge is turned back unless told otherwise: the SDK's
// default, 5 degrees.
constexpr float DEFAULT_PROJECTION_ANGLE = 0.0872665f;

// Joint projection: after each step, a joint whose anchors have drifted further apart than
// `distance` (or, for a hinge, whose two axes differ by more than `angle` radians) has a body
// moved back within them. The solver alone lets long chains and light bodies under heavy loads
// stretch; projection keeps them in one piece. Sliders are never projected.
struct JointProjection {
    std::uint32_t mode = PROJECTION_NONE;
    float distance = 0.0f;
    float angle = DEFAULT_PROJECTION_ANGLE;
};

// A joint between two actors of one scene; a null actor stands for the world. Anchor and axis
// are given in world space when the joint is made.
struct JointDesc {
    Actor* actor0 = nullptr;
    Actor* actor1 = nullptr;
    Vec3 anchor;
    Vec3 axis{1.0f, 0.0f, 0.0f};
    bool collide = false;  // the two actors keep colliding with each other
    JointProjection projection;
};

class Joint {
public:
    ~Joint();
    Joint(const Joint&) = delete;
    Joint& operator=(const Joint&) = delete;

    JointKind kind() const;
    Scene* scene() const;
    // The joint's two actors as it was made with them; null stands for the world.
    Actor* actor(int i) const;
    // False once one of its actors was released.
    bool attached() const;
    Vec3 global_axis() const;
    // Where the joint holds the first actor now (the world's point when the first is the world).
    Vec3 global_anchor() const;
    // How far apart the points where the joint holds its two actors are now: 0 for a joint
    // that holds exactly.
    float anchor_gap() const;
    // Revolute: the angle between the hinge axes of the two actors now, radians; 0 otherwise.
    float axis_gap() const;
    const JointProjection& projection() const;
    // New axis through the current anchor; a zero axis is ignored.
    void set_global_axis(const Vec3& axis);
    // Revolute: angle limits in radians. Cylindrical: slide limits along the axis, measured
    // from the anchor as it was when the joint was made.
    void set_limits(float low, float high);
    // Spherical: swing cone and symmetric twist limit, radians.
    void set_cone_limits(float swing, float twist);
    // Spherical: a spring on these axes. A spring without stiffness takes it off, its damping
    // with it: a joint without springs stays a plain ball joint, and a linear damper alone would
    // let the anchors drift apart.
    void set_spring(SpringAxis axis, const JointSpring& spring);
    JointSpring spring(SpringAxis axis) const;
    void set_breakable(float max_force, float max_torque);
    bool breakable() const;
    // True once a load above the break limits tore the joint; it then holds nothing.
    bool broken() const;
    // Revolute: drives the second actor about the axis, relative to the first, at this angular
    // velocity (radians a second) with at most this torque; a torque of 0 switches it off.
    void set_motor(float velocity, float max_torque);

    struct Impl;
    std::unique_ptr<Impl> impl;

private:
    friend class Scene;
    Joint();
};

}  // namespace physics
