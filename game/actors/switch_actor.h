#pragma once
// The floor switch: a button on a short vertical slider above its base, lifted
// by a constant force. Pressed down to the base it turns on (momentary: while
// held; toggle: at each press) and tells its target object, sounds and lights.

#include <cstdint>
#include <vector>

#include "game/actors/machine_actor.h"

constexpr float SWITCH_PRESSED = 0.002f;    // button this close to the base: pressed
constexpr float SWITCH_RELEASED = 0.0025f;  // toggle arms again at this height
constexpr float SWITCH_NEAR = 0.5f;
constexpr float SWITCH_TUTORIAL_DISTANCE = 1.0f;
inline constexpr float SWITCH_ON_TINT[4] = {15.0f, 15.0f, 5.0f, 1.0f};
inline constexpr float SWITCH_OFF_TINT[4] = {0.7f, 0.7f, 0.7f, 1.0f};

class Switch : public MachineActor {
public:
    void init(std::uint32_t phase) override;
    void reset(std::uint32_t arg) override;
    std::uint32_t on_message(std::uint32_t message, std::uint32_t param) override;
    void update(float dt) override;

    bool toggle = false;
    bool start_state = false;
    bool last_state = false;
    bool state = false;
    bool armed = false;
    // A restart sets targets back to their own start states; the next update
    // tells them this switch's state again, without sound or light.
    bool resend = false;
    float travel = 0.01f;
    float spring = 2.5f;
    std::vector<EngineObject*> targets;

private:
    void tint(const float colour[4]);
    void tell_targets(bool on);
};
