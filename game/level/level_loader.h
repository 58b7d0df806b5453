#pragma once
// Reads a level's two files: the configuration (physic materials and the
// default set-ups of object types) and the level file (records and the tree
// of object set-ups). The loader owns every set-up, description, property
// map and render material it makes, and keeps the tree for the level's life,
// since the objects built from it keep pointers into it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "scene/object_setup.h"

class Level;
class PhysicActorDesc;
class PropertyMap;
class TiXmlDocument;
class TiXmlElement;

constexpr std::uint32_t DYNAMIC_MODE_STATIC = 1;
constexpr std::uint32_t DYNAMIC_MODE_DYNAMIC = 2;
constexpr std::uint32_t DYNAMIC_MODE_DEFAULT = 3;

// More "object" elements than this in one level file is hostile input; the
// rest of the file is not read.
constexpr std::size_t LEVEL_MAX_OBJECT_ELEMENTS = 20000;

// Loose (dynamic) bodies a level may hold; those beyond are not built. Each costs its shapes,
// its parts and its share of every step, and bodies piled on one spot cost pairs and contacts
// with each other up to the physics scene's budgets, which are set per loose body of this
// figure. Level 5 has 69; thirty times that piled on one spot leave the game at some 300 MB, at
// up to a fifth of a second a physics step.
constexpr std::size_t LEVEL_MAX_LOOSE_BODIES = 2048;

class LevelLoader {
public:
    explicit LevelLoader(Level* level = nullptr);
    LevelLoader(const LevelLoader&) = delete;
    LevelLoader& operator=(const LevelLoader&) = delete;
    virtual ~LevelLoader();

    // Reads path + ".cfg", then path + ".lvl". RESULT_FAIL when a file cannot
    // be read (the configuration failing stops before the level file).
    virtual std::uint32_t load(const std::string& path, Level* level);

    // The two files' contents once parsed; `file` names them in messages.
    void read_config_document(TiXmlDocument* document, const std::string& file);
    void read_level_document(TiXmlDocument* document, const std::string& file);

    // The configuration's two passes, given the root "level_config".
    void read_physic_materials(TiXmlElement* root);
    void read_actor_setups(TiXmlElement* root);
    // The level file's objects, from the first "object" element of a parent.
    void read_objects(TiXmlElement* first, ObjectSetup* parent);
    void read_object(TiXmlElement* element, ObjectSetup* node);

    ObjectSetup* root() { return &root_; }
    std::size_t object_elements_read() const { return object_elements_; }
    std::size_t loose_bodies_read() const { return loose_bodies_; }

private:
    void read_ordinary_object(TiXmlElement* element, ObjectSetup* node);
    void read_spawn_point(TiXmlElement* element);
    void read_physic(TiXmlElement* physic, ObjectSetup* setup, const std::string& type_name);
    void read_render(TiXmlElement* render, ObjectSetup* setup);
    void read_properties(TiXmlElement* properties, ObjectSetup* setup);
    PhysicActorDesc* new_description(std::uint32_t actor_type);
    RenderMaterialDesc* new_render_material();
    std::string checked_data_name(const std::string& name, const char* what);
    // False, with a message the first time, for a loose body beyond the level's budget.
    bool admit_loose_body(const ObjectSetup& node);

    Level* level_ = nullptr;
    ObjectSetup root_;
    std::string file_;  // the file being read, for messages
    std::size_t object_elements_ = 0;
    bool object_limit_reported_ = false;
    std::size_t loose_bodies_ = 0;
    bool loose_limit_reported_ = false;
    std::vector<std::unique_ptr<ObjectSetup>> nodes_;
    std::vector<std::unique_ptr<PhysicActorDesc>> descriptions_;
    std::vector<std::unique_ptr<PropertyMap>> property_maps_;
    std::vector<std::unique_ptr<RenderMaterialDesc>> render_materials_;
    std::vector<std::unique_ptr<std::uint32_t>> effect_counts_;
};
