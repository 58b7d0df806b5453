// The level configuration: physic materials, then the default set-ups of
// object types (mesh, physic description, render materials, properties).

#include <tinyxml.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "game/level/level_loader.h"
#include "game/level/model_file_table.h"
#include "game/level/property_map.h"
#include "game/level/xml_file.h"
#include "kernel/interfaces.h"
#include "kernel/results.h"
#include "kernel/xml.h"
#include "physic/physic_desc.h"
#include "scene/console_command.h"
#include "scene/engine_interface.h"
#include "scene/physic_material.h"

namespace {

// Only these four spellings are known to the configuration reader.
void read_flag(const TiXmlElement* element, const char* name, std::uint8_t* out) {
    // An absent attribute, or any text other than those four, leaves *out holding what it held
    // before.
    const char* text = element->Attribute(name);
    if (text == nullptr) return;
    if (std::strcmp(text, "True") == 0 || std::strcmp(text, "true") == 0) *out = 1;
    if (std::strcmp(text, "False") == 0 || std::strcmp(text, "false") == 0) *out = 0;
}

void read_real(const TiXmlElement* element, const char* name, float* out) {
    // A missing attribute leaves *out untouched; any text that is present goes through
    // xml_text_to_float.
    if (const char* text = element->Attribute(name)) *out = xml_text_to_float(text);
}

// Maps one exact word from the data files to the number stored for it.
struct Keyword {
    const char* word;
    std::uint32_t value;
};

// "AVRAGE" is the spelling the data files use.
constexpr Keyword COMBINE_MODES[] = {{"AVRAGE", 1}, {"MIN", 2}, {"MAX", 3}, {"MULTIPLY", 4}};
// The physic actor kinds; only a match here makes read_physic create a new description.
constexpr Keyword ACTOR_TYPES[] = {{"PHYSIC_ACTOR_SIMPLE", PHYSIC_ACTOR_SIMPLE},
                                   {"PHYSIC_ACTOR_ROPE", PHYSIC_ACTOR_ROPE},
                                   {"PHYSIC_ACTOR_CLOTH", PHYSIC_ACTOR_CLOTH},
                                   {"PHYSIC_ACTOR_FLUID", PHYSIC_ACTOR_FLUID}};
// The collision shapes that can be stored in a description's collision_object.
constexpr Keyword COLLISION_OBJECTS[] = {
    {"COLLISION_NONE", COLLISION_NONE},     {"COLLISION_SPHERE", COLLISION_SPHERE},
    {"COLLISION_BOX", COLLISION_BOX},       {"COLLISION_MESH", COLLISION_MESH},
    {"COLLISION_PMAP", COLLISION_PMAP},     {"COLLISION_CONVEX", COLLISION_CONVEX},
    {"COLLISION_CUSTOM", COLLISION_CUSTOM}, {"COLLISION_PMAP_CUSTOM", COLLISION_PMAP_CUSTOM}};

// Matches whole words and is case-sensitive, so "max" or "AVERAGE" finds nothing. With no match,
// or no text at all, it returns false and leaves *out as it was; "MIN" looked up in COMBINE_MODES
// stores 2.
template <std::size_t N>
bool find_keyword(const char* text, const Keyword (&table)[N], std::uint32_t* out) {
    if (text == nullptr) return false;
    for (const Keyword& keyword : table)
        if (std::strcmp(text, keyword.word) == 0) {
            *out = keyword.value;
            return true;
        }
    return false;
}

}  // namespace

// Does nothing without a root element or an engine. Each element is then checked in turn, and any
// step that fails skips that element without a message.
void LevelLoader::read_physic_materials(TiXmlElement* root) {
    if (root == nullptr || g_engine == nullptr) return;
    for (TiXmlElement* element = root->FirstChildElement("physic_material"); element != nullptr;
         element = element->NextSiblingElement("physic_material")) {
        const char* str_id = element->Attribute("str_id");
        if (str_id == nullptr) continue;
        // The str_id "WOOD_CRATE" gives "PHYSIC_MATERIAL_WOOD_CRATE"; the engine must know that
        // name as a type and hand out its material.
        const std::string name = std::string("PHYSIC_MATERIAL_") + str_id;
        const std::uint32_t type_id = g_engine->find_type_id(name);
        if (type_id == 0) continue;
        PhysicMaterial* material = nullptr;
        if (g_engine->get_physic_material(name, &material) != RESULT_OK || material == nullptr)
            continue;
        // These reads overwrite the engine's material in place. Attributes left out of the file
        // keep the values the material already had.
        read_flag(element, "is_static", &material->is_static);
        read_flag(element, "is_magnetic", &material->is_magnetic);
        read_real(element, "density", &material->density);
        read_real(element, "restitution", &material->restitution);
        read_real(element, "static_friction", &material->static_friction);
        read_real(element, "dynamic_friction", &material->dynamic_friction);
        find_keyword(element->Attribute("friction_combine_mode"), COMBINE_MODES,
                     &material->friction_combine_mode);
        // Posted only after every field is written, with the material's type id, so the engine
        // works from the values just read.
        g_engine->post_message(static_cast<int>(COMMAND_CREATE_MATERIAL), type_id);
    }
}

// Each actor_setup element fills the engine's existing default set-up named "DEFAULT_SETUP_"
// followed by str_id; names the engine does not know are skipped. Only the first physic, render
// and properties child of each element is read.
void LevelLoader::read_actor_setups(TiXmlElement* root) {
    if (root == nullptr || g_engine == nullptr) return;
    for (TiXmlElement* element = root->FirstChildElement("actor_setup"); element != nullptr;
         element = element->NextSiblingElement("actor_setup")) {
        const char* str_id = element->Attribute("str_id");
        if (str_id == nullptr) continue;
        const std::uint32_t setup_id =
            g_engine->find_type_id(std::string("DEFAULT_SETUP_") + str_id);
        if (setup_id == 0) continue;
        ObjectSetup* setup = nullptr;
        if (g_engine->get_object_setup(setup_id, &setup) != RESULT_OK || setup == nullptr) continue;
        // Stores the bare str_id, without the DEFAULT_SETUP_ prefix.
        setup->type_name = str_id;

        if (TiXmlElement* physic = element->FirstChildElement("physic"))
            read_physic(physic, setup, str_id);
        if (TiXmlElement* render = element->FirstChildElement("render")) read_render(render, setup);
        if (TiXmlElement* properties = element->FirstChildElement("properties"))
            read_properties(properties, setup);
    }
}

// Uses g_engine without checking it, relying on read_actor_setups having already checked it before
// the call.
void LevelLoader::read_physic(TiXmlElement* physic, ObjectSetup* setup,
                              const std::string& type_name) {
    std::uint32_t actor_type = 0;
    // A missing or unknown physic_actor_type creates no description and leaves setup->physic as it
    // was.
    if (find_keyword(physic->Attribute("physic_actor_type"), ACTOR_TYPES, &actor_type))
        setup->physic = new_description(actor_type);

    // The first table entry whose type name matches sets the mesh: a model file "crate.x" becomes
    // "data\\models\\crate.x". This is done whether or not there is a description.
    for (const ModelFileEntry& entry : model_file_table)
        if (type_name == entry.type_name) {
            setup->mesh_file = std::string("data\\models\\") + entry.model_file;
            break;
        }

    PhysicActorDesc* desc = setup->physic;
    // Without any description, nothing more from the physic element is read.
    if (desc == nullptr) return;
    if (const char* text = physic->Attribute("collision_group_id"))
        desc->collision_group = static_cast<std::uint32_t>(xml_text_to_int(text));
    find_keyword(physic->Attribute("collision_object"), COLLISION_OBJECTS, &desc->collision_object);
    read_real(physic, "sleep_linear_velocity", &desc->sleep_linear_velocity);
    read_real(physic, "sleep_angular_velocity", &desc->sleep_angular_velocity);
    read_real(physic, "max_angular_velocity", &desc->max_angular_velocity);
    read_real(physic, "linear_damping", &desc->linear_damping);
    read_real(physic, "angular_damping", &desc->angular_damping);

    const char* material_name = physic->Attribute("material");
    if (material_name == nullptr) return;
    const std::string name = std::string("PHYSIC_MATERIAL_") + material_name;
    PhysicMaterial* material = nullptr;
    if (g_engine->find_type_id(name) == 0 ||
        g_engine->get_physic_material(name, &material) != RESULT_OK || material == nullptr)
        return;
    // These four values are copied from the material as it stands at this moment. For the
    // configuration's material settings to reach the description, read_physic_materials must have
    // run first.
    desc->material_index = material->material_index;
    desc->is_static = material->is_static;
    desc->is_magnetic = material->is_magnetic;
    desc->density = material->density;
    const std::string& mesh = setup->mesh_file;
    const std::size_t dot = mesh.rfind('.');
    // The model is the mesh path without its extension, plus "_s" for a static material:
    // "data\\models\\crate.x" becomes "data\\models\\crate", or "data\\models\\crate_s" when
    // is_static is 1. With no dot the whole path is kept.
    desc->model = dot == std::string::npos ? mesh : mesh.substr(0, dot);
    if (desc->is_static == 1) desc->model += "_s";
}

void LevelLoader::read_render(TiXmlElement* render, ObjectSetup* setup) {
    if (TiXmlElement* effect = render->FirstChildElement("effect")) {
        const char* text = effect->Attribute("num_effects");
        // The count is owned by the loader's effect_counts_ and the set-up only points at it. A
        // missing num_effects gives 0.
        effect_counts_.push_back(std::make_unique<std::uint32_t>(
            text != nullptr ? static_cast<std::uint32_t>(xml_text_to_int(text)) : 0u));
        setup->effect_count = effect_counts_.back().get();
    }
    for (TiXmlElement* element = render->FirstChildElement("material"); element != nullptr;
         element = element->NextSiblingElement("material")) {
        // Creates one entry per material element, in file order.
        RenderMaterialDesc* material = new_render_material();
        if (const char* type = element->Attribute("type"))
            material->material_type = std::string("ZOREL_RENDER_MATERIAL_") + type;
        // The entry stays even when its texture name is refused, so the
        // remaining materials keep their places in the model's material order.
        const std::string texture = checked_data_name(xml_text(element, "diffuse_map"), "texture");
        // An accepted name "wood.dds" gives "\\textures\\wood.dds"; an empty result leaves
        // diffuse_map unset.
        if (!texture.empty()) material->diffuse_map = "\\textures\\" + texture;
        setup->materials.push_back(material);
    }
}

void LevelLoader::read_properties(TiXmlElement* properties, ObjectSetup* setup) {
    // As with the effect counts, the loader owns the map and the set-up holds a plain pointer to
    // it.
    property_maps_.push_back(std::make_unique<PropertyMap>());
    PropertyMap* map = property_maps_.back().get();
    setup->properties = map;
    for (TiXmlElement* param = properties->FirstChildElement("param"); param != nullptr;
         param = param->NextSiblingElement("param")) {
        // A param with no name attribute is filed under "no_name".
        const std::string name = xml_text(param, "name", "no_name");
        Property* property = map->add(name, xml_text(param, "type"));
        for (TiXmlElement* value = param->FirstChildElement("value"); value != nullptr;
             value = value->NextSiblingElement("value"))
            if (const char* data = value->Attribute("data"))
                property->allowed_values.push_back(data);
        // The default is read only after all the allowed values are collected, so they are already
        // in place when read_param handles it.
        if (const char* text = param->Attribute("default")) map->read_param(name, text);
    }
}
