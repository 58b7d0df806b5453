/*
 * Declares the abstract per-object physics interface that game objects drive by part index, with
 * PhysicObjectImpl as the implementation shown. init must come first, since it sizes the body
 * table that set_body fills and every other call indexes. Reads and most velocity calls reach
 * whichever actor the simulated scene holds, while several pose, damping and shape setters act on
 * the primary actor only. add_force and add_torque only accumulate into the body's own force and
 * torque, which clear_forces zeroes, and the inline helpers at the end just forward, so overriding
 * their targets changes them too.
 */
#pragma once

#include <cstdint>

#include "scene/matrix4.h"
#include "scene/vector3.h"

class ObjectParts;
class PhysicBody;

// The physics side of an object's parts: one body per part, reached by part index. Every
// per-body operation acts on the body's active actor (the one in the scene being simulated),
// on its primary actor, or on both, as each says. A bad index or a body without actors does
// nothing and leaves out-parameters unchanged.
class PhysicObject {
public:
    virtual ~PhysicObject() = default;

    // Sizes the body table to the owner's part count, or to zero for a null owner, with every slot
    // empty, so calling it again drops the bodies set before.
    virtual void init(ObjectParts* owner) = 0;
    virtual PhysicBody* get_body(std::uint32_t index) = 0;
    // Returns RESULT_FAIL when index is at or past the part count from init; the body is kept by
    // pointer, not owned.
    virtual std::uint32_t set_body(PhysicBody* body, std::uint32_t index) = 0;
    // Sets the active actor's pose from m, then on both actors re-enables gravity, clears the
    // kinematic flag and zeroes both velocities; fails on a null m or a body without a primary
    // actor.
    virtual std::uint32_t reset_body(const Matrix4* m, std::uint32_t index) = 0;
    // An out-of-range index fails, while an empty slot or a body without actors still returns
    // RESULT_OK.
    virtual std::uint32_t release_body(std::uint32_t index) = 0;
    virtual void get_axes(Vector3* x, Vector3* y, Vector3* z, std::uint32_t index) = 0;
    virtual void get_linear_velocity(Vector3* out, std::uint32_t index) = 0;
    virtual void get_angular_velocity(Vector3* out, std::uint32_t index) = 0;
    virtual void get_world_point(Vector3* out, const Vector3* p, std::uint32_t index) = 0;
    virtual void set_linear_velocity(const Vector3* v, std::uint32_t index) = 0;
    virtual void set_angular_velocity(const Vector3* v, std::uint32_t index) = 0;
    // Acts on the primary actor only, while set_angular_damping acts on the active one.
    virtual void set_linear_damping(float d, std::uint32_t index) = 0;
    virtual void set_angular_damping(float d, std::uint32_t index) = 0;
    virtual void set_max_angular_velocity(float w, std::uint32_t index) = 0;
    virtual void set_position(const Vector3* p, std::uint32_t index) = 0;
    // Only the rotation of m is used; the position is kept from the owner's world transform of the
    // same part, so the part turns in place.
    virtual void set_pose(const Matrix4* m, std::uint32_t index) = 0;
    // Composes the primary actor's current rotation with a step of the given degrees about the
    // named axis and moves the actor to the result.
    virtual void turn_x(float degrees, std::uint32_t index) = 0;
    virtual void turn_y(float degrees, std::uint32_t index) = 0;
    virtual void turn_z(float degrees, std::uint32_t index) = 0;
    virtual void build_arc_shapes(std::uint32_t index) = 0;
    virtual void build_swingpole_shapes(std::uint32_t index) = 0;
    virtual void build_metalcrate_shapes(std::uint32_t index, std::uint32_t variant) = 0;
    virtual void build_platform_shapes(std::uint32_t index) = 0;
    virtual void build_plank_shapes(std::uint32_t index) = 0;
    virtual void build_hover_shapes(std::uint32_t index, std::uint32_t variant) = 0;
    virtual void build_morph_shapes(std::uint32_t index, std::uint32_t unused) = 0;
    virtual void release_joint(std::uint32_t joint_id) = 0;
    virtual void set_mass_offset(const Vector3* p, std::uint32_t index) = 0;
    virtual std::uint32_t create_hinge_local_x(std::uint32_t index) = 0;
    virtual std::uint32_t create_hinge_world_y(std::uint32_t index) = 0;
    virtual std::uint32_t create_hinge_local(std::uint32_t index) = 0;
    virtual std::uint32_t create_slider(const Vector3* axis, float ahead, float behind,
                                        std::uint32_t index, std::uint32_t other,
                                        bool from_other) = 0;
    virtual std::uint32_t create_hinge_between_at(PhysicBody* a, PhysicBody* b, const Vector3* axis,
                                                  const Vector3* anchor) = 0;
    virtual std::uint32_t create_hinge_between(std::uint32_t index_a, std::uint32_t index_b,
                                               const Vector3* axis, const Vector3* anchor) = 0;
    virtual std::uint32_t spare_a(std::uint32_t, std::uint32_t, std::uint32_t) = 0;
    virtual void set_joint_vector(const Vector3* axis, std::uint32_t joint_id) = 0;
    virtual void set_gravity_enabled(bool enabled, std::uint32_t index) = 0;
    virtual void set_shape_flag_8(bool on, std::uint32_t index) = 0;
    // Resizes the first shape of both actors when it is a sphere, so the copies in the two scenes
    // stay the same size.
    virtual void set_sphere_radius(float r, std::uint32_t index) = 0;
    virtual void get_sphere_radius(float* out, std::uint32_t index) = 0;
    virtual float get_mass(std::uint32_t index) = 0;
    virtual void attach_spring_dampers(std::uint32_t index_a, std::uint32_t index_b) = 0;
    // Adds f times "Physic - Scale Factor" to the body's force for this frame; f is not changed.
    virtual void add_force(const Vector3* f, std::uint32_t index) = 0;
    virtual void add_force_at_position(const Vector3* f, const Vector3* p, std::uint32_t index) = 0;
    virtual void spare_b(std::uint32_t, std::uint32_t, std::uint32_t) = 0;
    virtual void add_torque(const Vector3* t, std::uint32_t index) = 0;
    virtual void move_position(const Vector3* p, std::uint32_t index) = 0;
    // Angles in degrees, applied in x, y, z order on top of the part's initial transform rather
    // than its current pose, so repeating the same angles reaches the same orientation; a zero
    // component is skipped.
    virtual void move_orientation(const Vector3* angles, std::uint32_t index) = 0;
    virtual bool is_kinematic(std::uint32_t index) = 0;
    virtual void set_kinematic(std::uint32_t index) = 0;
    virtual void clear_kinematic(std::uint32_t index) = 0;
    virtual void set_frozen_position_x(std::uint32_t index, bool frozen) = 0;
    virtual void set_frozen_position_y(std::uint32_t index, bool frozen) = 0;
    virtual void set_frozen_position_z(std::uint32_t index, bool frozen) = 0;
    virtual void set_frozen_rotation_x(std::uint32_t index, bool frozen) = 0;
    virtual void set_frozen_rotation_y(std::uint32_t index, bool frozen) = 0;
    virtual void set_frozen_rotation_z(std::uint32_t index, bool frozen) = 0;
    virtual void update_mass(float density, std::uint32_t index) = 0;
    // Unlike set_pose, takes m whole, translation included, and applies it to the active actor.
    virtual void set_active_pose(const Matrix4* m, std::uint32_t index) = 0;

    // Used by the engine's update and fall check.
    virtual float get_last_contact_height(std::uint32_t index) = 0;
    virtual void set_last_contact_height(std::uint32_t index, float h) = 0;
    virtual void clear_forces() = 0;

    // The names the game's actors use for some of the operations above.
    void transform_point(Vector3* out, const Vector3* local, std::uint32_t index) {
        get_world_point(out, local, index);
    }
    void build_board_one_fit_shapes(std::uint32_t index) { build_platform_shapes(index); }
    void build_board_quad_fit_shapes(std::uint32_t index) { build_plank_shapes(index); }
    void build_curvedboard_shapes(std::uint32_t index) { build_arc_shapes(index); }
};
