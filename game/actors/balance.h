#pragma once
// Balance boards and the simple movable pieces: boards, barrels and bars,
// whose behaviour is almost all that of their bodies.
//
// A balance is a stand (part 0) with a board (part 1) hinged at the board's
// own position about its x axis, its centre of mass moved a little along z so
// that it rests tipped to one side; it creaks while it turns fast. The
// one-fit and quad-fit boards get fixed collision shapes of their own.

#include <cstdint>

#include "game/actors/machine_actor.h"

class SoundBufferInterface;

// Turn rate (radians per second) above which a balance board creaks.
constexpr float BALANCE_CREAK_SPIN = 0.3f;
// Where the board's centre of mass sits, in the board's own frame.
inline constexpr Vector3 BALANCE_MASS_OFFSET{0.0f, 0.0f, 0.1f};

class Balance : public MachineActor {
public:
    void init(std::uint32_t phase) override;
    void update(float dt) override;

    // The last creak, kept across restarts so that a creak is never doubled.
    SoundBufferInterface* creak_sound = nullptr;
};

class Board : public MachineActor {
public:
    void init(std::uint32_t phase) override;
};

class Barrel : public Actor {};
class Bar : public Actor {};
