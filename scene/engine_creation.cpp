// Creating objects, cameras and controllers by type, and building an object's
// parts from its set-up through the render and physics builders.

#include "kernel/core_interface.h"
#include "kernel/interfaces.h"
#include "kernel/kernel.h"
#include "kernel/repository.h"
#include "physic/physic_desc.h"
#include "physic/physic_object.h"
#include "physic/resource_factory.h"
#include "render/render_interface.h"
#include "scene/actor.h"
#include "scene/camera.h"
#include "scene/camera_controller.h"
#include "scene/engine_interface.h"
#include "scene/mesh_part.h"
#include "scene/object_parts.h"
#include "scene/object_setup.h"
#include "scene/particle_part.h"
#include "scene/physic_material.h"
#include "scene/resource_handles.h"

namespace {

// A record is returned only when its kind matches, so an id registered under another category
// yields null.
EngineRecord* find_record(const std::map<std::uint32_t, EngineRecord*>& records, std::uint32_t id,
                          std::uint32_t kind) {
    auto it = records.find(id);
    if (it == records.end() || it->second == nullptr || it->second->kind != kind) return nullptr;
    return it->second;
}

// Made objects come back from the Kernel as ModuleInterface.
ModuleInterface* create_object(std::uint32_t type_id) {
    if (g_kernel == nullptr) return nullptr;
    // Callers dynamic_cast the result to the type they need and fail on a mismatch.
    return static_cast<ModuleInterface*>(g_kernel->create_object(type_id));
}

}  // namespace

std::uint32_t EngineInterface::create_actor(const std::string& type_name, EngineObject** out) {
    const std::uint32_t id = find_type_id(type_name);
    // Only actor and block types may be created; any other category, or an unknown name, fails
    // before anything is made.
    if (find_record(id_to_record, id, CATEGORY_ACTOR) == nullptr &&
        find_record(id_to_record, id, CATEGORY_BLOCK) == nullptr)
        return RESULT_FAIL;
    auto* object = dynamic_cast<EngineObject*>(create_object(id));
    if (object == nullptr) return RESULT_FAIL;
    if (out != nullptr) *out = object;
    return RESULT_OK;
}

std::uint32_t EngineInterface::create_camera(std::uint32_t type_id, Camera** out) {
    auto* record = static_cast<TypeRecord*>(find_record(id_to_record, type_id, CATEGORY_CAMERA));
    if (record == nullptr) return RESULT_FAIL;
    ModuleInterface* made = create_object(type_id);
    auto* camera = dynamic_cast<Camera*>(made);
    if (camera == nullptr) return RESULT_FAIL;
    // The record keeps the latest instance, so creating the same type again replaces it.
    record->instance = made;
    if (out != nullptr) *out = camera;
    return RESULT_OK;
}

std::uint32_t EngineInterface::create_controller(std::uint32_t type_id, CameraController** out) {
    auto* record =
        static_cast<TypeRecord*>(find_record(id_to_record, type_id, CATEGORY_CONTROLLER));
    if (record == nullptr) return RESULT_FAIL;
    ModuleInterface* made = create_object(type_id);
    auto* controller = dynamic_cast<CameraController*>(made);
    if (controller == nullptr) return RESULT_FAIL;
    record->instance = made;
    if (out != nullptr) *out = controller;
    return RESULT_OK;
}

std::uint32_t EngineInterface::get_object_setup(std::uint32_t setup_id, ObjectSetup** out) {
    auto* setup =
        dynamic_cast<ObjectSetup*>(find_record(id_to_record, setup_id, CATEGORY_OBJECT_SETUP));
    if (setup == nullptr) return RESULT_FAIL;
    // Each successful lookup counts one use on the set-up; a failed lookup counts none.
    ++setup->use_count;
    if (out != nullptr) *out = setup;
    return RESULT_OK;
}

std::uint32_t EngineInterface::get_physic_material(const std::string& name, PhysicMaterial** out) {
    auto* material = dynamic_cast<PhysicMaterial*>(
        find_record(id_to_record, find_type_id(name), CATEGORY_PHYSIC_MATERIAL));
    if (material == nullptr) return RESULT_FAIL;
    ++material->use_count;
    if (out != nullptr) *out = material;
    return RESULT_OK;
}

template <class Record>
std::uint32_t EngineInterface::load_cached(std::map<std::string, Record*>& cache,
                                           const std::string& name,
                                           std::uint32_t (ResourceFactory::*load)(Record*),
                                           Record** out) {
    // operator[] inserts a null entry for a new name; the record made below fills it, and
    // owned_records keeps ownership while the map holds a plain pointer.
    Record*& record = cache[name];
    if (record == nullptr) {
        auto made = std::make_unique<Record>();
        made->name = name;
        record = made.get();
        owned_records.push_back(std::move(made));
    }
    // A failed load keeps the record with no uses, so the next request tries again. Once the
    // program is closing nothing more is loaded: the rest of a long level load is done at once.
    if (record->use_count == 0) {
        // Only a record with no uses loads: a second request for the same name finds use_count 1
        // and just counts another use.
        if (render_factory == nullptr || (g_core != nullptr && g_core->quit_requested()) ||
            (render_factory->*load)(record) != RESULT_OK)
            return RESULT_FAIL;
    }
    ++record->use_count;
    *out = record;
    return RESULT_OK;
}

std::uint32_t EngineInterface::get_texture(const std::string& file, TextureHandle** out) {
    TextureRecord* record = nullptr;
    if (load_cached(textures, file, &ResourceFactory::load_texture, &record) != RESULT_OK)
        return RESULT_FAIL;
    if (out != nullptr) *out = record->handle;
    return RESULT_OK;
}

std::uint32_t EngineInterface::get_model(const std::string& file, ModelHandle** out) {
    ModelRecord* record = nullptr;
    if (load_cached(models, file, &ResourceFactory::load_model, &record) != RESULT_OK)
        return RESULT_FAIL;
    if (out != nullptr) *out = record->handle;
    return RESULT_OK;
}

std::uint32_t EngineInterface::get_sky_box(const std::string& folder, SkyBoxHandle** out) {
    SkyBoxRecord* record = nullptr;
    if (load_cached(sky_boxes, folder, &ResourceFactory::create_sky_box, &record) != RESULT_OK)
        return RESULT_FAIL;
    if (out != nullptr) *out = record->handle;
    // Every sky box request also makes it the renderer's sky box, even when it came from the
    // cache.
    if (g_render != nullptr) g_render->set_sky_box(record->handle);
    return RESULT_OK;
}

std::uint32_t EngineInterface::init_object_by_type(std::uint32_t type_id, ObjectParts* parts) {
    // The default set-up is found by name: for a type named X it is the set-up named
    // DEFAULT_SETUP_X.
    const std::uint32_t id = find_type_id("DEFAULT_SETUP_" + get_type_name(type_id));
    ObjectSetup* setup = nullptr;
    if (get_object_setup(id, &setup) != RESULT_OK) return RESULT_FAIL;
    init_object(setup, parts);
    return RESULT_OK;
}

void EngineInterface::release_object_parts(ObjectParts* parts) {
    if (parts == nullptr) return;
    // Physics parts are released before render parts.
    if (physic_factory != nullptr) physic_factory->release_parts(parts);
    if (render_factory != nullptr) render_factory->release_parts(parts);
}

std::uint32_t EngineInterface::init_object(ObjectSetup* setup, ObjectParts* parts) {
    if (setup == nullptr || parts == nullptr) return RESULT_FAIL;
    // type_id is read again from the name on every call, and part_index is reset because children
    // are numbered from 1 below.
    setup->type_id = find_type_id(setup->type_name);
    setup->part_index = 0;
    // An unknown type name stops here, before any part is made.
    if (setup->type_id == 0) return RESULT_FAIL;

    // Parts already laid out are kept; setup_parts runs only when there are none.
    if (parts->part_count == 0) parts->setup_parts(setup);
    // A builder that makes no part leaves the slot empty; attach only what was made.
    if (parts->mesh == nullptr && render_factory != nullptr) {
        render_factory->create_mesh_part(&parts->mesh);
        if (parts->mesh != nullptr) parts->mesh->attach(parts);
    }
    if (parts->particles == nullptr && render_factory != nullptr) {
        render_factory->create_particle_part(&parts->particles);
        if (parts->particles != nullptr) parts->particles->attach(parts);
    }
    if (parts->physic == nullptr && physic_factory != nullptr) {
        physic_factory->create_physic_object(&parts->physic);
        if (parts->physic != nullptr) parts->physic->init(parts);
    }

    // Without a Repository the level path stays empty and the render path 0 turns normal maps off.
    std::string level_path;
    std::uint32_t render_path = 0;
    if (repository != nullptr) {
        repository->get_string("Setup - Level Path", &level_path);
        repository->get_number("Render - Renderpath", &render_path);
    }

    const bool mesh_has_slot0 =
        parts->mesh != nullptr && parts->mesh->entries != nullptr && parts->mesh->count > 0;
    // A model already on slot 0 is kept, so initialising again does not load it again.
    if (mesh_has_slot0 && parts->mesh->entries[0].model == nullptr)
        setup_model(setup, parts, 0, level_path, render_path);
    setup_body(setup, parts, 0, false);

    // A rope puts part 0's model on every part, takes its bodies from the rope's segments, and
    // returns before the child loop, so its children build nothing.
    if (setup->physic != nullptr && setup->physic->physic_actor_type == PHYSIC_ACTOR_ROPE) {
        ModelHandle* model = mesh_has_slot0 ? parts->mesh->entries[0].model : nullptr;
        PhysicBody* rope = parts->physic != nullptr ? parts->physic->get_body(0) : nullptr;
        // Part 0 keeps the rope body itself; parts 1 to part_count - 1 get segments 1 onward.
        for (std::uint32_t i = 1; i < parts->part_count; ++i) {
            if (model != nullptr) parts->mesh->set_model(model, i);
            PhysicBody* segment = rope != nullptr ? rope->segment(i) : nullptr;
            if (segment != nullptr) parts->physic->set_body(segment, i);
        }
        return RESULT_OK;
    }

    // Child k (counting from 0) becomes part k + 1: the third child fills part 3.
    for (std::uint32_t i = 1; i <= setup->children.size(); ++i) {
        ObjectSetup* child = setup->children[i - 1];
        if (child == nullptr) continue;
        child->part_index = static_cast<std::uint16_t>(i);
        // The model is set only where the mesh has that slot, but the body below is built whatever
        // the mesh holds.
        if (parts->mesh != nullptr && parts->mesh->entries != nullptr && i < parts->mesh->count &&
            parts->mesh->entries[i].model == nullptr)
            setup_model(child, parts, i, level_path, render_path);
        setup_body(child, parts, i, true);
    }
    return RESULT_OK;
}

void EngineInterface::setup_model(ObjectSetup* setup, ObjectParts* parts, std::uint32_t index,
                                  const std::string& level_path, std::uint32_t render_path) {
    ModelHandle* model = nullptr;
    // A model that cannot be had leaves the part without one.
    if (get_model(setup->mesh_file, &model) != RESULT_OK || model == nullptr) return;
    parts->mesh->set_model(model, index);
    // Textures are set only when the set-up names exactly one material per model slot; otherwise
    // the model is attached and its slots are left as they are.
    if (setup->materials.size() != model->material_count) return;
    // The model's slots are shared by every object of the model: the last
    // object set up decides them.
    for (std::uint32_t m = 0; m < model->material_count; ++m) {
        const RenderMaterialDesc* desc = setup->materials[m];
        if (desc == nullptr) continue;
        TextureHandle* diffuse = nullptr;
        // Texture paths are appended to the level path with no separator added.
        if (get_texture(level_path + desc->diffuse_map, &diffuse) == RESULT_OK &&
            model->diffuse != nullptr)
            model->diffuse[m] = diffuse;
        if (render_path > 0) {
            // The normal map sits beside the texture with "n_" before its file name.
            const std::string& file = desc->diffuse_map;
            // Only backslashes separate folders: tex\wall.dds gives tex\n_wall.dds, and a bare
            // wall.dds gives \n_wall.dds under the level path.
            const std::size_t slash = file.rfind('\\');
            const std::string folder =
                slash == std::string::npos ? std::string() : file.substr(0, slash);
            const std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
            TextureHandle* normal = nullptr;
            if (get_texture(level_path + folder + "\\n_" + name, &normal) == RESULT_OK &&
                model->normal_maps != nullptr)
                model->normal_maps[m] = normal;
        }
        if (model->material_type_ids != nullptr)
            model->material_type_ids[m] = find_type_id(desc->material_type);
    }
}

void EngineInterface::setup_body(ObjectSetup* setup, ObjectParts* parts, std::uint32_t index,
                                 bool child) {
    PhysicActorDesc* desc = setup->physic;
    // Record nodes and objects without a physic element have no body to build.
    if (desc == nullptr || parts->physic == nullptr || physic_factory == nullptr) return;

    // Templates are keyed by desc->model: the first description of a key is cloned, its build
    // results are cleared, and later descriptions with that key read from it.
    PhysicActorDesc*& copy = physic_descs[desc->model];
    if (copy == nullptr) {
        std::unique_ptr<PhysicActorDesc> made(desc->clone());
        // Clearing the results makes build_count 0 the sign that the template's shapes are still
        // to be built.
        made->build_count = 0;
        made->radius = 0.0f;
        made->centre = Vector3();
        made->actor_desc.reset();
        copy = made.get();
        owned_descs.push_back(std::move(made));
    }

    // Shapes are built only while the template is unbuilt and this description has no shapes yet;
    // a failed build also skips making the body.
    if (copy->build_count == 0 && !desc->actor_desc) {
        if (physic_factory->build_collision_shapes(copy, parts->mesh, index) != RESULT_OK) return;
        // The bounds are copied into the set-up's own description so that its user sees them.
        desc->radius = copy->radius;
        desc->centre = copy->centre;
        auto* owner = dynamic_cast<Actor*>(parts->owner);
        if (child) {
            // Children share the template's shapes.
            desc->actor_desc = copy->actor_desc;
        } else if (desc->collision_object == COLLISION_CUSTOM) {
            // The actor adds its own shapes to its set-up's description; later
            // objects of the description share them.
            if (owner != nullptr) owner->init(2);
            // The actor's shapes are copied back to the template only when init(2) produced some.
            if (desc->actor_desc) copy->actor_desc = desc->actor_desc;
        } else if (desc->collision_object == COLLISION_PMAP_CUSTOM) {
            desc->actor_desc = copy->actor_desc;
            // Here the template's shapes are taken first and init(2) runs after that.
            if (owner != nullptr) owner->init(2);
        } else {
            desc->actor_desc = copy->actor_desc;
        }
    } else if (copy->build_count > 0) {
        // Once the template has built a body, later descriptions just copy its results.
        desc->radius = copy->radius;
        desc->centre = copy->centre;
        desc->actor_desc = copy->actor_desc;
    }

    // When the template is unbuilt but the description already has shapes, neither branch above
    // ran and the body is made from the description as it stands.
    PhysicBody* body = nullptr;
    if (physic_factory->create_physic_body(setup, &body) == RESULT_OK && body != nullptr) {
        parts->physic->set_body(body, index);
        // Only bodies actually made are counted, so a failed first creation leaves the template to
        // be built again.
        ++copy->build_count;
    }
}
