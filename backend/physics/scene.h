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

// Budgets on what bodies that overlap may take, so that bodies piled on one spot cannot take
// memory without bound. A pair is two bodies whose bounds overlap: Bullet keeps 40 bytes and an
// algorithm of up to a few hundred for each. A manifold is the contact cache of two touching
// shapes, 880 bytes; two compound crates on one spot touch with hundreds of shape pairs.
//
// Level 5 in play holds at most some 40 pairs and 100 manifolds for its 69 loose bodies. The
// budgets give each of the 2,048 loose bodies a level may hold 8 pairs and 8 manifolds, about
// 4 MB of pairs with their algorithms and 14 MB of manifolds; a pile of that many crates still
// steps, slowly, since the solver's work follows the manifolds. Beyond them new pairs are not
// made, and shapes that come to touch make no contact: the bodies pass through each other rather
// than the program running out of memory.
constexpr std::uint32_t MAX_OVERLAPPING_PAIRS = 16384;
constexpr std::uint32_t MAX_CONTACT_MANIFOLDS = 16384;

enum class Budget { pairs, manifolds };

// Told when a budget first turns a pair away.
class BudgetSink {
public:
    virtual ~BudgetSink() = default;
    // Once per scene and budget, after the step or the actor creation in which it first turned a
    // pair away. a and b are that pair; null for an actor released since.
    virtual void on_budget_reached(Budget budget, std::uint32_t limit, Actor* a, Actor* b) = 0;
};

// Pairs looked at by every walk over a scene's whole pair cache, in all scenes so far: what
// removing bodies costs beyond their own pairs.
std::uint64_t pair_visit_count();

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
    void set_budget_report(BudgetSink* sink);
    std::uint32_t pair_count() const;
    std::uint32_t manifold_count() const;

    // Null when the description has no shape, a dynamic shape of no volume, or a bad value.
    Actor* create_actor(const ActorDesc& desc);
    // Removes the actor and detaches its joints; the pointer is invalid afterwards. Its body
    // leaves Bullet's world before the next step, together with every other body released
    // meanwhile, so that a level's bodies leave in one walk over the pairs.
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
