/*
 * Defines the fakes the scene tests build with: a render factory that makes models, textures, sky
 * boxes and parts by name, a physics factory that makes shapes, bodies and physic objects, a
 * physic object that stores bodies by part index, and an actor that records engine calls. Each
 * factory owns what it creates in unique_ptr vectors and hands out raw pointers that stay valid as
 * long as the factory. Counters and name lists are public fields tests read afterwards. Switches
 * such as failing, make_parts and make_objects make a builder fail or return nothing.
 */
#pragma once
// Small stand-ins for the modules the scene objects talk to. Each records the
// calls the tests look at and does nothing else.

#include <memory>
#include <string>
#include <vector>

#include "physic/physic_desc.h"
#include "physic/physic_object.h"
#include "physic/resource_factory.h"
#include "scene/actor.h"
#include "scene/engine_record.h"
#include "scene/mesh_part.h"
#include "scene/object_parts.h"
#include "scene/object_setup.h"
#include "scene/particle_part.h"
#include "scene/resource_handles.h"
#include "tests/fixtures/null_parts.h"

namespace fakes {

// A log shared by the fakes of one test, so call order across them shows.
inline std::vector<std::string>& calls() {
    // As a function-local static the log outlives each test, which is why the fixtures clear it in
    // SetUp and TearDown.
    static std::vector<std::string> log;
    return log;
}

// Keeps the bodies it is given and records resets, velocity changes and the
// calls whose order matters.
class FakePhysicObject : public fixtures::NullPhysicObject {
public:
    // Sizes the body table from the owner's part count, 0 for a null owner, with all slots null.
    // get_body and set_body then reject any index from part_count on.
    void init(ObjectParts* owner_) override {
        owner = owner_;
        bodies.assign(owner_ != nullptr ? owner_->part_count : 0, nullptr);
    }
    PhysicBody* get_body(std::uint32_t i) override {
        return i < bodies.size() ? bodies[i] : nullptr;
    }
    // An index past the table fails rather than growing it, so a missing part stays visible.
    std::uint32_t set_body(PhysicBody* body, std::uint32_t i) override {
        if (i >= bodies.size()) return RESULT_FAIL;
        bodies[i] = body;
        return RESULT_OK;
    }
    std::uint32_t reset_body(const Matrix4* m, std::uint32_t i) override {
        // A null matrix is recorded as a default Matrix4 so the reset index still appears in
        // reset_poses.
        reset_poses.push_back({i, m != nullptr ? *m : Matrix4()});
        return RESULT_OK;
    }
    std::uint32_t release_body(std::uint32_t i) override {
        calls().push_back("release_body " + std::to_string(i));
        return RESULT_OK;
    }
    // Both velocity setters bump velocity_sets, so a test can tell a call happened even when it
    // wrote the value already there.
    void set_linear_velocity(const Vector3* v, std::uint32_t) override {
        linear = *v;
        ++velocity_sets;
    }
    void set_angular_velocity(const Vector3* v, std::uint32_t) override {
        angular = *v;
        ++velocity_sets;
    }
    void set_gravity_enabled(bool enabled, std::uint32_t) override { gravity = enabled; }
    void set_active_pose(const Matrix4* m, std::uint32_t i) override {
        calls().push_back("set_active_pose " + std::to_string(i));
        if (m != nullptr) active_pose = *m;
    }
    void clear_forces() override { ++clear_count; }

    struct Reset {
        std::uint32_t index;
        Matrix4 pose;
    };
    ObjectParts* owner = nullptr;
    std::vector<PhysicBody*> bodies;
    std::vector<Reset> reset_poses;
    Matrix4 active_pose;
    // Starting at 9 lets a test see whether a velocity was overwritten.
    Vector3 linear{9, 9, 9};
    Vector3 angular{9, 9, 9};
    int velocity_sets = 0;
    bool gravity = true;
    int clear_count = 0;
};

class FakeModel : public ModelHandle {
public:
    // Points the handle's arrays at the vectors' storage, so what the engine writes through
    // material_type_ids, diffuse and normal_maps lands where tests read it. The vectors are sized
    // only here, which keeps those pointers valid. normals=false leaves normal_maps null, as for a
    // model without normal maps.
    explicit FakeModel(std::uint32_t materials, bool normals = true) {
        material_count = materials;
        ids.assign(materials, 0);
        diffuse_slots.assign(materials, nullptr);
        normal_slots.assign(materials, nullptr);
        material_type_ids = ids.data();
        diffuse = diffuse_slots.data();
        normal_maps = normals ? normal_slots.data() : nullptr;
    }
    std::vector<std::uint32_t> ids;
    std::vector<TextureHandle*> diffuse_slots;
    std::vector<TextureHandle*> normal_slots;
};

class FakeTexture : public TextureHandle {};
class FakeSkyBox : public SkyBoxHandle {};

using FakeMeshPart = fixtures::NullMeshPart;

class FakeParticlePart : public ParticlePart {
public:
    void apply_effect_params(int, bool, EffectParams*) override {}
    EffectParams* get_effect_params(int, bool) override { return nullptr; }
    int create_effect(const std::string&, bool) override { return 0; }
    void spare_a(std::uint32_t, std::uint32_t) override {}
    void spare_b(std::uint32_t, std::uint32_t) override {}
};

// The render builder: loads named models with a chosen material count, and
// records every texture request; any name in `failing` fails.
class FakeRenderFactory : public ResourceFactory {
public:
    std::uint32_t init(Kernel*) override { return RESULT_OK; }
    // The name is logged before the failing check, so failed loads appear in model_loads as well.
    // A success stores the new handle in the record.
    std::uint32_t load_model(ModelRecord* record) override {
        model_loads.push_back(record->name);
        if (is_failing(record->name)) return RESULT_FAIL;
        models.push_back(std::make_unique<FakeModel>(material_count, render_normals));
        record->handle = models.back().get();
        return RESULT_OK;
    }
    std::uint32_t load_texture(TextureRecord* record) override {
        texture_loads.push_back(record->name);
        if (is_failing(record->name)) return RESULT_FAIL;
        textures.push_back(std::make_unique<FakeTexture>());
        record->handle = textures.back().get();
        return RESULT_OK;
    }
    // Sky boxes are made whatever failing holds.
    std::uint32_t create_sky_box(SkyBoxRecord* record) override {
        sky_box_loads.push_back(record->name);
        sky_boxes.push_back(std::make_unique<FakeSkyBox>());
        record->handle = sky_boxes.back().get();
        return RESULT_OK;
    }
    // With make_parts false, *out is left untouched and the caller keeps whatever pointer it had.
    void create_mesh_part(MeshPart** out) override {
        if (!make_parts) return;
        meshes.push_back(std::make_unique<FakeMeshPart>());
        *out = meshes.back().get();
    }
    void create_particle_part(ParticlePart** out) override {
        if (!make_parts) return;
        particles.push_back(std::make_unique<FakeParticlePart>());
        *out = particles.back().get();
    }
    bool is_failing(const std::string& name) const {
        for (const std::string& f : failing)
            if (f == name) return true;
        return false;
    }

    std::uint32_t material_count = 1;
    bool render_normals = true;
    bool make_parts = true;
    std::vector<std::string> failing;
    std::vector<std::string> model_loads;
    std::vector<std::string> texture_loads;
    std::vector<std::string> sky_box_loads;
    std::vector<std::unique_ptr<FakeModel>> models;
    std::vector<std::unique_ptr<FakeTexture>> textures;
    std::vector<std::unique_ptr<FakeSkyBox>> sky_boxes;
    std::vector<std::unique_ptr<FakeMeshPart>> meshes;
    std::vector<std::unique_ptr<FakeParticlePart>> particles;
};

// The physics builder: shapes are a fresh shared list per build; bodies are
// plain records.
class FakePhysicFactory : public ResourceFactory {
public:
    std::uint32_t init(Kernel*) override { return RESULT_OK; }
    // Each call gives desc a new shared actor_desc holding the current build count. Descriptions
    // from separate builds therefore differ, while ones sharing a build compare equal. radius and
    // centre get the fixed values 1.5 and (1,2,3) for tests to check.
    std::uint32_t build_collision_shapes(PhysicActorDesc* desc, MeshPart*,
                                         std::uint32_t index) override {
        calls().push_back("build_collision_shapes " + std::to_string(index));
        ++shape_builds;
        desc->radius = 1.5f;
        desc->centre = Vector3(1, 2, 3);
        desc->actor_desc = std::shared_ptr<physics::ActorDesc>(
            reinterpret_cast<physics::ActorDesc*>(new int(shape_builds)),
            [](physics::ActorDesc* p) { delete reinterpret_cast<int*>(p); });
        return RESULT_OK;
    }
    // A rope setup gets a PhysicRopeBody with one child body per segment_count. Every other setup,
    // including one with no physic description, gets a plain PhysicBody.
    std::uint32_t create_physic_body(ObjectSetup* setup, PhysicBody** out) override {
        calls().push_back("create_physic_body");
        if (setup->physic != nullptr && setup->physic->physic_actor_type == PHYSIC_ACTOR_ROPE) {
            auto rope = std::make_unique<PhysicRopeBody>();
            for (int i = 0; i < static_cast<PhysicRopeDesc*>(setup->physic)->segment_count; ++i)
                rope->segments.push_back(std::make_unique<PhysicBody>());
            bodies.push_back(std::move(rope));
        } else {
            bodies.push_back(std::make_unique<PhysicBody>());
        }
        *out = bodies.back().get();
        return RESULT_OK;
    }
    // Reports 1 when it made an object and 0 when make_objects is false, leaving *out untouched in
    // that case.
    std::uint32_t create_physic_object(PhysicObject** out) override {
        if (!make_objects) return 0;
        objects.push_back(std::make_unique<FakePhysicObject>());
        *out = objects.back().get();
        return 1;
    }

    bool make_objects = true;
    int shape_builds = 0;
    std::vector<std::unique_ptr<PhysicBody>> bodies;
    std::vector<std::unique_ptr<FakePhysicObject>> objects;
};

// An actor that records what the engine does to it.
class RecordingActor : public Actor {
public:
    // Each log entry is prefixed with name, so the order of calls across several actors shows in
    // the shared log.
    void update(float dt) override {
        updates.push_back(dt);
        log().push_back(name + " update");
    }
    std::uint32_t on_message(std::uint32_t message, std::uint32_t) override {
        messages.push_back(message);
        log().push_back(name + " message");
        return RESULT_OK;
    }
    // Every phase is recorded, but only phase 2 runs on_init2, letting a test inspect the actor at
    // that point.
    void init(std::uint32_t phase) override {
        inits.push_back(phase);
        if (phase == 2 && on_init2) on_init2(this);
    }
    void reset(std::uint32_t arg) override {
        resets.push_back(arg);
        log().push_back(name + " reset");
    }
    static std::vector<std::string>& log() { return calls(); }

    std::string name;
    std::vector<float> updates;
    std::vector<std::uint32_t> messages;
    std::vector<std::uint32_t> inits;
    std::vector<std::uint32_t> resets;
    void (*on_init2)(RecordingActor*) = nullptr;
};

}  // namespace fakes
