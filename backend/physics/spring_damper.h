#pragma once

#include <memory>

#include "backend/physics/math.h"

namespace physics {

class Actor;
class Scene;

// The spring's force along the line between its two points, by how far apart they are: none at
// the relaxed distance, growing linearly to its maximum at the saturation distance on either side
// and staying there beyond it. A saturation distance equal to the relaxed one gives the maximum
// force at once.
struct LinearSpring {
    float compress_saturation_distance = 0.0f;
    float relaxed_distance = 0.0f;
    float stretch_saturation_distance = 0.0f;
    float max_compress_force = 0.0f;
    float max_stretch_force = 0.0f;
};

// The damper's force along the same line, by how fast the points part or close: growing linearly
// to its maximum at the saturation speed and staying there beyond it.
struct LinearDamper {
    float compress_saturation_velocity = 0.0f;
    float stretch_saturation_velocity = 0.0f;
    float max_compress_force = 0.0f;
    float max_stretch_force = 0.0f;
};

// Force that pulls the points together (negative: pushes them apart) at this distance.
float spring_force(const LinearSpring& spring, float distance);
// Force that pulls the points together (negative: pushes them apart) while they part at this
// speed (negative: close).
float damper_force(const LinearDamper& damper, float stretching_speed);

// A spring and a damper between a point of one actor and a point of another (null: the world),
// like the SDK's spring-and-damper effector. Its scene applies its forces before every step, to
// the dynamic actors at their points. Made with neither spring nor damper and no actors, it does
// nothing until given them.
class SpringDamper {
public:
    ~SpringDamper();
    SpringDamper(const SpringDamper&) = delete;
    SpringDamper& operator=(const SpringDamper&) = delete;

    void set_linear_spring(const LinearSpring& spring);
    void set_linear_damper(const LinearDamper& damper);
    // Fixes the two points on their actors where they are now, in world space. Both actors must
    // belong to the effector's scene; otherwise nothing is attached.
    void set_bodies(Actor* a, const Vec3& point_a, Actor* b, const Vec3& point_b);
    // Where the effector holds each actor now, in world space.
    Vec3 point(int i) const;
    bool attached() const;

    struct Impl;
    std::unique_ptr<Impl> impl;

private:
    friend class Scene;
    SpringDamper();
};

}  // namespace physics
