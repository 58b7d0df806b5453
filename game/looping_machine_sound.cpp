/*
 * Global per-kind loop state that machines update by offering their distance; each offer is kept
 * only when it is nearer or is the first since the distance was -1.
 */
#include "game/looping_machine_sound.h"

#include <cmath>

#include "scene/object_parts.h"

LoopingMachineSound g_pump_loop;
LoopingMachineSound g_magnet_loop;
LoopingMachineSound g_fan_loop;
LoopingMachineSound g_engine_loop;

bool LoopingMachineSound::has_offer() const {
    // Any distance, 0 included, counts as an offer unless it lies within NO_OFFER_EPSILON of -1.
    return std::fabs(nearest_distance - -1.0f) >= NO_OFFER_EPSILON;
}

void LoopingMachineSound::offer(float distance, const Vector3* position) {
    if (distance < nearest_distance || !has_offer()) {
        nearest_distance = distance;
        if (position != nullptr) nearest_position = *position;
    }
}

void LoopingMachineSound::offer(ObjectParts* parts) {
    if (parts == nullptr) return;
    Vector3 position = nearest_position;
    const bool has_part = parts->part_count > 0 && !parts->world_transforms.empty();
    // Part 0 gives the position; with no parts, a null position keeps the earlier
    // nearest_position.
    if (has_part) get_part_position(parts, &position, 0);
    offer(parts->distance_to_player(), has_part ? &position : nullptr);
}
