#pragma once
// The generator: the catch cycle that gives an uncharged power ball one
// ability (boost, jump or magnetism, from its "generate_to" property) while
// it holds it.

#include <cstdint>

#include "game/actors/catch_cycle.h"

constexpr std::uint32_t GENERATOR_IDLE = CATCH_IDLE;
constexpr std::uint32_t GENERATOR_PULL = CATCH_PULL;
constexpr std::uint32_t GENERATOR_RAISE = CATCH_RAISE;
constexpr std::uint32_t GENERATOR_EASE = CATCH_EASE;
constexpr std::uint32_t GENERATOR_HOLD = CATCH_HOLD;
constexpr std::uint32_t GENERATOR_LOWER = CATCH_LOWER;
constexpr std::uint32_t GENERATOR_RELEASED = CATCH_RELEASED;

constexpr float GENERATOR_TUTORIAL_DISTANCE = 1.0f;

class Generator : public CatchCycle {
public:
    Generator();

    std::uint32_t on_message(std::uint32_t message, std::uint32_t param) override;

    std::uint32_t charge_kind = 1;  // CHARGE_BOOST

protected:
    void on_near_base(Player* player, float distance) override;
    void on_hold() override;
    void on_release(Player* player) override;
};
