/*
 * Gives metal crates their box compound in init phase 2, through pick_crate with variants starting
 * at 3. In phase 1 it links a push pole to its stand with a slider.
 */
#include "game/actors/structural_actors.h"

#include "game/actors/piece_types.h"
#include "game/actors/shaped_pieces.h"
#include "physic/physic_object.h"
#include "scene/object_parts.h"

void MetalCrate::init(std::uint32_t phase) {
    if (phase != 2 || physic() == nullptr) return;
    // Variants 3 to 5 are the crates without braces.
    constexpr std::uint32_t TYPES[3] = {ACTOR_METALCRATE_LARGE, ACTOR_METALCRATE_MEDIUM,
                                        ACTOR_METALCRATE_SMALL};
    if (const auto crate = pick_crate(this, TYPES, 3))
        physic()->build_metalcrate_shapes(crate->part, crate->variant);
}

void PushPole::init(std::uint32_t phase) {
    if (phase != 1 || physic() == nullptr) return;
    const auto pole = find_part(ACTOR_PUSHPOLE);
    const auto stand = find_part(ACTOR_PUSHPOLE_STAND);
    if (!pole || !stand) return;
    Vector3 axis;
    // The slide runs along the pole's own forward axis, PUSHPOLE_TRAVEL each way; without both
    // parts nothing is linked.
    parts->get_forward_axis(&axis, *pole);
    physic()->create_slider(&axis, PUSHPOLE_TRAVEL, PUSHPOLE_TRAVEL, *pole, *stand, true);
}
