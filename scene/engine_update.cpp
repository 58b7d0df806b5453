// The per-frame object update with its fall checks, level start, and the
// engine's forwarders to the live-object list.

#include "kernel/core_interface.h"
#include "kernel/interfaces.h"
#include "kernel/repository.h"
#include "physic/physic_desc.h"
#include "physic/physic_object.h"
#include "scene/actor.h"
#include "scene/engine_interface.h"
#include "scene/hud_task.h"
#include "scene/level_base.h"
#include "scene/messages.h"
#include "scene/object_parts.h"
#include "scene/object_setup.h"

namespace {

bool has_simple_body(const ObjectParts* parts) {
    const ObjectSetup* setup = parts != nullptr ? parts->get_setup(0) : nullptr;
    return setup != nullptr && setup->physic != nullptr &&
           setup->physic->physic_actor_type == PHYSIC_ACTOR_SIMPLE;
}

bool has_transforms(const ObjectParts* parts) {
    return parts != nullptr && parts->part_count > 0 && !parts->world_transforms.empty() &&
           !parts->initial_transforms.empty();
}

}  // namespace

void EngineInterface::update(float dt) {
    if (!first_update_done) {
        first_update_done = true;
        execute_command("ll 5");
    }
    if (hud != nullptr && hud->is_active()) hud->update(dt);
    if (g_core == nullptr) return;

    // Forces that actors add during their updates are applied by the following
    // physics steps and cleared here, at the start of the next frame.
    g_core->begin_iteration();
    while (EngineObject* object = g_core->next_object()) {
        if (object->parts != nullptr && object->parts->physic != nullptr &&
            has_simple_body(object->parts))
            object->parts->physic->clear_forces();
    }

    bool paused = true;
    if (repository != nullptr) repository->get_bool("Debug - Pause Physic", &paused);

    g_core->begin_iteration();
    while (EngineObject* object = g_core->next_object()) {
        bool end_pass = false;
        const bool may_update = check_fall(object, &end_pass);
        if (end_pass) {
            // The player's reset ends the pass; close the iteration so an enclosing
            // one carries on where it was.
            g_core->end_iteration();
            break;
        }
        if (!may_update) continue;
        auto* actor = dynamic_cast<Actor*>(object);
        if (paused &&
            (actor == nullptr || (!actor->is_player() && actor->update_while_paused == 0)))
            continue;
        object->update(dt);
    }
}

bool EngineInterface::check_fall(EngineObject* object, bool* end_pass) {
    auto* actor = dynamic_cast<Actor*>(object);
    // Only actors can be reset; anything else just runs.
    if (actor == nullptr) return true;
    ObjectParts* parts = object->parts;

    if (actor->is_player()) {
        if (!has_transforms(parts) || parts->physic == nullptr ||
            parts->physic->get_body(0) == nullptr)
            return true;
        const float height = parts->world_transforms[0].m[13];
        if (parts->physic->get_last_contact_height(0) - height >= KILL_MARGIN) {
            actor->reset(0);
            *end_pass = true;
            return false;
        }
        return true;
    }

    if (!has_transforms(parts)) return true;
    if (parts->world_transforms[0].m[13] >= kill_height - KILL_MARGIN) return true;

    actor->reset(0);
    if (actor->get_respawn()) {
        for (std::uint32_t i = 0; i < parts->part_count && i < parts->world_transforms.size();
             ++i) {
            parts->world_transforms[i].assign(parts->initial_transforms[i]);
            if (parts->physic != nullptr)
                parts->physic->reset_body(&parts->initial_transforms[i], i);
        }
        return true;
    }
    // Out of the level for good: hidden and frozen where it is until a restart.
    actor->set_visible(false);
    if (parts->physic != nullptr) {
        const Vector3 zero;
        parts->physic->set_angular_velocity(&zero, 0);
        parts->physic->set_linear_velocity(&zero, 0);
        parts->physic->set_gravity_enabled(false, 0);
    }
    return false;
}

std::uint32_t EngineInterface::start_level(LevelBase* level) {
    if (level == nullptr || g_core == nullptr) return RESULT_FAIL;
    g_core->set_object_list(level->get_object_list());

    // Lowering and messaging in one pass: an object has its message before
    // later objects have been looked at.
    g_core->begin_iteration();
    while (EngineObject* object = g_core->next_object()) {
        if (has_transforms(object->parts)) {
            const float start_height = object->parts->initial_transforms[0].m[13];
            if (start_height < kill_height) kill_height = start_height;
        }
        object->on_message(MSG_LEVEL_START, 0);
    }

    g_core->begin_iteration();
    while (EngineObject* object = g_core->next_object()) {
        auto* actor = dynamic_cast<Actor*>(object);
        if (actor != nullptr && actor->is_player()) continue;
        object->update(LEVEL_START_DT);
    }
    return RESULT_OK;
}

void EngineInterface::add_object(EngineObject* object) {
    if (g_core != nullptr) g_core->add_object(object);
}

EngineObject* EngineInterface::find_object(std::uint16_t object_id) {
    return g_core != nullptr ? g_core->find_object_by_id(object_id) : nullptr;
}

void EngineInterface::reset_objects(std::uint32_t arg) {
    if (g_core != nullptr) g_core->reset_objects(arg);
}
