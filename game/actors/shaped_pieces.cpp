/*
 * Adds the one construction step some level pieces need, chosen by init phase: phase 2 builds
 * fixed collision shapes in code, and phase 1 hinges a part to the world. The swing pole takes
 * both steps, one in each phase; the other pieces take one step each. pick_crate and
 * mount_on_vertical_hinge are the shared helpers.
 */
#include "game/actors/shaped_pieces.h"

#include "game/actors/piece_types.h"
#include "physic/physic_object.h"

std::optional<CratePick> pick_crate(MachineActor* crate, const std::uint32_t (&types)[3],
                                    std::uint32_t first_variant) {
    // Types are tried in array order and the first part found wins; for example, an object with
    // only medium and small parts and first_variant 0 gives the medium part with variant 1.
    for (std::uint32_t i = 0; i < 3; ++i)
        if (const auto part = crate->find_part(types[i]))
            return CratePick{*part, first_variant + i};
    return std::nullopt;
}

void mount_on_vertical_hinge(PhysicObject* physic, std::uint32_t part) {
    if (physic == nullptr) return;
    // Position freezes on all three axes and rotation freezes on x and z leave rotation about
    // world y as the part's only motion.
    physic->create_hinge_world_y(part);
    physic->set_frozen_position_x(part, true);
    physic->set_frozen_position_y(part, true);
    physic->set_frozen_position_z(part, true);
    physic->set_frozen_rotation_x(part, true);
    physic->set_frozen_rotation_z(part, true);
}

void CurvedBoard::init(std::uint32_t phase) {
    if (phase != 2 || physic() == nullptr) return;
    if (const auto board = find_part(ACTOR_CURVED_BOARD))
        physic()->build_curvedboard_shapes(*board);
}

void WoodCrate::init(std::uint32_t phase) {
    if (phase != 2 || physic() == nullptr) return;
    // Variants 0 to 2 are the braced crates.
    constexpr std::uint32_t TYPES[3] = {ACTOR_WOODCRATE_LARGE, ACTOR_WOODCRATE_MEDIUM,
                                        ACTOR_WOODCRATE_SMALL};
    if (const auto crate = pick_crate(this, TYPES, 0))
        physic()->build_metalcrate_shapes(crate->part, crate->variant);
}

void SwingBoard::init(std::uint32_t phase) {
    if (phase != 1) return;
    // A lone stand has nothing to turn.
    if (const auto board = find_part(ACTOR_SWINGBOARD)) mount_on_vertical_hinge(physic(), *board);
}

void SwingPole::init(std::uint32_t phase) {
    const auto pole = find_part(ACTOR_SWINGPOLE);
    if (!pole || physic() == nullptr) return;
    if (phase == 2)
        physic()->build_swingpole_shapes(*pole);
    else if (phase == 1)
        mount_on_vertical_hinge(physic(), *pole);
}
