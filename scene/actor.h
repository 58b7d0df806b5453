#pragma once
// A level object: an EngineObject with a set-up, flags the engine and the
// renderers read, and the results of its distance queries.

#include <cstdint>
#include <vector>

#include "scene/engine_object.h"
#include "scene/query_hit.h"

class ObjectSetup;

class Actor : public EngineObject {
public:
    Actor();
    ~Actor() override;

    // Keeps the set-up and builds the object's parts from it; answers 0.
    virtual std::uint32_t attach_setup(ObjectSetup* setup);
    // Phase 1 after creation; phase 2 while custom collision shapes are prepared.
    virtual void init(std::uint32_t phase);
    // After a fall below the kill height (0) and on a level restart.
    virtual void reset(std::uint32_t arg);

    bool get_respawn() const;
    bool is_visible() const { return visible != 0; }
    void set_visible(bool value) { visible = value ? 1 : 0; }
    bool is_player() const { return player != 0; }
    void set_player(bool value) { player = value ? 1 : 0; }
    std::uint16_t get_object_id() const;
    QueryHit* get_query_hit() { return query_hit; }
    // Stores a copy of the hit (each result is its own record); clear_first
    // empties the results first.
    void add_query_result(const QueryHit* hit, bool clear_first);
    // The read cursor over the query results: the first entry, then each next
    // one; null after the last, which also rewinds to the first.
    QueryHit* first_query_result();
    QueryHit* next_query_result();
    void rewind_query_results() { query_cursor = 0; }
    // Whether "Debug - Pause Physic" is on (off when it cannot be read).
    bool physic_paused() const { return pause_physic != nullptr && *pause_physic != 0; }

    std::uint8_t update_while_paused = 0;
    std::uint8_t in_lower_scene = 0;
    std::uint8_t visible = 1;
    std::uint8_t player = 0;
    const std::uint8_t* pause_physic = nullptr;  // the Repository's live bool
    ObjectSetup* setup = nullptr;
    QueryHit* query_hit = nullptr;  // owned; overwritten by queries that find this actor
    std::uint32_t query_count = 0;
    std::vector<QueryHit> query_results;
    std::uint32_t query_cursor = 0;
};

// The player ball: the live object tagged 1.
EngineObject* find_player();
