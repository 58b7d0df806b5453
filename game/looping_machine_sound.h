#pragma once
// One shared looping sound per machine kind, sounding from the machine of
// that kind nearest to the ball: machines offer their distance during the
// frame, and the game module starts, stops and moves the loop at its end.

#include "scene/vector3.h"

class ObjectParts;
class SoundBufferInterface;

// A nearest distance within this of -1.0 means no machine has offered.
constexpr float NO_OFFER_EPSILON = 0.0009765625f;

struct LoopingMachineSound {
    SoundBufferInterface* buffer = nullptr;  // the sound module's; fetched by the first machine
    float nearest_distance = -1.0f;
    Vector3 nearest_position;

    bool has_offer() const;
    // Takes the offer when it is nearer than the one taken, or is the first
    // of the frame; a tie keeps the machine taken first.
    void offer(float distance, const Vector3* position);
    // The machine's distance to the ball and its part-0 position.
    void offer(ObjectParts* parts);
};

extern LoopingMachineSound g_pump_loop;
extern LoopingMachineSound g_magnet_loop;
extern LoopingMachineSound g_fan_loop;
extern LoopingMachineSound g_engine_loop;
