#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "backend/physics/actor.h"
#include "backend/physics/actor_desc.h"
#include "backend/physics/debug_sink.h"
#include "backend/physics/fluid.h"
#include "backend/physics/joint.h"
#include "backend/physics/material.h"
#include "backend/physics/math.h"
#include "backend/physics/spring_damper.h"

namespace physics {

class Sdk;

// Flag of an actor-group pair: report the pair when it starts touching.
constexpr std::uint32_t NOTIFY_ON_START_TOUCH = 2;

// Receives the contacts of a step, after it. a is the pair's first actor, b its second.
class ContactSink {
public:
    virtual ~ContactSink() = default;
    // A pair with the notify flag that was not touching after the previous step.
    virtual void on_contact_start(Actor* a, Actor* b) = 0;
    // Every pair with the notify flag that touches after this step, new or not.
    virtual void on_touching(Actor* /*a*/, Actor* /*b*/) {}
};

struct SceneDesc {
    Vec3 gravity{0.0f, -9.81f, 0.0f};
    float max_time_step = 1.0f / 60.0f;
    std::uint32_t max_iterations = 8;
};

class Scene {
public:
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    Sdk& sdk() const;

    // Fixed stepping: simulate() advances in steps of this length, at most max_iterations a call.
    void set_timing(float step, std::uint32_t max_iterations);
    float step_length() const;
    // Steps, then reports contacts. Forces added before the call are cleared after it, also when
    // no whole step fitted.
    void simulate(float dt);

    void set_gravity(const Vec3& g);
    Vec3 gravity() const;

    // Groups 0..31; every pair collides until told otherwise.
    void set_group_collision_flag(std::uint32_t a, std::uint32_t b, bool collide);
    bool group_collision_flag(std::uint32_t a, std::uint32_t b) const;
    void set_actor_group_pair_flags(std::uint32_t a, std::uint32_t b, std::uint32_t flags);
    std::uint32_t actor_group_pair_flags(std::uint32_t a, std::uint32_t b) const;
    void set_contact_report(ContactSink* sink);

    // Null when the description has no shape, a dynamic shape of no volume, or a bad value.
    Actor* create_actor(const ActorDesc& desc);
    // Removes the actor and detaches its joints; the pointer is invalid afterwards.
    void release_actor(Actor* actor);
    bool contains(const Actor* actor) const;
    std::uint32_t actor_count() const;

    Joint* create_joint(JointKind kind, const JointDesc& desc);
    void release_joint(Joint* joint);
    std::uint32_t joint_count() const;
    // Joints in the order they were made; null past the end.
    Joint* joint(std::uint32_t i) const;

    // Stepped after the bodies at every step; null for a description with a bad value.
    Fluid* create_fluid(const FluidDesc& desc);
    // Frees the fluid; it is stepped no more and the pointer is invalid afterwards.
    void release_fluid(Fluid* fluid);
    std::uint32_t fluid_count() const;

    // Owned by the scene for its life; an actor released later leaves it attached to nothing.
    SpringDamper* create_spring_damper();
    std::uint32_t spring_damper_count() const;

    // Shapes and joints as coloured lines.
    void debug_render(DebugSink& sink);

    struct Impl;
    std::unique_ptr<Impl> impl;

private:
    friend class Sdk;
    Scene();
};

}  // namespace physics
