#include "game/actors/balance.h"

#include "game/actors/piece_types.h"
#include "physic/physic_object.h"
#include "sound/sound_buffer_interface.h"

void Balance::init(std::uint32_t phase) {
    if (phase != 1 || physic() == nullptr) return;
    std::optional<std::uint32_t> board;
    for (std::uint32_t type : {ACTOR_BALANCE_LARGE, ACTOR_BALANCE_MEDIUM, ACTOR_BALANCE_SMALL}) {
        board = find_part(type);
        if (board) break;
    }
    if (!board) return;
    physic()->set_mass_offset(&BALANCE_MASS_OFFSET, *board);
    physic()->create_hinge_local_x(*board);
}

void Balance::update(float) {
    // The board is body 1 by the layout of every balance: stand first, board second.
    Vector3 spin;
    if (PhysicObject* p = physic()) p->get_angular_velocity(&spin, 1);
    if (!(vector3_length(spin) > BALANCE_CREAK_SPIN)) return;
    if (creak_sound != nullptr && creak_sound->is_playing()) return;
    creak_sound = play_sound("WOOD_CREAK", false);
}

void Board::init(std::uint32_t phase) {
    if (phase != 2 || physic() == nullptr) return;
    // Only part 0's description is built here, whichever part carries the type.
    if (find_part(ACTOR_BOARD_ONE_FIT))
        physic()->build_board_one_fit_shapes(0);
    else if (find_part(ACTOR_BOARD_QUAD_FIT))
        physic()->build_board_quad_fit_shapes(0);
}
