/*
 * Sets up a headless test rig for machine actors. The fixture binds the real kernel interfaces,
 * and build then gives each object hand-made parts backed by fakes that record what a machine does
 * to them. FakePhysic stores velocities, forces, torques, joints and freeze calls. FakeParticles
 * hands out effect blocks and keeps a copy of each apply, FakeMesh exposes per-material tints, and
 * FakeBall and RecordingActor count respawns and messages. Every built object is owned by the
 * fixture and republished, in build order, as the core's live object list, and the global machine
 * sound loops are cleared before and after each test.
 */
#pragma once
// A headless rig for machine actors: the real Kernel, Repository, engine,
// game module and live-object queries; fake bodies, particle parts and
// meshes whose poses the test sets; sound buffers that record their use.
// Objects are placed by hand and never simulated.

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/actors/machine_actor.h"
#include "game/level/property_map.h"
#include "game/looping_machine_sound.h"
#include "game/target_interface.h"
#include "kernel/core_interface.h"
#include "kernel/factory.h"
#include "kernel/interfaces.h"
#include "kernel/kernel.h"
#include "physic/physic_desc.h"
#include "scene/actor.h"
#include "scene/object_list.h"
#include "scene/object_parts.h"
#include "scene/object_setup.h"
#include "scene/particle_part.h"
#include "scene/resource_handles.h"
#include "tests/fixtures/game_kernel.h"
#include "tests/fixtures/null_parts.h"
#include "tests/game/fake_sound.h"

namespace actors_test {

// One recorded call: the part index it was made on and the vector it carried.
struct Push {
    std::uint32_t index;
    Vector3 v;
};

// Bodies that keep what the machines set and add.
class FakePhysic : public fixtures::NullPhysicObject {
public:
    // Makes one body per part, with is_static cleared, and one velocity slot each, so reads for
    // any part below the count find a value.
    explicit FakePhysic(std::uint32_t count) {
        for (std::uint32_t i = 0; i < count; ++i) {
            bodies.push_back(std::make_unique<PhysicBody>());
            bodies.back()->is_static = 0;
        }
        linear.resize(count);
        angular.resize(count);
    }
    PhysicBody* get_body(std::uint32_t i) override {
        return i < bodies.size() ? bodies[i].get() : nullptr;
    }
    void get_angular_velocity(Vector3* out, std::uint32_t i) override {
        // An out-of-range index leaves *out as the caller passed it.
        if (i < angular.size()) *out = angular[i];
    }
    void get_linear_velocity(Vector3* out, std::uint32_t i) override {
        if (i < linear.size()) *out = linear[i];
    }
    void set_linear_velocity(const Vector3* v, std::uint32_t i) override {
        if (i < linear.size()) linear[i] = *v;
        // Every set is logged, even for an index past the bodies, but only a valid index updates
        // the stored velocity.
        velocity_sets.push_back({i, *v});
    }
    void add_force(const Vector3* f, std::uint32_t i) override { forces.push_back({i, *f}); }
    void add_torque(const Vector3* t, std::uint32_t i) override { torques.push_back({i, *t}); }
    // log returns the call count after its push, so joint ids start at 1 and differ on each call.
    std::uint32_t create_hinge_local(std::uint32_t i) override { return log("hinge_local", i); }
    std::uint32_t create_hinge_world_y(std::uint32_t i) override { return log("hinge_world_y", i); }
    std::uint32_t create_slider(const Vector3* axis, float ahead, float behind, std::uint32_t body,
                                std::uint32_t other, bool) override {
        // Keeps the last slider's geometry; the sentinel defaults below show whether one was ever
        // made.
        slider_axis = *axis;
        slider_ahead = ahead;
        slider_behind = behind;
        slider_other = other;
        return log("slider", body);
    }
    void set_frozen_position_x(std::uint32_t i, bool f) override { flag("fpx", i, f); }
    void set_frozen_position_y(std::uint32_t i, bool f) override { flag("fpy", i, f); }
    void set_frozen_position_z(std::uint32_t i, bool f) override { flag("fpz", i, f); }
    void set_frozen_rotation_x(std::uint32_t i, bool f) override { flag("frx", i, f); }
    void set_frozen_rotation_y(std::uint32_t i, bool f) override { flag("fry", i, f); }
    void set_frozen_rotation_z(std::uint32_t i, bool f) override { flag("frz", i, f); }
    void set_angular_damping(float d, std::uint32_t i) override { values["damping" + tag(i)] = d; }
    void update_mass(float d, std::uint32_t i) override { values["density" + tag(i)] = d; }
    void set_max_angular_velocity(float w, std::uint32_t i) override {
        values["max_spin" + tag(i)] = w;
    }

    std::uint32_t log(const std::string& what, std::uint32_t i) {
        calls.push_back(what + tag(i));
        return static_cast<std::uint32_t>(calls.size());
    }
    void flag(const std::string& what, std::uint32_t i, bool f) {
        // Only a freeze (true) is logged, so an unfreeze leaves no trace in calls.
        if (f) calls.push_back(what + tag(i));
    }
    // Entries read as name@index, for example "hinge_local@1", or the values key "damping@1".
    static std::string tag(std::uint32_t i) { return "@" + std::to_string(i); }
    // An exact match against a tagged entry such as "fpy@0".
    bool called(const std::string& what) const {
        for (const std::string& c : calls)
            if (c == what) return true;
        return false;
    }

    std::vector<std::unique_ptr<PhysicBody>> bodies;
    std::vector<Vector3> linear;
    std::vector<Vector3> angular;
    std::vector<Push> forces;
    std::vector<Push> torques;
    std::vector<Push> velocity_sets;
    std::vector<std::string> calls;
    // Damping, density and max spin per part, keyed by name plus tag; a later set overwrites an
    // earlier one.
    std::map<std::string, float> values;
    Vector3 slider_axis;
    float slider_ahead = -1.0f;
    float slider_behind = -1.0f;
    std::uint32_t slider_other = 99;
};

// Effects with blocks of their own; an apply keeps a copy of the block and
// clears its command, as the particle manager does.
class FakeParticles : public ParticlePart {
public:
    // Ids are handed out 0, 1, 2 in creation order, each with a fresh block of its own.
    int create_effect(const std::string& name, bool) override {
        names.push_back(name);
        blocks.push_back(std::make_unique<EffectParams>());
        return static_cast<int>(names.size()) - 1;
    }
    EffectParams* get_effect_params(int id, bool) override {
        // An unknown id, including a negative one, gives null.
        return id >= 0 && id < static_cast<int>(blocks.size()) ? blocks[id].get() : nullptr;
    }
    void apply_effect_params(int id, bool, EffectParams* p) override {
        // The copy keeps the command that was sent; clearing the live block afterwards means a
        // later apply with no new command records NONE.
        applied.push_back({id, *p});
        p->command = EFFECT_COMMAND_NONE;
    }
    // With refuse_from at INT_MAX no id counts as refused; setting it to 0 refuses them all.
    bool effect_refused(int id, bool) override { return id >= refuse_from; }
    void spare_a(std::uint32_t, std::uint32_t) override {}
    void spare_b(std::uint32_t, std::uint32_t) override {}

    // The command of the last apply of effect `id`; NONE when never applied.
    std::uint32_t last_command(int id) const {
        // Scans newest first, so the latest apply of that id wins.
        for (auto it = applied.rbegin(); it != applied.rend(); ++it)
            if (it->first == id) return it->second.command;
        return EFFECT_COMMAND_NONE;
    }
    // Drops the apply record so a test can check only what happens after this point.
    void forget() { applied.clear(); }

    std::vector<std::string> names;
    std::vector<std::unique_ptr<EffectParams>> blocks;
    std::vector<std::pair<int, EffectParams>> applied;
    int refuse_from = INT_MAX;  // effects from this id on are taken for refused
};

class FakeModel : public ModelHandle {
public:
    explicit FakeModel(std::uint32_t materials) { material_count = materials; }
};

// A mesh with one model of `materials` materials.
class FakeMesh : public fixtures::NullMeshPart {
public:
    // One mesh entry pointing at the member model, with a colour slot per material, and one slot
    // even when materials is 0.
    explicit FakeMesh(std::uint32_t materials) : model(materials) {
        count = 1;
        entries = new MeshEntry[1];
        entries[0].model = &model;
        entries[0].colours = new ColourRGBA[materials > 0 ? materials : 1];
    }
    // Reads the colour written for that material of the single entry.
    ColourRGBA tint(std::uint32_t material = 0) const { return entries[0].colours[material]; }
    FakeModel model;
};

// The player ball as machines see it: a tagged actor of a ball kind that
// counts its respawns.
class FakeBall : public Actor {
public:
    // set_player(true) runs at construction, so the ball is tagged before any test places it.
    FakeBall() { set_player(true); }
    // Counts respawns and moves nothing; the argument is ignored.
    void reset(std::uint32_t) override { ++resets; }
    int resets = 0;
};

// Records the messages it gets.
class RecordingActor : public Actor {
public:
    // Records every message in arrival order and answers RESULT_OK to each.
    std::uint32_t on_message(std::uint32_t message, std::uint32_t) override {
        messages.push_back(message);
        return RESULT_OK;
    }
    std::vector<std::uint32_t> messages;
};

class MachineRig : public ::testing::Test {
protected:
    void SetUp() override {
        // Drops any bindings a previous test left before a fresh kernel is made.
        unbind_interfaces();
        kernel_ = new Kernel();
        fixtures::register_game_modules(kernel_);
        // The core interface is registered on top of the game modules, then all of them are bound
        // to the globals in one pass.
        kernel_->register_interface("CoreInterface", new ObjectFactory<CoreInterface>(), true);
        bind_interfaces(kernel_);
        g_repository->add_default_variables(nullptr);
        // Links the engine to the repository whose default variables were just added.
        g_engine->repository = g_repository;
        g_target->sound_manager.set_output(&output_);
        // These four loops are globals shared by every machine of their kind, so each test starts
        // with all of them empty.
        for (LoopingMachineSound* loop :
             {&g_pump_loop, &g_magnet_loop, &g_fan_loop, &g_engine_loop})
            *loop = LoopingMachineSound{};
    }

    void TearDown() override {
        // The core and the sound manager point at list_ and output_, members of this fixture, so
        // both are detached before the kernel is deleted; the null checks cover a set-up that
        // never bound them.
        if (g_core != nullptr) g_core->set_object_list(nullptr);
        if (g_target != nullptr) g_target->sound_manager.set_output(nullptr);
        delete kernel_;
        unbind_interfaces();
        // Cleared again so a loop still holding a buffer from this test's output_ does not reach
        // the next test.
        for (LoopingMachineSound* loop :
             {&g_pump_loop, &g_magnet_loop, &g_fan_loop, &g_engine_loop})
            *loop = LoopingMachineSound{};
    }

    // A sound the table holds under `alias`.
    FakeBuffer* add_sound(const std::string& alias) {
        // The fake output owns the buffer; the manager maps the alias to the file name, and the
        // file name to the buffer at volume 1.0.
        auto buffer = std::make_unique<FakeBuffer>();
        buffer->file = alias + ".wav";
        FakeBuffer* raw = buffer.get();
        output_.buffers.push_back(std::move(buffer));
        g_target->sound_manager.aliases[alias] = raw->file;
        g_target->sound_manager.sounds[raw->file] = LoadedSound{raw, 1.0f};
        return raw;
    }

    // Gives `object` parts of these types at these positions (identity axes),
    // a fake body per part, a particle part and, when asked, a mesh.
    template <class T>
    T* build(T* object, std::vector<std::uint32_t> types, std::vector<Vector3> positions,
             std::uint32_t materials = 0) {
        // positions needs at least as many entries as types; one part per type, in the same order.
        auto* parts = new ObjectParts();
        parts->part_count = static_cast<std::uint32_t>(types.size());
        parts->type_ids = types;
        parts->world_transforms.resize(types.size());
        parts->initial_transforms.resize(types.size());
        // Each world pose is a pure translation, and the initial poses stay default.
        for (std::size_t i = 0; i < types.size(); ++i)
            matrix4_translation(&parts->world_transforms[i], positions[i].x, positions[i].y,
                                positions[i].z);
        // One FakePhysic with a body per part and one FakeParticles per object, both owned by the
        // fixture.
        physics_.push_back(std::make_unique<FakePhysic>(parts->part_count));
        parts->physic = physics_.back().get();
        particles_.push_back(std::make_unique<FakeParticles>());
        parts->particles = particles_.back().get();
        // A mesh is made only when materials > 0; otherwise parts->mesh stays as ObjectParts
        // leaves it.
        if (materials > 0) {
            meshes_.push_back(std::make_unique<FakeMesh>(materials));
            parts->mesh = meshes_.back().get();
        }
        setups_.push_back(std::make_unique<ObjectSetup>());
        object->setup = setups_.back().get();
        delete object->parts;  // the empty record every object starts with
        object->parts = parts;
        // Links the parts back to their object.
        parts->set_owner(object);
        // A hit record is created only if the object has none, for walks such as for_each_hit.
        if (object->query_hit == nullptr) object->query_hit = new QueryHit();
        // The fixture now owns the object, and list() republishes so the new object is live at
        // once.
        owned_.emplace_back(object);
        list();
        return object;
    }

    // Puts every built object in the live list, in build order.
    void list() {
        // Rebuilt from scratch on each call, so popping from owned_ and calling list() removes an
        // object from the scene.
        list_.objects.clear();
        for (auto& object : owned_) list_.objects.push_back(object.get());
        list_.count = static_cast<std::uint32_t>(list_.objects.size());
        list_.capacity = list_.count;
        // The array ends with a null entry that count and capacity leave out.
        list_.objects.push_back(nullptr);
        g_core->set_object_list(&list_);
    }

    // A property of the object's set-up with a value.
    void set_property(Actor* object, const std::string& name, const std::string& type,
                      const std::string& text) {
        // The map is made on first use and owned by the fixture.
        if (object->setup->properties == nullptr) {
            maps_.push_back(std::make_unique<PropertyMap>());
            object->setup->properties = maps_.back().get();
        }
        // add declares the name and type, and read_param parses the text by that type, for example
        // "true" as a bool.
        object->setup->properties->add(name, type);
        object->setup->properties->read_param(name, text);
    }

    static FakePhysic* physic(EngineObject* o) {
        return static_cast<FakePhysic*>(o->parts->physic);
    }
    static FakeParticles* particles(EngineObject* o) {
        return static_cast<FakeParticles*>(o->parts->particles);
    }
    static FakeMesh* mesh(EngineObject* o) { return static_cast<FakeMesh*>(o->parts->mesh); }
    // Moves a part by overwriting only elements 12 to 14 of its world matrix, leaving the other
    // elements untouched.
    static void place(EngineObject* o, std::uint32_t part, Vector3 p) {
        Matrix4& m = o->parts->world_transforms[part];
        m.m[12] = p.x;
        m.m[13] = p.y;
        m.m[14] = p.z;
    }

    Kernel* kernel_ = nullptr;
    FakeSoundOutput output_;
    ObjectList list_;
    std::vector<std::unique_ptr<FakePhysic>> physics_;
    std::vector<std::unique_ptr<FakeParticles>> particles_;
    std::vector<std::unique_ptr<FakeMesh>> meshes_;
    std::vector<std::unique_ptr<ObjectSetup>> setups_;
    std::vector<std::unique_ptr<PropertyMap>> maps_;
    // Declared last, so it is destroyed first, before the setups, maps and fakes the objects point
    // at.
    std::vector<std::unique_ptr<EngineObject>> owned_;
};

// Brace-builds a Vector3 and is used for every position in these tests.
inline Vector3 v3(float x, float y, float z) { return Vector3{x, y, z}; }

}  // namespace actors_test
