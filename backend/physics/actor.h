#pragma once

#include <cstdint>
#include <memory>

#include "backend/physics/actor_desc.h"
#include "backend/physics/math.h"

namespace physics {

class Scene;

// Body flags, with the SDK's values.
constexpr std::uint32_t BODY_DISABLE_GRAVITY = 0x01;
constexpr std::uint32_t BODY_FROZEN_POS_X = 0x02;
constexpr std::uint32_t BODY_FROZEN_POS_Y = 0x04;
constexpr std::uint32_t BODY_FROZEN_POS_Z = 0x08;
constexpr std::uint32_t BODY_FROZEN_ROT_X = 0x10;
constexpr std::uint32_t BODY_FROZEN_ROT_Y = 0x20;
constexpr std::uint32_t BODY_FROZEN_ROT_Z = 0x40;
constexpr std::uint32_t BODY_KINEMATIC = 0x80;

// One simulated object of a scene: static (no body) or dynamic. Poses are those of the actor's
// own frame; the centre of mass may lie elsewhere in it and is kept through every pose change.
// Body operations on a static actor do nothing and read as zero.
class Actor {
public:
    ~Actor();
    Actor(const Actor&) = delete;
    Actor& operator=(const Actor&) = delete;

    Scene* scene() const;
    bool is_dynamic() const;
    std::uint64_t id() const;

    Pose global_pose() const;
    Vec3 global_position() const;
    // Teleports: no velocity is derived from the jump.
    void set_global_pose(const Pose& pose);
    void set_global_position(const Vec3& p);

    Vec3 linear_velocity() const;
    Vec3 angular_velocity() const;
    void set_linear_velocity(const Vec3& v);
    void set_angular_velocity(const Vec3& w);

    // Applied at the next simulation step, then cleared; wake the actor.
    void add_force(const Vec3& f);
    void add_torque(const Vec3& t);
    void add_force_at_position(const Vec3& f, const Vec3& world_point);

    std::uint32_t body_flags() const;
    void raise_body_flag(std::uint32_t flag);
    void clear_body_flag(std::uint32_t flag);
    bool read_body_flag(std::uint32_t flag) const { return (body_flags() & flag) != 0; }

    // Kinematic moves: the actor reaches the target during the next step, pushing what it meets.
    void move_global_position(const Vec3& p);
    void move_global_orientation(const float r[9]);
    void move_global_pose(const Pose& pose);

    float mass() const;
    // Mass, centre of mass and inertia from the shapes at this density.
    void update_mass_from_shapes(float density);
    // Centre of mass at p in the actor's frame; mass and inertia kept.
    void set_cmass_local_position(const Vec3& p);
    Vec3 cmass_local_position() const;

    // Damping in the SDK's sense: velocity decays as exp(-d t), for any d >= 0.
    void set_linear_damping(float d);
    void set_angular_damping(float d);
    float linear_damping() const;
    float angular_damping() const;
    // Below 0: the SDK-wide default.
    void set_max_angular_velocity(float w);
    float max_angular_velocity() const;
    void set_sleep_linear_velocity(float v);
    void set_sleep_angular_velocity(float v);
    void wake_up();
    // Wakes the actor and keeps it awake for at least this many simulated seconds.
    void wake_up(float wake_counter);
    bool is_sleeping() const;

    void set_group(std::uint16_t group);
    std::uint16_t group() const;

    std::uint32_t shape_count() const;
    ShapeKind shape_kind(std::uint32_t shape) const;
    std::uint16_t material_index() const;  // of the first shape
    float sphere_radius(std::uint32_t shape) const;
    void set_sphere_radius(std::uint32_t shape, float r);
    void set_shape_visualization(bool on);

    void* user_data = nullptr;

    struct Impl;
    std::unique_ptr<Impl> impl;

private:
    friend class Scene;
    Actor();
};

}  // namespace physics
