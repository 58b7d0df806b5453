/*
 * Declares PhysicObjectImpl, the concrete PhysicObject, and the JointRecord entries of its joint
 * map. An object points at its ObjectParts owner, holds body_count body slots filled by set_body,
 * and maps joint ids to records of the joint and its scene. Its public calls share a few private
 * lookups that bound the index and pick the primary or the active actor, so the per-actor calls
 * turn a bad index into a no-op. The live scale factor declared at the end is set by init and read
 * by add_force and add_torque.
 */
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "physic/physic_object.h"

class PhysicActorDesc;

namespace physics {
class Actor;
class Joint;
class Scene;
}  // namespace physics

// Value of the joints map: one created joint and the scene it belongs to.
struct JointRecord {
    physics::Joint* joint = nullptr;
    physics::Scene* scene = nullptr;  // made the joint and releases it
};

class PhysicObjectImpl : public PhysicObject {
public:
    // Holds no parts until init runs, so every index is out of range before then.
    PhysicObjectImpl() = default;
    // Destruction frees neither the bodies nor the joints that the table and map point to.
    ~PhysicObjectImpl() override = default;

    void init(ObjectParts* owner) override;
    PhysicBody* get_body(std::uint32_t index) override;
    std::uint32_t set_body(PhysicBody* body, std::uint32_t index) override;
    std::uint32_t reset_body(const Matrix4* m, std::uint32_t index) override;
    std::uint32_t release_body(std::uint32_t index) override;
    void get_axes(Vector3* x, Vector3* y, Vector3* z, std::uint32_t index) override;
    void get_linear_velocity(Vector3* out, std::uint32_t index) override;
    void get_angular_velocity(Vector3* out, std::uint32_t index) override;
    void get_world_point(Vector3* out, const Vector3* p, std::uint32_t index) override;
    void set_linear_velocity(const Vector3* v, std::uint32_t index) override;
    void set_angular_velocity(const Vector3* v, std::uint32_t index) override;
    void set_linear_damping(float d, std::uint32_t index) override;
    void set_angular_damping(float d, std::uint32_t index) override;
    void set_max_angular_velocity(float w, std::uint32_t index) override;
    void set_position(const Vector3* p, std::uint32_t index) override;
    void set_pose(const Matrix4* m, std::uint32_t index) override;
    void turn_x(float degrees, std::uint32_t index) override;
    void turn_y(float degrees, std::uint32_t index) override;
    void turn_z(float degrees, std::uint32_t index) override;
    void build_arc_shapes(std::uint32_t index) override;
    void build_swingpole_shapes(std::uint32_t index) override;
    void build_metalcrate_shapes(std::uint32_t index, std::uint32_t variant) override;
    void build_platform_shapes(std::uint32_t index) override;
    void build_plank_shapes(std::uint32_t index) override;
    void build_hover_shapes(std::uint32_t index, std::uint32_t variant) override;
    void build_morph_shapes(std::uint32_t index, std::uint32_t unused) override;
    void release_joint(std::uint32_t joint_id) override;
    void set_mass_offset(const Vector3* p, std::uint32_t index) override;
    std::uint32_t create_hinge_local_x(std::uint32_t index) override;
    std::uint32_t create_hinge_world_y(std::uint32_t index) override;
    std::uint32_t create_hinge_local(std::uint32_t index) override;
    std::uint32_t create_slider(const Vector3* axis, float ahead, float behind, std::uint32_t index,
                                std::uint32_t other, bool from_other) override;
    std::uint32_t create_hinge_between_at(PhysicBody* a, PhysicBody* b, const Vector3* axis,
                                          const Vector3* anchor) override;
    std::uint32_t create_hinge_between(std::uint32_t index_a, std::uint32_t index_b,
                                       const Vector3* axis, const Vector3* anchor) override;
    std::uint32_t spare_a(std::uint32_t, std::uint32_t, std::uint32_t) override { return 0; }
    void set_joint_vector(const Vector3* axis, std::uint32_t joint_id) override;
    void set_gravity_enabled(bool enabled, std::uint32_t index) override;
    void set_shape_flag_8(bool on, std::uint32_t index) override;
    void set_sphere_radius(float r, std::uint32_t index) override;
    void get_sphere_radius(float* out, std::uint32_t index) override;
    float get_mass(std::uint32_t index) override;
    void attach_spring_dampers(std::uint32_t index_a, std::uint32_t index_b) override;
    void add_force(const Vector3* f, std::uint32_t index) override;
    void add_force_at_position(const Vector3* f, const Vector3* p, std::uint32_t index) override;
    void spare_b(std::uint32_t, std::uint32_t, std::uint32_t) override {}
    void add_torque(const Vector3* t, std::uint32_t index) override;
    void move_position(const Vector3* p, std::uint32_t index) override;
    void move_orientation(const Vector3* angles, std::uint32_t index) override;
    bool is_kinematic(std::uint32_t index) override;
    void set_kinematic(std::uint32_t index) override;
    void clear_kinematic(std::uint32_t index) override;
    void set_frozen_position_x(std::uint32_t index, bool frozen) override;
    void set_frozen_position_y(std::uint32_t index, bool frozen) override;
    void set_frozen_position_z(std::uint32_t index, bool frozen) override;
    void set_frozen_rotation_x(std::uint32_t index, bool frozen) override;
    void set_frozen_rotation_y(std::uint32_t index, bool frozen) override;
    void set_frozen_rotation_z(std::uint32_t index, bool frozen) override;
    void update_mass(float density, std::uint32_t index) override;
    void set_active_pose(const Matrix4* m, std::uint32_t index) override;
    float get_last_contact_height(std::uint32_t index) override;
    void set_last_contact_height(std::uint32_t index, float h) override;
    void clear_forces() override;

    // Not owned; init reads its part count, and set_pose and move_orientation read its per-part
    // world and initial transforms.
    ObjectParts* owner = nullptr;
    // Set by init to the owner's part count; every index check compares against it.
    std::uint32_t body_count = 0;
    std::vector<PhysicBody*> bodies;  // not owned
    std::uint32_t next_joint_id = 1;
    // Keyed by the joint ids that release_joint and set_joint_vector take.
    std::map<std::uint32_t, JointRecord> joints;

private:
    // The physic description of part index's set-up; null, with a message, when it has none.
    PhysicActorDesc* custom_desc(std::uint32_t index, const char* builder) const;
    // The body in slot index, or null when index is past body_count or the vector's size, or the
    // slot is empty.
    PhysicBody* body_at(std::uint32_t index) const;
    // The body's primary actor or null; used where a setter must reach one fixed actor whichever
    // scene is stepped.
    physics::Actor* primary(std::uint32_t index) const;
    // The secondary actor when the body has one and the upper scene is not simulated, otherwise
    // the primary; null when the body lacks a primary.
    physics::Actor* active(std::uint32_t index) const;
    // Raises or clears flag on the active actor, only when its current state differs.
    void set_flag(std::uint32_t index, std::uint32_t flag, bool on);
    // Applies a turn of degrees about axis after the primary actor's current rotation.
    void turn(const Vector3& axis, float degrees, std::uint32_t index);
    std::uint32_t keep_joint(physics::Joint* joint, physics::Scene* scene);
    std::uint32_t hinge_to_world(std::uint32_t index, int axis_kind);
};

// "Physic - Scale Factor": the live Repository value that scales forces and torques.
extern const float* g_physic_scale_factor;
