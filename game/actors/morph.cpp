/*
 * Runs the morph station as a state machine driven by update: idle, attract (a force toward the
 * cup), draw in (kinematic, moved at a fixed speed), hold, and done until the ball leaves. The
 * target kind comes from the level-start message, which leaves effect creation to the next update.
 * Arrival at the cup starts a timed particle sequence that run_sequence advances. reset releases a
 * ball that was taken and clears the sequence.
 */
#include "game/actors/morph.h"

#include <algorithm>
#include <string>

#include "game/player.h"
#include "game/player_state.h"
#include "kernel/results.h"
#include "physic/physic_object.h"
#include "scene/messages.h"
#include "scene/object_parts.h"

// The metal ball gets ten times the pull of the marble and power balls. The force is the same at
// any distance inside the attract range.
float morph_pull_force(std::uint32_t ball_type) {
    switch (ball_type) {
        case ACTOR_METAL_BALL:
            return 20.0f;
        case ACTOR_MARBLE_BALL:
        case ACTOR_POWER_BALL:
            return 2.0f;
        default:
            return 1.0f;
    }
}

float morph_ball_size(std::uint32_t ball_type) {
    switch (ball_type) {
        case ACTOR_AIR_BALL:
            return 0.3f;
        case ACTOR_METAL_BALL:
            return 0.25f;
        case ACTOR_MARBLE_BALL:
        case ACTOR_POWER_BALL:
            return 0.2f;
        default:
            return 0.0f;
    }
}

// Updates also run while the game is paused; update then skips the pull and the draw-in.
Morph::Morph() { update_while_paused = 1; }

// morph_to starts at 0, which matches no kind, so the station has no target until a valid word is
// read.
const MorphKind* Morph::target() const {
    for (const MorphKind& kind : MORPH_KINDS)
        if (kind.ball_type == morph_to) return &kind;
    return nullptr;
}

void Morph::init(std::uint32_t phase) {
    if (phase == 2 && physic() != nullptr) physic()->build_morph_shapes(0, 0);
}

std::uint32_t Morph::on_message(std::uint32_t message, std::uint32_t) {
    if (message != MSG_LEVEL_START) return RESULT_OK;
    std::string word;
    read_string("morph_to", &word);
    for (const MorphKind& kind : MORPH_KINDS)
        if (word == kind.word) morph_to = kind.ball_type;
    effects_pending = true;
    return RESULT_OK;
}

void Morph::create_effects() {
    const MorphKind* kind = target();
    if (kind == nullptr) return;
    target_size = kind->size;
    hologram.setup(parts, kind->hologram);
    for (int k = 0; k < 3; ++k)
        stages[k].setup(parts, kind->stages[k], -1.0f, EFFECT_COMMAND_CLEAR);
}

void Morph::reset(std::uint32_t) {
    // A restart takes the ball away from the station; one that had it would
    // otherwise wait for it for good, or change it wherever it respawned.
    const bool had_ball = state == MORPH_DRAW_IN || state == MORPH_HOLD;
    // There is nothing to undo when the station is idle and no sequence is playing.
    if (state == MORPH_IDLE && sequence_step == 0) return;
    if (had_ball) {
        if (Actor* ball = player_actor(); ball != nullptr && ball->parts != nullptr &&
                                          ball->parts->physic != nullptr &&
                                          ball->parts->physic->is_kinematic(0))
            ball->parts->physic->clear_kinematic(0);
        if (Player* player = player_ball()) player->set_controls_enabled(true);
    }
    state = MORPH_IDLE;
    hold_time = 0.0f;
    sequence_step = 0;
    sequence_time = 0.0f;
    for (EffectHandle& stage : stages) stage.command(EFFECT_COMMAND_CLEAR);
    hologram.command(EFFECT_COMMAND_START);
}

void Morph::start_stage(int stage) {
    // Example: an effect_radius of 0.3 gives an emit radius of 0.36.
    if (stages[stage].params != nullptr)
        stages[stage].params->emit_radius = effect_radius * MORPH_STAGE_RADIUS_SCALE;
    stages[stage].command(EFFECT_COMMAND_START);
}

void Morph::run_sequence(float dt) {
    // At most one step advances per frame, because the checks are chained with else. Times count
    // from arrival: stage 0 starts at once; after 0.8 s the hologram clears and stage 1 starts;
    // stage 2 starts after 0.95 s; stages 0 and 1 clear at 1.1 s; stage 2 stops at 1.25 s and
    // clears at 3 s.
    if (sequence_step == 0) return;
    sequence_time += dt;
    if (sequence_step == 1) {
        start_stage(0);
        sequence_step = 2;
    } else if (sequence_step == 2 && sequence_time > 0.8f) {
        hologram.command(EFFECT_COMMAND_CLEAR);
        start_stage(1);
        sequence_step = 3;
    } else if (sequence_step == 3 && sequence_time > 0.95f) {
        start_stage(2);
        sequence_step = 4;
    } else if (sequence_step == 4 && sequence_time >= 1.1f) {
        stages[0].command(EFFECT_COMMAND_CLEAR);
        stages[1].command(EFFECT_COMMAND_CLEAR);
        sequence_step = 5;
    } else if (sequence_step == 5 && sequence_time >= 1.25f) {
        stages[2].command(EFFECT_COMMAND_STOP);
        sequence_step = 6;
    } else if (sequence_step == 6 && sequence_time >= 3.0f) {
        stages[2].command(EFFECT_COMMAND_CLEAR);
        sequence_step = 0;
        sequence_time = 0.0f;
    }
}

void Morph::apply_effects() {
    hologram.apply(parts);
    for (EffectHandle& stage : stages) stage.apply(parts);
}

void Morph::update(float dt) {
    Actor* ball = player_actor();
    if (ball == nullptr || parts == nullptr) return;
    Player* player = player_ball();
    const Vector3 m = part_position(0);
    const Vector3 p = position_of(ball->parts, 0);
    if (player != nullptr && vector3_length(vector3_sub(m, p)) < MORPH_TUTORIAL_DISTANCE)
        player->show_tutorial_page(TUTORIAL_MORPH);

    if (effects_pending) {
        create_effects();
        effects_pending = false;
    }
    // A station without a known target kind never takes the ball.
    if (target() == nullptr) return;

    PhysicObject* body = ball->parts != nullptr ? ball->parts->physic : nullptr;
    const bool paused = physic_paused();
    const std::uint32_t kind = ball->get_type(0);
    const Vector3 c = vector3_add(m, MORPH_CUP_OFFSET);
    const float d = vector3_length(vector3_sub(c, p));
    const bool near = d <= MORPH_NEAR;
    const bool close = d <= MORPH_CLOSE;
    const bool at = d <= MORPH_AT;
    const bool far = d >= MORPH_FAR;

    // The checks run in order within one frame, so a fast ball can pass through several states at
    // once. A ball already of the target kind is never attracted, and one that leaves the 0.6
    // radius before reaching 0.2 drops back to idle.
    if (state == MORPH_IDLE && near && kind != morph_to) state = MORPH_ATTRACT;
    if (state == MORPH_ATTRACT && !near) state = MORPH_IDLE;
    if (state == MORPH_ATTRACT && close) {
        state = MORPH_DRAW_IN;
        if (body != nullptr) body->set_kinematic(0);
        if (player != nullptr) player->set_controls_enabled(false);
    }
    if (state == MORPH_DRAW_IN && at) {
        state = MORPH_HOLD;
        if (body != nullptr) body->move_position(&c, 0);
        // A second arrival while an earlier sequence still plays starts it
        // over rather than jumping into its middle.
        sequence_step = 1;
        sequence_time = 0.0f;
    }
    // hold_time grows after this check, so the change comes on the first frame after the hold has
    // passed one second.
    if (state == MORPH_HOLD && hold_time > MORPH_HOLD_SECONDS) {
        if (body != nullptr && body->is_kinematic(0)) body->clear_kinematic(0);
        if (player != nullptr) player->set_ball_kind(morph_to);
        state = MORPH_DONE;
        hold_time = 0.0f;
        if (player != nullptr) player->set_controls_enabled(true);
        hologram.command(EFFECT_COMMAND_CLEAR);
        play_sound("MORPH", false);
    }
    // The done state lasts until the ball is 0.7 away, past the 0.6 attract radius, so the
    // hologram returns only once the ball has clearly left.
    if (state == MORPH_DONE && far) {
        state = MORPH_IDLE;
        hologram.command(EFFECT_COMMAND_START);
    }

    if (state == MORPH_ATTRACT && !paused && body != nullptr) {
        const Vector3 pull =
            vector3_mul_scalar(vector3_normalize(vector3_sub(c, p)), morph_pull_force(kind));
        body->add_force(&pull, 0);
    } else if (state == MORPH_DRAW_IN && !paused && body != nullptr) {
        // Never past the cup: a long frame would otherwise carry the ball
        // across it and back without ever arriving.
        const Vector3 step = vector3_mul_scalar(vector3_normalize(vector3_sub(c, p)),
                                                std::min(MORPH_DRAW_SPEED * dt, d));
        // Example: at 0.4 per second with dt 0.016, each frame moves the ball 0.0064 toward the
        // cup, or just d when it is nearer than that.
        const Vector3 to = vector3_add(p, step);
        body->move_position(&to, 0);
    } else if (state == MORPH_HOLD) {
        hold_time += dt;
    }
    if (state == MORPH_HOLD || state == MORPH_DONE) {
        // After the change the new kind's size counts.
        const std::uint32_t now = ball->get_type(0);
        // A type with no size (0) leaves the radius as it was. Example: an air ball (0.3) morphing
        // to steel (0.225) keeps 0.3, then 0.25 once it has become steel.
        if (morph_ball_size(now) > 0.0f)
            effect_radius = std::max(morph_ball_size(now), target_size);
    }

    run_sequence(dt);
    apply_effects();
}
