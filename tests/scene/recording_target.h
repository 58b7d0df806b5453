#pragma once
// The game module as far as the engine reaches it: the levels it was asked
// to load, in order.

#include <cstdint>
#include <vector>

#include "game/target_interface.h"
#include "kernel/results.h"

namespace fakes {

class RecordingTarget : public TargetInterface {
public:
    std::uint32_t load_level(std::int32_t n) override {
        levels.push_back(n);
        return RESULT_OK;
    }
    std::vector<std::int32_t> levels;
};

}  // namespace fakes
