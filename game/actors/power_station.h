#pragma once
// The power station: the catch cycle alone. It holds the power ball through
// its cycle and lets it go without a charge; the holder type is the same
// machine.

#include <cstdint>

#include "game/actors/catch_cycle.h"

constexpr std::uint32_t POWERSTATION_IDLE = CATCH_IDLE;
constexpr std::uint32_t POWERSTATION_PULL = CATCH_PULL;
constexpr std::uint32_t POWERSTATION_RAISE = CATCH_RAISE;
constexpr std::uint32_t POWERSTATION_EASE = CATCH_EASE;
constexpr std::uint32_t POWERSTATION_HOLD = CATCH_HOLD;
constexpr std::uint32_t POWERSTATION_LOWER = CATCH_LOWER;
constexpr std::uint32_t POWERSTATION_RELEASED = CATCH_RELEASED;

class PowerStation : public CatchCycle {
public:
    PowerStation() : CatchCycle(CatchConfig{}) {}
};
