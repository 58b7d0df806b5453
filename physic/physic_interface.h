#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "backend/physics/scene.h"
#include "kernel/module_interface.h"
#include "physic/contact.h"
#include "scene/matrix4.h"

class Kernel;
class PhysicBody;
class PhysicResourceFactory;
class ResourceFactory;
class PhysicMaterial;

namespace physics {
class Actor;
class ActorDesc;
class Scene;
class Sdk;
}  // namespace physics

// The player ball leaves the upper scene at or below the high split (where new actors start going
// to the lower scene) and returns from the lower scene only at or above the low split, which lies
// above it: a ball resting between the two stays in its scene instead of changing every substep.
constexpr float PHYSIC_SCENE_SPLIT_HIGH = -9.4f;
constexpr float PHYSIC_SCENE_SPLIT_LOW = -9.25f;

constexpr std::uint32_t PHYSIC_SDK_VERSION = 0x02030000;

// Hands start-of-touch contacts to the registered listeners, in the order they were added, and
// keeps each touching body's last contact height.
class ContactReport : public physics::ContactSink {
public:
    void on_contact_notify(physics::Actor* a, physics::Actor* b, std::uint32_t events);
    void on_contact_start(physics::Actor* a, physics::Actor* b) override;
    void on_touching(physics::Actor* a, physics::Actor* b) override;

    std::vector<ContactListener*> listeners;  // not owned
};

// Logs, once per scene and budget, that bodies piled together reached a budget of the physics
// scene, naming the level objects of the first pair turned away.
class BudgetReport : public physics::BudgetSink {
public:
    void on_budget_reached(physics::Budget budget, std::uint32_t limit, physics::Actor* a,
                           physics::Actor* b) override;
};

// The physics module: two scenes split by height, of which only the one holding the player ball
// is stepped; materials, collision groups and contact reports; the builder of physic parts.
class PhysicInterface : public ModuleInterface {
public:
    PhysicInterface();
    ~PhysicInterface() override;

    virtual std::uint32_t init(Kernel* kernel);
    virtual void add_contact_listener(ContactListener* listener);
    virtual ResourceFactory* get_resource_factory();
    virtual void create_material(PhysicMaterial* material);
    virtual void update(float dt, bool set_timing, std::uint16_t steps_left);
    virtual void fetch_results();
    virtual std::uint32_t create_fluid_surface(void* fluid_record);
    // Whether the upper scene is the one being simulated; decides every body's active actor.
    virtual bool is_upper_active() const { return upper_active; }

    std::uint32_t create_scene(physics::Scene** out, const Vector3* gravity,
                               bool collision_detection, bool fixed_timing);
    physics::Actor* create_actor(PhysicBody* body, physics::Scene** out_scene,
                                 const physics::ActorDesc* desc, float y, bool both_scenes);

    physics::Sdk* sdk = nullptr;
    physics::Scene* factory_scene = nullptr;
    bool upper_active = true;
    physics::Scene* active_scene = nullptr;
    physics::Scene* upper_scene = nullptr;
    physics::Scene* lower_scene = nullptr;
    void* surface_builder = nullptr;
    std::unique_ptr<ContactReport> contact_report;
    BudgetReport budget_report;
    bool* debug_flag = nullptr;
    std::unique_ptr<DebugLineList> debug_lines;
    std::unique_ptr<PhysicResourceFactory> resource_factory;
    std::uint32_t scene_count = 0;
    std::map<std::uint32_t, physics::Scene*> scenes;

private:
    physics::Actor* stepped_actor(PhysicBody* body, bool player_ball) const;

    std::unique_ptr<physics::Sdk> owned_sdk;
};

// Copies the 16 elements of a matrix in row order, and back.
void pose_from_matrix(const Matrix4* m, float out[16]);
void matrix_from_pose(Matrix4* out, const float in[16]);
// A row-vector matrix (rotation in the upper 3x3, translation in elements 12 to 14) as a pose,
// and back.
physics::Pose physics_pose(const Matrix4& m);
void matrix_from_physics_pose(Matrix4* out, const physics::Pose& pose);
