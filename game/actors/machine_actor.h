#pragma once
// The common ground of the game's machines (magnet, fans, engines, switch,
// pump, generators, stations, cannon, hover, boards, ropes, sails).
//
// A machine is an Actor built from one set-up and its children: part 0 is the
// object's own set-up, parts 1, 2, ... its children in order. MachineActor
// gives each machine, without adding any state of its own:
//   - part geometry: `find_part` (the first part of a type, or none instead of
//     a failure code used as an index), `part_position` and `part_axis` (the
//     translation and rows 0..2 of the part's world transform; the zero vector
//     for a part the object lacks);
//   - its physic object and its particle part, either of which may be missing;
//   - properties: `read_bool`, `read_string`, `read_integer` from the set-up's
//     property map at MSG_LEVEL_START; a key the map lacks, or holds with
//     another type, leaves the field at its constructor value;
//   - `for_each_hit`: the walk over the hits of this actor's last nearby-object
//     query, always from the first hit, leaving the cursor rewound;
//   - the shared loop of a machine kind: `fetch_loop` in init (phase 1) and
//     `offer_loop` in update (see game/looping_machine_sound.h);
//   - one-shot sounds through the game module's sound manager;
//   - the player ball, as an Actor and, when it is the real ball, as Player.
// EffectHandle is one particle effect of a machine: created on part 0 in init,
// its parameter block re-applied every update, so a command written between
// two updates takes effect at the next one (and the apply clears it).
//
// A subclass overrides only what it needs of update, on_message, init and
// reset, and keeps its own state in fields with fixed start values.

#include <cstdint>
#include <optional>
#include <string>

#include "scene/actor.h"
#include "scene/effect_params.h"
#include "scene/vector3.h"

class MeshPart;
class ParticlePart;
class PhysicBody;
class PhysicObject;
class Player;
class PropertyMap;
class SoundBufferInterface;
struct LoopingMachineSound;
struct QueryHit;

// Half-way height above a machine at which its kind's loop is placed.
constexpr float LOOP_SOUND_RAISE = 1.5f;

class EffectHandle {
public:
    // Creates the effect on the object's particle part, aimed at part 0;
    // `emit_radius` below 0 leaves the block's own. False without a particle
    // part or a block.
    bool setup(ObjectParts* parts, const char* template_name, float emit_radius = -1.0f,
               std::uint32_t command = EFFECT_COMMAND_NONE);
    void apply(ObjectParts* parts);
    void command(std::uint32_t value) {
        if (params != nullptr) params->command = value;
    }
    std::uint32_t pending_command() const {
        return params != nullptr ? params->command : EFFECT_COMMAND_NONE;
    }

    int id = -1;
    EffectParams* params = nullptr;  // the particle part's
};

class MachineActor : public Actor {
public:
    std::optional<std::uint32_t> find_part(std::uint32_t type_id);
    Vector3 part_position(std::uint32_t part) const;
    // axis 0, 1, 2: the part's x, y and z (forward) rows.
    Vector3 part_axis(std::uint32_t part, std::uint32_t axis) const;

    PhysicObject* physic() const;
    ParticlePart* particles() const;
    MeshPart* mesh() const;
    PropertyMap* properties() const;

    void read_bool(const char* name, bool* out) const;
    void read_string(const char* name, std::string* out) const;
    void read_integer(const char* name, std::int32_t* out) const;
    bool has_property(const char* name) const;

    // The nearby-object queries of a machine, through the level's budget of
    // machines that look around them: 0, with no query made, for a machine
    // past it.
    std::uint16_t look_near_part(float radius, std::uint32_t part);
    std::uint16_t look_near_point(const Vector3& point, float radius);

    // Calls visit(hit) for each hit of the last query, first to last; visit
    // returns false to end the walk early. The cursor is rewound either way.
    template <class Visit>
    void for_each_hit(Visit visit) {
        for (QueryHit* hit = first_query_result(); hit != nullptr; hit = next_query_result()) {
            if (!visit(*hit)) break;
        }
        rewind_query_results();
    }

    // The kind's loop, fetched held by the first machine of the kind; a
    // `raise` places the fresh buffer that far above part 0.
    void fetch_loop(LoopingMachineSound* loop, const char* alias, float raise = -1.0f);
    void offer_loop(LoopingMachineSound* loop);
    SoundBufferInterface* play_sound(const char* alias, bool hold);

    // The ball object, and the real ball when it is one; null when missing.
    static Actor* player_actor();
    static Player* player_ball();

    // Logs what the level's values made this object refuse or cut: its level
    // file, `noun`, its id and its kind, then `what`. An error for the first
    // of each noun in a level, a log line for the rest.
    void report_limit(const char* noun, const std::string& what) const;

private:
    bool may_look();
    // Whether this machine has its place among the level's lookers: unknown
    // until its first query.
    std::optional<bool> looking;
};

// Machines of a level that look for the objects around them: every look
// walks the level's objects, each frame, so thousands of machines on one spot
// would take seconds a frame. Level 5 has 11.
constexpr std::uint32_t LEVEL_LOOKING_MACHINE_MAX = 256;

struct LevelBudget;
// The tally of the level being played; null without one.
LevelBudget* level_budget();

// Body of part `part` of another object, or null.
PhysicBody* body_of(ObjectParts* parts, std::uint32_t part);
Vector3 position_of(const ObjectParts* parts, std::uint32_t part);
