#pragma once
// Ropes and cloth sails take their shape from chains of fit points in the
// level file, which exist only once the whole level is loaded. So these actors
// keep their set-up when they are created but build nothing
// (`attach_setup_deferred`); at MSG_LEVEL_START they collect their fit points
// (their own position first, then the chain that "next_fitpoint_id" starts),
// fill the rope or cloth description of their set-up, and only then have the
// engine build their parts.

#include <cstdint>
#include <string>
#include <vector>

#include "game/actors/machine_actor.h"
#include "game/level/level_budget.h"
#include "game/level/level_records.h"

class ObjectSetup;

// A chain longer than this is taken for a loop the level should not hold.
constexpr std::size_t MAX_FITPOINTS = 256;

// Keeps the set-up and gives the actor its query record, but neither makes
// the actor the owner of its parts nor builds them; answers 0.
std::uint32_t attach_setup_deferred(Actor* actor, ObjectSetup* setup);

enum class FitPointChain { ROPE, CLOTH };

// Appends the records of the chain from `id` on, as the level holds them. An
// id the level lacks appends a zero record and ends the chain; so does an id
// seen before, or a chain that reaches MAX_FITPOINTS records in `out`.
void follow_fitpoints(FitPointChain chain, std::uint32_t id, std::vector<FitPoint>* out);

class FitPointActor : public MachineActor {
public:
    std::uint32_t attach_setup(ObjectSetup* setup) override;

    // The object's own position and its chain, in order.
    std::vector<FitPoint> fitpoints;
    bool built = false;

protected:
    // Collects the fit points from the set-up's position and properties.
    void collect_fitpoints(FitPointChain chain);
    // Makes the actor the owner of its parts and has the engine build them.
    void build_parts();
    // Logs that this object is not built, and why.
    void refuse(const char* noun, const std::string& why) const;
    // Takes `count` more of the level's tally `used`, which may not pass `max`. When it would,
    // takes nothing and refuses the object, `unit` naming what it asked for. Without a level
    // there is no tally and anything fits.
    bool take_from_level(std::uint32_t LevelBudget::*used, std::uint64_t count, std::uint32_t max,
                         const char* noun, const char* unit);
};
