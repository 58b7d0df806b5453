/*
 * Builds the engine's own registration rows. Six object-making rows come first, each with a newly
 * allocated factory; the rest are render-material rows without factories. Ids run from 1, with
 * materials numbered on from 7 in array order.
 */
#include "scene/engine_type_table.h"

#include <cstring>

#include "kernel/factory.h"
#include "kernel/module_interface.h"
#include "scene/camera.h"
#include "scene/camera_controllers.h"
#include "scene/hud_task.h"

namespace {

TypeEntry row(std::uint32_t id, const char* name, std::uint32_t category, Factory* factory) {
    // Zero-initialising the entry and copying at most size-1 chars keeps the name terminated;
    // longer names are cut short.
    TypeEntry entry{};
    entry.id = id;
    std::strncpy(entry.name, name, sizeof(entry.name) - 1);
    entry.category = category;
    // Every engine row is marked shared.
    entry.shared = 1;
    entry.factory = factory;
    return entry;
}

}  // namespace

std::vector<TypeEntry> make_engine_type_table() {
    static const char* const MATERIALS[] = {
        "FLOOR",      "SIDE",      "PLANKWOOD",     "CRATEWOOD",  "PAINTEDMETAL",
        "RUSTYMETAL", "DULLMETAL", "SHINYMETAL",    "RAILMETAL",  "PLASTIC",
        "STONE",      "CLOTH",     "ROPE",          "MARBLEBALL", "METALBALL",
        "AIRBALL",    "POWERBALL", "POWERBALLCORE", "LAMP",       "GLASS"};
    std::vector<TypeEntry> table;
    // 26 matches the six object rows plus twenty materials.
    table.reserve(ENGINE_TYPE_COUNT);
    // Object types are handed out as ModuleInterface, the Kernel's convention.
    table.push_back(
        row(1, "ZOREL_TASK_HUD", CATEGORY_TASK, new ObjectFactory<HudTask, ModuleInterface>()));
    table.push_back(
        row(2, "ZOREL_CAMERA", CATEGORY_CAMERA, new ObjectFactory<Camera, ModuleInterface>()));
    table.push_back(row(3, "ZOREL_CONTROLLER_CHASE_CAMERA", CATEGORY_CONTROLLER,
                        new ObjectFactory<ChaseCameraController, ModuleInterface>()));
    table.push_back(row(4, "ZOREL_CONTROLLER_MOUSELOOK_CAMERA", CATEGORY_CONTROLLER,
                        new ObjectFactory<MouselookCameraController, ModuleInterface>()));
    table.push_back(row(5, "ZOREL_CONTROLLER_FIXED_FOLLOW_CAMERA", CATEGORY_CONTROLLER,
                        new ObjectFactory<FixedFollowCameraController, ModuleInterface>()));
    table.push_back(row(6, "ZOREL_CONTROLLER_ISOMETRIC_CAMERA", CATEGORY_CONTROLLER,
                        new ObjectFactory<IsometricCameraController, ModuleInterface>()));
    // Materials take ids 7 to 26 in array order: FLOOR is 7 and GLASS is 26.
    std::uint32_t id = 7;
    for (const char* material : MATERIALS) {
        const std::string name = std::string("ZOREL_RENDER_MATERIAL_") + material;
        // With a null factory and its category, register_type keeps only the name for this row.
        table.push_back(row(id++, name.c_str(), CATEGORY_RENDER_MATERIAL, nullptr));
    }
    return table;
}
