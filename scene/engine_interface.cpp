/*
 * Binds the kernel's module interfaces and builds the engine's type registry. init takes the
 * render and physics resource factories, the repository, an inactive HUD task and a GUI panel
 * whose text panel goes to rendering. register_types feeds table rows one at a time to
 * register_type, which makes a record for each row's category and files it under its id and name.
 * It also offers the row's factory to the Kernel. find_type_id and get_type_name read those maps
 * back, and the repository forwarders pass calls through only when init found a repository.
 */
#include "scene/engine_interface.h"

#include <cstring>

#include "kernel/debug_gui.h"
#include "kernel/factory.h"
#include "kernel/interfaces.h"
#include "kernel/kernel.h"
#include "kernel/repository.h"
#include "physic/physic_desc.h"
#include "physic/physic_interface.h"
#include "render/render_interface.h"
#include "scene/engine_type_table.h"
#include "scene/hud_task.h"
#include "scene/object_setup.h"
#include "scene/physic_material.h"

EngineInterface::EngineInterface() = default;

EngineInterface::~EngineInterface() = default;

std::uint32_t EngineInterface::init(Kernel* kernel) {
    bind_interfaces(kernel);
    // Each factory is overwritten only when its module is bound, so one handed in earlier through
    // set_resource_factories survives when that module is absent.
    if (g_render != nullptr) render_factory = g_render->get_resource_factory();
    if (g_physic != nullptr) physic_factory = g_physic->get_resource_factory();
    repository = g_repository;
    hud = std::make_unique<HudTask>();
    // The HUD is created inactive; update runs it only once something activates it.
    hud->set_active(false);
    gui_panel = std::make_unique<GuiPanel>();
    if (g_render != nullptr) g_render->add_text_panel(gui_panel->get_panel());
    return RESULT_OK;
}

void EngineInterface::set_resource_factories(ResourceFactory* render, ResourceFactory* physic) {
    render_factory = render;
    physic_factory = physic;
}

// A null table is ignored; count is taken on trust as the number of rows it holds.
void EngineInterface::register_types(const TypeEntry* table, std::uint32_t count) {
    if (table == nullptr) return;
    for (std::uint32_t i = 0; i < count; ++i) register_type(&table[i]);
}

void EngineInterface::register_type(const TypeEntry* entry) {
    if (entry == nullptr) return;
    // The row's name is a fixed field; never read past it.
    const std::string name(entry->name, strnlen(entry->name, sizeof(entry->name)));
    std::unique_ptr<EngineRecord> record;
    switch (entry->category) {
        case CATEGORY_BLOCK:
        case CATEGORY_ACTOR: {
            // Block and actor rows also get a default ObjectSetup under an id from a separate
            // counter starting at 65535. For example, the first such row named X yields setup id
            // 65535 named DEFAULT_SETUP_X, and the next yields 65536.
            auto setup = std::make_unique<ObjectSetup>();
            setup->kind = CATEGORY_OBJECT_SETUP;
            const std::string setup_name = "DEFAULT_SETUP_" + name;
            id_to_name[next_setup_id] = setup_name;
            name_to_id[setup_name] = next_setup_id;
            id_to_record[next_setup_id] = setup.get();
            owned_records.push_back(std::move(setup));
            ++next_setup_id;
            record = std::make_unique<TypeRecord>();
            break;
        }
        case CATEGORY_TEXTURE:
            record = std::make_unique<TextureRecord>();
            break;
        case CATEGORY_STRING_PAIR:
            record = std::make_unique<StringPairRecord>();
            break;
        case CATEGORY_SKY_BOX:
            record = std::make_unique<SkyBoxRecord>();
            break;
        case CATEGORY_CAMERA:
        case CATEGORY_TASK:
        case CATEGORY_CONTROLLER:
            record = std::make_unique<TypeRecord>();
            break;
        case CATEGORY_PHYSIC_MATERIAL:
            record = std::make_unique<PhysicMaterial>();
            break;
        // Render materials get only the id and name mapping, with no record and no factory
        // registration.
        case CATEGORY_RENDER_MATERIAL:
            id_to_name[entry->id] = name;
            name_to_id[name] = entry->id;
            return;
        // Unknown categories leave no trace, not even a name.
        default:
            return;
    }
    // The row's category replaces whatever kind the record's constructor set.
    record->kind = entry->category;
    id_to_name[entry->id] = name;
    name_to_id[name] = entry->id;
    // A repeated id replaces the map entries, but the earlier record stays in owned_records until
    // the engine is destroyed.
    id_to_record[entry->id] = record.get();
    owned_records.push_back(std::move(record));
    if (entry->factory != nullptr && g_kernel != nullptr) {
        // The Kernel deletes a factory offered for an id it already holds; a row
        // registered twice must not have it delete the very factory it keeps.
        const auto& held = g_kernel->type_factories();
        auto it = held.find(entry->id);
        if (it == held.end() || it->second->factory != entry->factory)
            g_kernel->register_type_factory(entry->id, entry->factory, entry->shared != 0);
    }
}

// Reads two function pointers from the bytes at pair and calls each non-null one, first then
// second. pair must point to at least that many bytes.
void EngineInterface::run_callbacks(const void* pair) {
    if (pair == nullptr) return;
    using Callback = void (*)();
    Callback callbacks[2] = {nullptr, nullptr};
    std::memcpy(callbacks, pair, sizeof(callbacks));
    if (callbacks[0] != nullptr) callbacks[0]();
    if (callbacks[1] != nullptr) callbacks[1]();
}

// The table is a local copy that dies on return; only the maps, the records and the factories
// handed to the Kernel outlive it.
void EngineInterface::register_engine_types() {
    const std::vector<TypeEntry> table = make_engine_type_table();
    register_types(table.data(), static_cast<std::uint32_t>(table.size()));
}

// An unknown name gives 0, the same answer as a row registered with id 0.
std::uint32_t EngineInterface::find_type_id(const std::string& name) {
    auto it = name_to_id.find(name);
    return it != name_to_id.end() ? it->second : 0;
}

// An unknown id returns a reference to the member empty_name rather than a temporary.
const std::string& EngineInterface::get_type_name(std::uint32_t id) {
    auto it = id_to_name.find(id);
    return it != id_to_name.end() ? it->second : empty_name;
}

// Always RESULT_OK; without a repository, *out is left untouched.
std::uint32_t EngineInterface::get_repository_bool(const std::string& name, bool* out) {
    if (repository != nullptr) repository->get_bool(name, out);
    return RESULT_OK;
}

std::uint32_t EngineInterface::set_repository_bool(const std::string& name, bool value) {
    if (repository != nullptr) repository->set_bool(name, value);
    return RESULT_OK;
}

std::uint32_t EngineInterface::set_repository_pointer(const std::string& name, void* address) {
    if (repository != nullptr) repository->set_pointer(name, address);
    return RESULT_OK;
}
