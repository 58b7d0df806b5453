#include "scene/object_list.h"

#include "kernel/core_interface.h"
#include "kernel/interfaces.h"
#include "kernel/log.h"
#include "kernel/results.h"
#include "scene/actor.h"
#include "scene/engine_interface.h"
#include "scene/object_setup.h"

namespace {
// Room for objects added after the level was built.
constexpr std::uint32_t SPARE_SLOTS = 512;
}  // namespace

std::uint32_t ObjectList::build(ObjectSetup* root_setup) {
    root = root_setup;
    built.clear();
    count = 0;
    build_objects(root);
    capacity = count + SPARE_SLOTS;
    // One slot more than the capacity keeps the closing null in bounds when the
    // list is full.
    objects.assign(capacity + 1, nullptr);
    for (std::uint32_t i = 0; i < count; ++i) objects[i] = built[i];
    return RESULT_OK;
}

void ObjectList::build_objects(ObjectSetup* top) {
    // Order: all children of a set-up first, in file order; then the subtree of
    // its last child, then the one before it, back to the first. A stack keeps
    // that order without recursing once per sibling.
    std::vector<ObjectSetup*> pending;
    if (top != nullptr) pending.push_back(top);
    while (!pending.empty()) {
        ObjectSetup* parent = pending.back();
        pending.pop_back();
        for (ObjectSetup* child : parent->children) {
            if (child == nullptr) continue;
            // Building a large level takes long; a close asked for meanwhile keeps what was
            // built, which the program then tears down as it ends.
            if (g_core != nullptr && g_core->quit_requested()) {
                log_message("level load stopped after %u objects: the program is closing", count);
                return;
            }
            // Childless set-ups below the top level are parts of their parent's object.
            if (parent != root && child->children.empty()) continue;
            EngineObject* object = nullptr;
            if (g_engine == nullptr ||
                g_engine->create_actor(child->type_name, &object) != RESULT_OK || object == nullptr)
                continue;
            if (auto* actor = dynamic_cast<Actor*>(object)) {
                actor->attach_setup(child);
                actor->init(1);
            }
            ++count;
            built.push_back(object);
        }
        for (ObjectSetup* child : parent->children)
            if (child != nullptr) pending.push_back(child);
    }
}

std::uint32_t ObjectList::add(EngineObject* object) {
    if (count < capacity && count + 1 < objects.size()) {
        objects[count] = object;
        ++count;
        objects[count] = nullptr;
    }
    return count;
}
