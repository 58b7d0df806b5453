/*
 * Binds an Actor to the engine and keeps its query results. The constructor binds the Repository's
 * "Debug - Pause Physic" value. attach_setup keeps the set-up, makes the query-hit record and asks
 * the engine to build the object's parts. Query results are copied hits in a vector, read through
 * a cursor: first_query_result rewinds it, next_query_result advances it, and reading past the end
 * rewinds it again. find_player asks the core for the object tagged 1.
 */
#include "scene/actor.h"

#include "kernel/core_interface.h"
#include "kernel/interfaces.h"
#include "kernel/repository.h"
#include "scene/engine_interface.h"
#include "scene/object_parts.h"
#include "scene/object_setup.h"

Actor::Actor() {
    // Without a Repository the pointer stays null, which reads as "not paused".
    if (g_repository != nullptr) {
        void* address = nullptr;
        // The pointer points at the Repository's own storage, so physic_paused sees later changes
        // without another lookup.
        g_repository->get_ref("Debug - Pause Physic", &address);
        pause_physic = static_cast<const std::uint8_t*>(address);
    }
}

Actor::~Actor() { delete query_hit; }

std::uint32_t Actor::attach_setup(ObjectSetup* setup_) {
    setup = setup_;
    // Made only on the first attach and deleted in the destructor; attaching again keeps the same
    // record.
    if (query_hit == nullptr) query_hit = new QueryHit();
    // Parts must know their owner before init_object runs, because building custom collision
    // shapes calls back into the owner's init(2).
    if (parts != nullptr) parts->set_owner(this);
    if (g_engine != nullptr) g_engine->init_object(setup_, parts);
    return 0;
}

void Actor::init(std::uint32_t) {}

void Actor::reset(std::uint32_t) {}

bool Actor::get_respawn() const { return setup != nullptr && setup->respawn != 0; }

std::uint16_t Actor::get_object_id() const { return setup != nullptr ? setup->object_id : 0; }

void Actor::add_query_result(const QueryHit* hit, bool clear_first) {
    if (clear_first) {
        query_results.clear();
        query_cursor = 0;
    }
    if (hit != nullptr) query_results.push_back(*hit);
    // query_count always equals the vector size, so clearing with a null hit leaves it 0.
    query_count = static_cast<std::uint32_t>(query_results.size());
}

QueryHit* Actor::first_query_result() {
    query_cursor = 0;
    return next_query_result();
}

QueryHit* Actor::next_query_result() {
    // Post-increment hands back the current entry and moves on: with two results the calls give
    // entry 0, entry 1, then null with the cursor back at 0.
    if (query_cursor < query_results.size()) return &query_results[query_cursor++];
    query_cursor = 0;
    return nullptr;
}

EngineObject* find_player() { return g_core != nullptr ? g_core->find_tagged_object(1) : nullptr; }
