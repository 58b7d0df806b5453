#pragma once
// The scene-object engine, registered as "Zorel Engine" and reached through
// g_engine: the object-type registry, object creation and set-up, the per-frame
// object update, level start, the console and the engine's input queries.
// Every operation another module calls is virtual.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kernel/module_interface.h"
#include "scene/type_entry.h"

class Camera;
class CameraController;
class EngineObject;
class GuiPanel;
class HudTask;
class Kernel;
class LevelBase;
class ModelHandle;
class ObjectParts;
class ObjectSetup;
class PhysicActorDesc;
class Repository;
class ResourceFactory;
class SkyBoxHandle;
class TextureHandle;
struct EngineRecord;
struct ModelRecord;
class PhysicMaterial;
struct SkyBoxRecord;
struct TextureRecord;

// Objects that fall this far below the kill height are out of the level; the
// player is also out this far below its last ground contact.
constexpr float KILL_MARGIN = 5.0f;
constexpr float LEVEL_START_DT = 0.04f;

class EngineInterface : public ModuleInterface {
public:
    EngineInterface();
    ~EngineInterface() override;
    EngineInterface(const EngineInterface&) = delete;
    EngineInterface& operator=(const EngineInterface&) = delete;

    virtual std::uint32_t init(Kernel* kernel);
    virtual void update(float dt);

    // Type registry.
    virtual void register_types(const TypeEntry* table, std::uint32_t count);
    virtual void register_type(const TypeEntry* entry);
    virtual void run_callbacks(const void* pair);
    virtual void register_engine_types();
    virtual std::uint32_t find_type_id(const std::string& name);
    virtual const std::string& get_type_name(std::uint32_t id);

    // Creation and set-up.
    virtual std::uint32_t init_object(ObjectSetup* setup, ObjectParts* parts);
    // Gives the physic object and the mesh and particle parts that
    // init_object had made back to their builders, which free them; the
    // record keeps its arrays. For the objects of a level that is replaced.
    virtual void release_object_parts(ObjectParts* parts);
    virtual std::uint32_t create_actor(const std::string& type_name, EngineObject** out);
    virtual std::uint32_t get_sky_box(const std::string& folder, SkyBoxHandle** out);
    virtual std::uint32_t get_model(const std::string& file, ModelHandle** out);
    virtual std::uint32_t get_texture(const std::string& file, TextureHandle** out);
    virtual std::uint32_t init_object_by_type(std::uint32_t type_id, ObjectParts* parts);
    virtual std::uint32_t get_object_setup(std::uint32_t setup_id, ObjectSetup** out);
    virtual std::uint32_t create_controller(std::uint32_t type_id, CameraController** out);
    virtual std::uint32_t create_camera(std::uint32_t type_id, Camera** out);
    virtual std::uint32_t get_physic_material(const std::string& name, PhysicMaterial** out);

    // The live objects.
    virtual void add_object(EngineObject* object);
    virtual EngineObject* find_object(std::uint16_t object_id);
    virtual void reset_objects(std::uint32_t arg);
    virtual std::uint32_t start_level(LevelBase* level);

    // Console, messages, tasks.
    virtual GuiPanel* get_text_panel();
    virtual std::uint32_t activate_task(std::uint32_t type_id);
    virtual std::uint32_t execute_command(const std::string& line);
    // Messages 1 and 5 carry one argument.
    virtual std::uint32_t post_message(int id, std::uint32_t arg = 0);
    // The fluid-surface parameter record of the parts' mesh, handed to the
    // physics; see its definition for who frees it.
    virtual std::uint32_t create_physic_params(void** out, ObjectParts* parts);

    // Input queries that pass the caller's enabled switch on.
    virtual bool get_input_axis(std::uint32_t code, std::int32_t* out, bool enabled);
    virtual bool get_key_state(std::uint32_t key, std::uint32_t mask, bool enabled);

    // Repository forwarders for the game; RESULT_OK.
    virtual std::uint32_t get_repository_bool(const std::string& name, bool* out);
    virtual std::uint32_t set_repository_bool(const std::string& name, bool value);
    virtual std::uint32_t set_repository_pointer(const std::string& name, void* address);

    // The two builders of parts and resources; init fetches them from rendering
    // and physics, tests hand in their own.
    void set_resource_factories(ResourceFactory* render, ResourceFactory* physic);
    float get_kill_height() const { return kill_height; }
    HudTask* get_hud() const { return hud.get(); }

    ResourceFactory* render_factory = nullptr;
    ResourceFactory* physic_factory = nullptr;
    std::uint32_t next_setup_id = 65535;
    std::map<std::uint32_t, std::string> id_to_name;
    std::map<std::string, std::uint32_t> name_to_id;
    std::map<std::uint32_t, EngineRecord*> id_to_record;  // owns its records
    // Resource caches and physic description copies, one map per kind so a
    // name in one never shadows another kind's record.
    std::map<std::string, TextureRecord*> textures;
    std::map<std::string, ModelRecord*> models;
    std::map<std::string, SkyBoxRecord*> sky_boxes;
    std::map<std::string, PhysicActorDesc*> physic_descs;
    Repository* repository = nullptr;
    float kill_height = 100.0f;
    std::string empty_name;
    std::unique_ptr<HudTask> hud;
    std::unique_ptr<GuiPanel> gui_panel;
    bool first_update_done = false;
    // Every record the registry and the caches made, freed with the engine.
    std::vector<std::unique_ptr<EngineRecord>> owned_records;
    std::vector<std::unique_ptr<PhysicActorDesc>> owned_descs;

private:
    template <class Record>
    std::uint32_t load_cached(std::map<std::string, Record*>& cache, const std::string& name,
                              std::uint32_t (ResourceFactory::*load)(Record*), Record** out);
    void setup_model(ObjectSetup* setup, ObjectParts* parts, std::uint32_t index,
                     const std::string& level_path, std::uint32_t render_path);
    void setup_body(ObjectSetup* setup, ObjectParts* parts, std::uint32_t index, bool child);
    bool check_fall(EngineObject* object, bool* end_pass);
};
