#pragma once
// Stand-ins for what the player ball reaches in other modules: a physic
// object that records pushes, poses and velocities; a mesh part; a render
// builder that hands out models with two materials and textures unless told
// a file is missing; and input whose keys, buttons and axes a test sets.

#include <memory>
#include <string>
#include <vector>

#include "physic/resource_factory.h"
#include "scene/engine_record.h"
#include "scene/object_parts.h"
#include "scene/resource_handles.h"
#include "tests/fixtures/null_parts.h"
#include "tests/fixtures/scripted_input.h"

namespace player_test {

class FakeBody : public fixtures::NullPhysicObject {
public:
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
    void get_linear_velocity(Vector3* out, std::uint32_t) override { *out = linear; }
    void get_angular_velocity(Vector3* out, std::uint32_t) override { *out = angular; }
    void set_linear_velocity(const Vector3* v, std::uint32_t) override { linear = *v; }
    void set_angular_velocity(const Vector3* v, std::uint32_t) override { angular = *v; }
    void set_angular_damping(float d, std::uint32_t) override { angular_damping = d; }
    void set_sphere_radius(float r, std::uint32_t) override { radius = r; }
    void get_sphere_radius(float* out, std::uint32_t) override { *out = radius; }
    float get_mass(std::uint32_t) override { return 1.0f; }
    void add_force(const Vector3* f, std::uint32_t) override { forces.push_back(*f); }
    void add_torque(const Vector3* t, std::uint32_t) override { torques.push_back(*t); }
    void set_active_pose(const Matrix4* m, std::uint32_t) override {
        if (m != nullptr) pose = *m;
        in_scene = true;
    }

    Matrix4 pose;
    Vector3 linear{0, 0, 0};
    Vector3 angular{0, 0, 0};
    std::vector<Vector3> forces;
    std::vector<Vector3> torques;
    float radius = 0.0f;
    float angular_damping = 0.0f;
    int resets = 0;
    bool in_scene = true;
};

// A mesh part whose build always fails.
class FakeMesh : public fixtures::NullMeshPart {
public:
    std::uint32_t build(std::uint32_t) override { return RESULT_FAIL; }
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

using FakeInput = fixtures::ScriptedInput;

}  // namespace player_test
