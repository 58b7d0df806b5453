#pragma once
// Stand-ins for what the player ball reaches in other modules: a physic
// object that records pushes, poses and velocities; a mesh part; a render
// builder that hands out models with two materials and textures unless told
// a file is missing; and input whose keys, buttons and axes a test sets.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "input/input_interface.h"
#include "physic/physic_object.h"
#include "physic/resource_factory.h"
#include "scene/engine_record.h"
#include "scene/mesh_part.h"
#include "scene/object_parts.h"
#include "scene/resource_handles.h"

namespace player_test {

class FakeBody : public PhysicObject {
public:
    void init(ObjectParts*) override {}
    PhysicBody* get_body(std::uint32_t) override { return nullptr; }
    std::uint32_t set_body(PhysicBody*, std::uint32_t) override { return RESULT_OK; }
    std::uint32_t reset_body(const Matrix4* m, std::uint32_t) override {
        ++resets;
        if (m != nullptr) pose = *m;
        linear = angular = Vector3(0, 0, 0);
        return RESULT_OK;
    }
    std::uint32_t release_body(std::uint32_t) override {
        in_scene = false;
        return RESULT_OK;
    }
    void get_axes(Vector3*, Vector3*, Vector3*, std::uint32_t) override {}
    void get_linear_velocity(Vector3* out, std::uint32_t) override { *out = linear; }
    void get_angular_velocity(Vector3* out, std::uint32_t) override { *out = angular; }
    void get_world_point(Vector3*, const Vector3*, std::uint32_t) override {}
    void set_linear_velocity(const Vector3* v, std::uint32_t) override { linear = *v; }
    void set_angular_velocity(const Vector3* v, std::uint32_t) override { angular = *v; }
    void set_linear_damping(float, std::uint32_t) override {}
    void set_angular_damping(float d, std::uint32_t) override { angular_damping = d; }
    void set_max_angular_velocity(float, std::uint32_t) override {}
    void set_position(const Vector3*, std::uint32_t) override {}
    void set_pose(const Matrix4*, std::uint32_t) override {}
    void turn_x(float, std::uint32_t) override {}
    void turn_y(float, std::uint32_t) override {}
    void turn_z(float, std::uint32_t) override {}
    void build_arc_shapes(std::uint32_t) override {}
    void build_swingpole_shapes(std::uint32_t) override {}
    void build_metalcrate_shapes(std::uint32_t, std::uint32_t) override {}
    void build_platform_shapes(std::uint32_t) override {}
    void build_plank_shapes(std::uint32_t) override {}
    void build_hover_shapes(std::uint32_t, std::uint32_t) override {}
    void build_morph_shapes(std::uint32_t, std::uint32_t) override {}
    void release_joint(std::uint32_t) override {}
    void set_mass_offset(const Vector3*, std::uint32_t) override {}
    std::uint32_t create_hinge_local_x(std::uint32_t) override { return 0; }
    std::uint32_t create_hinge_world_y(std::uint32_t) override { return 0; }
    std::uint32_t create_hinge_local(std::uint32_t) override { return 0; }
    std::uint32_t create_slider(const Vector3*, float, float, std::uint32_t, std::uint32_t,
                                bool) override {
        return 0;
    }
    std::uint32_t create_hinge_between_at(PhysicBody*, PhysicBody*, const Vector3*,
                                          const Vector3*) override {
        return 0;
    }
    std::uint32_t create_hinge_between(std::uint32_t, std::uint32_t, const Vector3*,
                                       const Vector3*) override {
        return 0;
    }
    std::uint32_t spare_a(std::uint32_t, std::uint32_t, std::uint32_t) override { return 0; }
    void set_joint_vector(const Vector3*, std::uint32_t) override {}
    void set_gravity_enabled(bool, std::uint32_t) override {}
    void set_shape_flag_8(bool, std::uint32_t) override {}
    void set_sphere_radius(float r, std::uint32_t) override { radius = r; }
    void get_sphere_radius(float* out, std::uint32_t) override { *out = radius; }
    float get_mass(std::uint32_t) override { return 1.0f; }
    void attach_spring_dampers(std::uint32_t, std::uint32_t) override {}
    void add_force(const Vector3* f, std::uint32_t) override { forces.push_back(*f); }
    void add_force_at_position(const Vector3*, const Vector3*, std::uint32_t) override {}
    void spare_b(std::uint32_t, std::uint32_t, std::uint32_t) override {}
    void add_torque(const Vector3* t, std::uint32_t) override { torques.push_back(*t); }
    void move_position(const Vector3*, std::uint32_t) override {}
    void move_orientation(const Vector3*, std::uint32_t) override {}
    bool is_kinematic(std::uint32_t) override { return false; }
    void set_kinematic(std::uint32_t) override {}
    void clear_kinematic(std::uint32_t) override {}
    void set_frozen_position_x(std::uint32_t, bool) override {}
    void set_frozen_position_y(std::uint32_t, bool) override {}
    void set_frozen_position_z(std::uint32_t, bool) override {}
    void set_frozen_rotation_x(std::uint32_t, bool) override {}
    void set_frozen_rotation_y(std::uint32_t, bool) override {}
    void set_frozen_rotation_z(std::uint32_t, bool) override {}
    void update_mass(float, std::uint32_t) override {}
    void set_active_pose(const Matrix4* m, std::uint32_t) override {
        if (m != nullptr) pose = *m;
        in_scene = true;
    }
    float get_last_contact_height(std::uint32_t) override { return contact_height; }
    void set_last_contact_height(std::uint32_t, float h) override { contact_height = h; }
    void clear_forces() override {}

    Matrix4 pose;
    Vector3 linear{0, 0, 0};
    Vector3 angular{0, 0, 0};
    std::vector<Vector3> forces;
    std::vector<Vector3> torques;
    float radius = 0.0f;
    float angular_damping = 0.0f;
    float contact_height = 0.0f;
    int resets = 0;
    bool in_scene = true;
};

class FakeMesh : public MeshPart {
public:
    std::uint32_t build(std::uint32_t) override { return RESULT_FAIL; }
    void release() override {}
    std::uint32_t get_geometry(void**, void**, std::uint32_t*, std::uint32_t*) override {
        return RESULT_FAIL;
    }
    std::uint32_t get_vertex_count(std::uint32_t) override { return 0; }
    std::uint32_t get_face_count(std::uint32_t) override { return 0; }
    std::uint32_t get_bounding_box(Vector3*, Vector3*) override { return RESULT_FAIL; }
    std::uint32_t get_bounding_sphere(Vector3*, float*) override { return RESULT_FAIL; }
};

class FakeModel : public ModelHandle {
public:
    explicit FakeModel(std::uint32_t materials) { material_count = materials; }
};

class FakeTexture : public TextureHandle {};

// Builds bodies and meshes for the engine; textures in `missing` cannot be had.
class FakeFactory : public ResourceFactory {
public:
    std::uint32_t init(Kernel*) override { return RESULT_OK; }
    std::uint32_t create_physic_object(PhysicObject** out) override {
        bodies.push_back(std::make_unique<FakeBody>());
        *out = bodies.back().get();
        return 1;
    }
    void create_mesh_part(MeshPart** out) override {
        meshes.push_back(std::make_unique<FakeMesh>());
        *out = meshes.back().get();
    }
    std::uint32_t load_model(ModelRecord* record) override {
        models.push_back(std::make_unique<FakeModel>(2));
        record->handle = models.back().get();
        return RESULT_OK;
    }
    std::uint32_t load_texture(TextureRecord* record) override {
        for (const std::string& name : missing)
            if (record->name.find(name) != std::string::npos) return RESULT_FAIL;
        record->handle = &texture;
        return RESULT_OK;
    }

    std::vector<std::unique_ptr<FakeBody>> bodies;
    std::vector<std::unique_ptr<FakeMesh>> meshes;
    std::vector<std::unique_ptr<FakeModel>> models;
    std::vector<std::string> missing;
    FakeTexture texture;
};

// Input a test sets frame by frame: mouse deltas and joystick axes are read
// as they stand; keys and buttons answer by state mask.
class FakeInput : public InputInterface {
public:
    bool test_state(std::uint32_t code, std::uint32_t mask) override {
        auto it = states.find(code);
        return it != states.end() && (it->second & mask) != 0;
    }
    std::int32_t get_mouse_dx() override { return mouse_dx; }
    std::int32_t get_mouse_dy() override { return mouse_dy; }
    std::int32_t get_mouse_wheel() override { return 0; }
    std::int32_t get_joystick_x() override { return joystick_x; }
    std::int32_t get_joystick_y() override { return joystick_y; }

    void clear() {
        states.clear();
        mouse_dx = mouse_dy = joystick_x = joystick_y = 0;
    }

    std::map<std::uint32_t, std::uint32_t> states;
    std::int32_t mouse_dx = 0;
    std::int32_t mouse_dy = 0;
    std::int32_t joystick_x = 0;
    std::int32_t joystick_y = 0;
};

}  // namespace player_test
