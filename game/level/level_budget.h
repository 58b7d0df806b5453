#pragma once
// What a level's objects have taken so far of the budgets on things whose
// number the level's values decide (the actors hold the budgets themselves).
// One per level, so the next level starts from nothing.

#include <cstdint>
#include <set>
#include <string>

struct LevelBudget {
    std::string file;  // the level file, for the messages that name what was refused in it
    std::uint32_t sail_elements = 0;
    std::uint32_t rope_segments = 0;
    std::uint32_t looking_machines = 0;
    // The kinds of refusal already reported: a level of thousands of refused
    // objects reports each kind once, not one error box per object.
    std::set<std::string> reported;
};
