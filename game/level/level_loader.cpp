/*
 * Loads a level from two XML files, the configuration first and then the level file, logging each
 * problem against the file being read. Each "object" element becomes an ObjectSetup node in a tree
 * under root_, and nodes_ owns every node. Record-only kinds (waypoints, fitpoints, spawn points
 * and the finish point) are passed straight to the Level. Other objects find their type through
 * model_file_table and the engine's "DEFAULT_SETUP_" set-up. From that set-up they copy a physic
 * description, a property map and render materials into storage the loader owns. Object elements
 * and loose bodies each have a limit, and each limit logs one message and then drops what lies
 * beyond it.
 */
#include "game/level/level_loader.h"

#include <tinyxml.h>

#include <cstdlib>
#include <cstring>
#include <utility>

#include "game/level/level.h"
#include "game/level/model_file_table.h"
#include "game/level/parse_bool.h"
#include "game/level/property_map.h"
#include "game/level/xml_file.h"
#include "kernel/data_file.h"
#include "kernel/interfaces.h"
#include "kernel/log.h"
#include "kernel/repository.h"
#include "kernel/results.h"
#include "kernel/xml.h"
#include "physic/physic_desc.h"
#include "scene/engine_interface.h"

namespace {

// The float value, or the fallback when the attribute is absent; xml_attribute also yields null
// for a null element, so a null element gives the fallback too.
float attribute_float(const TiXmlElement* element, const char* name, float fallback) {
    const char* text = xml_attribute(element, name);
    return text != nullptr ? xml_text_to_float(text) : fallback;
}

std::int32_t attribute_int(const TiXmlElement* element, const char* name, std::int32_t fallback) {
    const char* text = xml_attribute(element, name);
    return text != nullptr ? xml_text_to_int(text) : fallback;
}

// parse_bool leaves value untouched for an absent or unrecognised spelling, so "yes" or "1"
// returns the fallback.
bool attribute_bool(const TiXmlElement* element, const char* name, bool fallback) {
    bool value = fallback;
    parse_bool(xml_attribute(element, name), &value);
    return value;
}

// The ball words of a spawn point, in the order its "_can_spawn" flags are read.
struct BallWord {
    const char* word;
    const char* can_spawn;
    std::uint32_t type_id;
};
// The order of this array sets the order of a spawn point's allowed_balls.
constexpr BallWord BALL_WORDS[] = {
    {"airball", "airball_can_spawn", BALL_AIR},
    {"marbleball", "marbleball_can_spawn", BALL_MARBLE},
    {"steelball", "steelball_can_spawn", BALL_METAL},
    {"powerball", "powerball_can_spawn", BALL_POWER},
};

// Types whose physic description makes no actor of its own.
bool builds_no_actor(const std::string& type_name) {
    return type_name == "ACTOR_ENGINE_SMALL" || type_name == "ACTOR_ENGINE_LARGE" ||
           type_name == "ACTOR_WIRE";
}

}  // namespace

LevelLoader::LevelLoader(Level* level) : level_(level) {}

LevelLoader::~LevelLoader() = default;

// An empty name passes through unchanged. A name that data_lookup_name refuses is logged and
// becomes empty, which callers treat as no name: an empty mesh stops read_ordinary_object before
// any type lookup, and an empty world path is not stored.
std::string LevelLoader::checked_data_name(const std::string& name, const char* what) {
    if (name.empty() || data_lookup_name(name)) return name;
    morvel::trace::error("%s: %s name refused: %s", file_.c_str(), what, name.c_str());
    return std::string();
}

// Counts admitted bodies up to LEVEL_MAX_LOOSE_BODIES. With 2048, the 2049th request and every
// later one return false, loose_bodies_ stays at 2048, and only the first refusal is logged.
bool LevelLoader::admit_loose_body(const ObjectSetup& node) {
    if (loose_bodies_ < LEVEL_MAX_LOOSE_BODIES) {
        ++loose_bodies_;
        return true;
    }
    if (!loose_limit_reported_) {
        morvel::trace::error(
            "%s: object %zu (\"%s\", id %u) would be loose body %zu, beyond the %zu a level "
            "may hold; it and every later loose body are not built",
            file_.c_str(), object_elements_, node.mesh_file.c_str(),
            static_cast<unsigned>(node.object_id), LEVEL_MAX_LOOSE_BODIES + 1,
            LEVEL_MAX_LOOSE_BODIES);
        loose_limit_reported_ = true;
    }
    return false;
}

// Chooses the derived description class from the actor type; any other type gets a plain
// PhysicActorDesc. Because descriptions_ holds unique_ptrs, the returned pointer stays valid while
// the vector grows.
PhysicActorDesc* LevelLoader::new_description(std::uint32_t actor_type) {
    std::unique_ptr<PhysicActorDesc> desc;
    switch (actor_type) {
        case PHYSIC_ACTOR_ROPE:
            desc = std::make_unique<PhysicRopeDesc>();
            break;
        case PHYSIC_ACTOR_CLOTH:
            desc = std::make_unique<PhysicClothDesc>();
            break;
        case PHYSIC_ACTOR_FLUID:
            desc = std::make_unique<PhysicFluidDesc>();
            break;
        default:
            desc = std::make_unique<PhysicActorDesc>();
            break;
    }
    descriptions_.push_back(std::move(desc));
    return descriptions_.back().get();
}

RenderMaterialDesc* LevelLoader::new_render_material() {
    render_materials_.push_back(std::make_unique<RenderMaterialDesc>());
    return render_materials_.back().get();
}

// Returns RESULT_OK even when a root element is wrong, because the read_* methods only log that
// case.
std::uint32_t LevelLoader::load(const std::string& path, Level* level) {
    level_ = level;
    const std::string config_file = path + ".cfg";
    {
        // The inner scope frees the configuration's parse tree before the level file is parsed.
        TiXmlDocument document;
        if (!load_xml_reported(config_file, &document)) return RESULT_FAIL;
        read_config_document(&document, config_file);
    }
    const std::string level_file = path + ".lvl";
    TiXmlDocument document;
    if (!load_xml_reported(level_file, &document)) return RESULT_FAIL;
    read_level_document(&document, level_file);
    return RESULT_OK;
}

void LevelLoader::read_config_document(TiXmlDocument* document, const std::string& file) {
    file_ = file;
    TiXmlElement* root = document->RootElement();
    if (root != nullptr && std::strcmp(root->Value(), "level_config") == 0) {
        read_physic_materials(root);
        read_actor_setups(root);
    } else {
        morvel::trace::error("%s: no \"level_config\" root element", file_.c_str());
    }
}

void LevelLoader::read_level_document(TiXmlDocument* document, const std::string& file) {
    file_ = file;
    TiXmlElement* root = document->RootElement();
    if (root == nullptr || std::strcmp(root->Value(), "level") != 0) {
        morvel::trace::error("%s: no \"level\" root element", file_.c_str());
        return;
    }
    // A world type "x" becomes "data\levels\x" and is stored in the repository only if it passes
    // the name check.
    if (const char* world_type = root->Attribute("world_type")) {
        std::string level_path =
            checked_data_name(std::string("data\\levels\\") + world_type, "world type");
        if (!level_path.empty() && g_repository != nullptr)
            g_repository->set_string("Setup - Level Path", level_path);
    }
    // Only "object" children of the root are read; any other element is skipped.
    if (TiXmlElement* first = root->FirstChildElement("object")) read_objects(first, &root_);
}

// With a root holding A and B, where A holds a1 and B holds b1, the first run reads A and B and
// then pushes A's run followed by B's. B's run is popped first, so the nodes come out in the order
// A, B, b1, a1.
void LevelLoader::read_objects(TiXmlElement* first, ObjectSetup* parent) {
    // Every element of a sibling run is read before any of their children,
    // and the children of the last sibling before those of the one before:
    // the order in which records reach the level. A stack of runs keeps the
    // depth of this walk to the nesting depth of the file, however many
    // siblings a run holds.
    struct Run {
        TiXmlElement* first;
        ObjectSetup* parent;
    };
    std::vector<Run> pending{{first, parent}};
    std::vector<std::pair<TiXmlElement*, ObjectSetup*>> read;
    while (!pending.empty()) {
        Run run = pending.back();
        pending.pop_back();
        read.clear();
        for (TiXmlElement* element = run.first; element != nullptr;
             element = element->NextSiblingElement("object")) {
            // This return abandons every pending run as well as the current one, so nothing after
            // the limit is read at any depth.
            if (object_elements_ >= LEVEL_MAX_OBJECT_ELEMENTS) {
                if (!object_limit_reported_) {
                    morvel::trace::error("%s: more than %zu objects; the rest is not read",
                                         file_.c_str(), LEVEL_MAX_OBJECT_ELEMENTS);
                    object_limit_reported_ = true;
                }
                return;
            }
            ++object_elements_;
            nodes_.push_back(std::make_unique<ObjectSetup>());
            ObjectSetup* node = nodes_.back().get();
            // The node is attached before read_object runs, so record kinds that return early
            // still leave an empty node in the tree.
            run.parent->children.push_back(node);
            read_object(element, node);
            read.emplace_back(element, node);
        }
        // Runs are pushed in sibling order so that the last sibling's children are popped and read
        // first.
        for (auto& [element, node] : read)
            if (TiXmlElement* child = element->FirstChildElement("object"))
                pending.push_back({child, node});
    }
}

void LevelLoader::read_object(TiXmlElement* element, ObjectSetup* node) {
    const char* type = element->Attribute("type");
    if (type != nullptr) node->object_type = type;
    // An element with no type gets an empty kind and is read as an ordinary object.
    const std::string kind = type != nullptr ? type : "";

    if (kind == "waypoint") {
        std::uint32_t id = static_cast<std::uint32_t>(attribute_int(element, "id", 0));
        // A waypoint with id 0 or a missing id is dropped.
        if (id != 0 && level_ != nullptr)
            level_->add_waypoint(
                id, static_cast<std::uint32_t>(attribute_int(element, "next_waypoint_id", 0)),
                attribute_float(element, "pos_x", 0.0f), attribute_float(element, "pos_y", 0.0f),
                attribute_float(element, "pos_z", 0.0f));
        return;
    }
    if (kind == "level_finish_point") {
        if (level_ != nullptr)
            level_->set_finish_point(attribute_float(element, "pos_x", 0.0f),
                                     attribute_float(element, "pos_y", 0.0f),
                                     attribute_float(element, "pos_z", 0.0f));
        // The finish point is both a level record and an ordinary object with a mesh.
        read_ordinary_object(element, node);
        return;
    }
    if (kind == "rope_fitpoint" || kind == "cloth_fitpoint") {
        const bool rope = kind == "rope_fitpoint";
        std::uint32_t id = static_cast<std::uint32_t>(attribute_int(element, "id", 0));
        if (id != 0 && level_ != nullptr) {
            const auto next =
                static_cast<std::uint32_t>(attribute_int(element, "next_fitpoint_id", 0));
            const float x = attribute_float(element, "pos_x", 0.0f);
            const float y = attribute_float(element, "pos_y", 0.0f);
            const float z = attribute_float(element, "pos_z", 0.0f);
            if (rope)
                level_->add_rope_fitpoint(
                    id, next,
                    static_cast<std::uint32_t>(attribute_int(element, "attached_to_id", 0)), x, y,
                    z);
            else
                level_->add_cloth_fitpoint(id, next, 0, x, y, z);
        }
        // Only a fitpoint marked "first_fitpoint" builds an object; the rest of a chain exist only
        // as level records.
        if (attribute_bool(element, "first_fitpoint", false)) read_ordinary_object(element, node);
        return;
    }
    if (kind == "player_spawnpoint") {
        read_spawn_point(element);
        return;
    }
    read_ordinary_object(element, node);
}

void LevelLoader::read_spawn_point(TiXmlElement* element) {
    // Ownership passes to the level through release(); with no level, the spawn point is freed at
    // the end of this method.
    auto spawn = std::make_unique<SpawnPoint>();
    spawn->pos =
        Vector3(attribute_float(element, "pos_x", 0.0f), attribute_float(element, "pos_y", 0.0f),
                attribute_float(element, "pos_z", 0.0f));
    spawn->first_spawnpoint = attribute_bool(element, "first_spawnpoint", false) ? 1 : 0;
    spawn->checkpoint_id = static_cast<std::uint32_t>(attribute_int(element, "checkpoint_id", 0));
    // An unknown ball word leaves default_ball at 0.
    if (const char* ball = element->Attribute("default_ball")) {
        for (const BallWord& word : BALL_WORDS)
            if (std::strcmp(ball, word.word) == 0) spawn->default_ball = word.type_id;
    }
    for (const BallWord& word : BALL_WORDS)
        if (attribute_bool(element, word.can_spawn, false))
            spawn->allowed_balls.push_back(word.type_id);
    if (level_ != nullptr) level_->add_spawn_point(spawn.release());
}

void LevelLoader::read_ordinary_object(TiXmlElement* element, ObjectSetup* node) {
    bool flag = false;
    // An absent or unrecognised "dynamic" value leaves dynamic_mode as it was, and "respawn" works
    // the same way.
    if (parse_bool(element->Attribute("dynamic"), &flag))
        node->dynamic_mode = flag ? DYNAMIC_MODE_DYNAMIC : DYNAMIC_MODE_STATIC;
    flag = false;
    if (parse_bool(element->Attribute("respawn"), &flag)) node->respawn = flag ? 1 : 0;

    std::string mesh;
    // "mesh" is relative to data/models, so "crate.x" becomes "data/models/crate.x". When both
    // attributes are present, "mesh_filename" wins and is taken as a full path.
    if (const char* text = element->Attribute("mesh")) mesh = std::string("data/models/") + text;
    if (const char* text = element->Attribute("mesh_filename")) mesh = text;
    node->mesh_file = checked_data_name(mesh, "mesh");

    // The id is cut to 16 bits, so 70000 becomes 4464.
    if (element->Attribute("id") != nullptr)
        node->object_id = static_cast<std::uint16_t>(attribute_int(element, "id", 0));

    // The rows are right, up, forward and position; missing attributes give the identity
    // orientation at the origin.
    Matrix4& m = node->transform;
    m.set(attribute_float(element, "right_x", 1.0f), attribute_float(element, "right_y", 0.0f),
          attribute_float(element, "right_z", 0.0f), 0.0f, attribute_float(element, "up_x", 0.0f),
          attribute_float(element, "up_y", 1.0f), attribute_float(element, "up_z", 0.0f), 0.0f,
          attribute_float(element, "forward_x", 0.0f), attribute_float(element, "forward_y", 0.0f),
          attribute_float(element, "forward_z", 1.0f), 0.0f,
          attribute_float(element, "pos_x", 0.0f), attribute_float(element, "pos_y", 0.0f),
          attribute_float(element, "pos_z", 0.0f), 1.0f);

    // Without the engine or a mesh, the node keeps only its flags, id and transform.
    if (g_engine == nullptr || node->mesh_file.empty()) return;

    // The type: the first table row naming this mesh whose type has a default set-up.
    const std::string& file = node->mesh_file;
    // Only '/' separates directories here, so "data/models/crate.x" gives "crate.x" but a
    // backslash path stays whole.
    const std::size_t slash = file.rfind('/');
    const std::string base = slash == std::string::npos ? file : file.substr(slash + 1);
    ObjectSetup* defaults = nullptr;
    const ModelFileEntry* row = nullptr;
    for (const ModelFileEntry& entry : model_file_table) {
        if (base != entry.model_file) continue;
        const std::uint32_t id =
            g_engine->find_type_id(std::string("DEFAULT_SETUP_") + entry.type_name);
        if (id != 0 && g_engine->get_object_setup(id, &defaults) == RESULT_OK &&
            defaults != nullptr) {
            row = &entry;
            break;
        }
        // Reset so that a row whose set-up lookup failed leaves no stale pointer for the next row
        // or for the check below.
        defaults = nullptr;
    }
    if (row == nullptr) return;

    // A type whose configuration gave it no physic description builds its
    // objects without one, rather than guessing at a body.
    const PhysicActorDesc* source = defaults->physic;
    // A body is loose when it has a physic description, is not forced static, has a positive
    // density and is not an engine or wire type.
    const bool loose = source != nullptr && node->dynamic_mode != DYNAMIC_MODE_STATIC &&
                       source->density > 0.0f && !builds_no_actor(row->type_name);
    // A refused body leaves the node without physics, properties, type or materials, keeping only
    // its mesh and transform.
    if (loose && !admit_loose_body(*node)) return;
    PhysicActorDesc* desc = nullptr;
    if (source != nullptr) {
        desc = new_description(source->physic_actor_type);
        node->physic = desc;
    }

    // Each object gets its own copy of the type's map, then overrides the properties whose names
    // appear as attributes of its element.
    if (defaults->properties != nullptr) {
        property_maps_.push_back(std::make_unique<PropertyMap>(*defaults->properties));
        PropertyMap* map = property_maps_.back().get();
        node->properties = map;
        for (const auto& entry : defaults->properties->entries())
            if (const char* text = element->Attribute(entry.first.c_str()))
                map->read_param(entry.first, text);
    }

    node->type_name = row->type_name;
    // The type id comes from the plain type name, not from the "DEFAULT_SETUP_" name used above.
    node->type_id = g_engine->find_type_id(node->type_name);

    if (desc != nullptr) {
        desc->create_actor = builds_no_actor(node->type_name) ? 0 : 1;
        const std::size_t dot = file.rfind('.');
        const std::string stem = dot == std::string::npos ? file : file.substr(0, dot);
        // A static object uses a separate model: "data/models/crate.x" gives "data/models/crate_s"
        // with density 0. Otherwise the stem and the type's static flag and density are used.
        if (node->dynamic_mode == DYNAMIC_MODE_STATIC) {
            desc->model = stem + "_s";
            desc->is_static = 1;
            desc->density = 0.0f;
        } else {
            desc->model = stem;
            desc->is_static = source->is_static;
            desc->density = source->density;
        }
        desc->is_magnetic = source->is_magnetic;
        desc->collision_group = source->collision_group;
        desc->physic_actor_type = source->physic_actor_type;
        desc->collision_object = source->collision_object;
        desc->sleep_linear_velocity = source->sleep_linear_velocity;
        desc->sleep_angular_velocity = source->sleep_angular_velocity;
        desc->max_angular_velocity = source->max_angular_velocity;
        desc->linear_damping = source->linear_damping;
        desc->angular_damping = source->angular_damping;
        desc->material_index = source->material_index;
    }

    // Null material slots are skipped, so node->materials can be shorter than the defaults' list.
    for (const RenderMaterialDesc* material : defaults->materials) {
        if (material == nullptr) continue;
        RenderMaterialDesc* copy = new_render_material();
        *copy = *material;
        node->materials.push_back(copy);
    }
}
