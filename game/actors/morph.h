#pragma once
// The morph station: changes a ball of another kind into the kind its
// "morph_to" property names. It pulls the ball toward its cup, takes the
// controls, draws the ball in, holds it for a second while a three-stage
// particle sequence plays around it, changes it and lets it go. A hologram of
// the target kind shows while the station is ready. The menus pause the game
// but not the station: it then only keeps its hands off the ball.

#include <cstdint>

#include "game/actors/machine_actor.h"

enum MorphState : std::uint32_t {
    MORPH_IDLE = 0,
    MORPH_ATTRACT = 1,
    MORPH_DRAW_IN = 2,
    MORPH_HOLD = 6,
    MORPH_DONE = 7,
};

inline constexpr Vector3 MORPH_CUP_OFFSET{0.0f, 0.375f, 0.0f};
constexpr float MORPH_NEAR = 0.6f;
constexpr float MORPH_CLOSE = 0.2f;
constexpr float MORPH_AT = 0.01f;
constexpr float MORPH_FAR = 0.7f;
constexpr float MORPH_DRAW_SPEED = 0.4f;
constexpr float MORPH_HOLD_SECONDS = 1.0f;
constexpr float MORPH_TUTORIAL_DISTANCE = 1.0f;
constexpr float MORPH_STAGE_RADIUS_SCALE = 1.2f;

// One target kind: its property word, ball type, effect templates and size.
struct MorphKind {
    const char* word;
    std::uint32_t ball_type;
    const char* hologram;
    const char* stages[3];
    float size;
};

inline constexpr MorphKind MORPH_KINDS[4] = {
    {"airball",
     28,
     "air ball hologram",
     {"morph air stage 1", "morph air stage 2", "morph air stage 3"},
     0.275f},
    {"steelball",
     85,
     "metal ball hologram",
     {"morph metal stage 1", "morph metal stage 2", "morph metal stage 3"},
     0.225f},
    {"powerball",
     98,
     "power ball hologram",
     {"morph power stage 1", "morph power stage 2", "morph power stage 3"},
     0.2f},
    {"marbleball",
     79,
     "marble ball hologram",
     {"morph marble stage 1", "morph marble stage 2", "morph marble stage 3"},
     0.2f},
};

// The pull toward the cup for a ball of this kind (1 for any other type), and
// its size; a type that is no ball kind has no size (0).
float morph_pull_force(std::uint32_t ball_type);
float morph_ball_size(std::uint32_t ball_type);

class Morph : public MachineActor {
public:
    Morph();

    void init(std::uint32_t phase) override;
    void reset(std::uint32_t game_over) override;
    std::uint32_t on_message(std::uint32_t message, std::uint32_t param) override;
    void update(float dt) override;

    bool effects_pending = false;
    std::uint32_t state = MORPH_IDLE;
    std::uint32_t morph_to = 0;
    float hold_time = 0.0f;
    float sequence_time = 0.0f;
    float effect_radius = 0.0f;
    float target_size = 0.0f;
    std::uint32_t sequence_step = 0;
    EffectHandle hologram;
    EffectHandle stages[3];

private:
    const MorphKind* target() const;
    void create_effects();
    void start_stage(int stage);
    void run_sequence(float dt);
    void apply_effects();
};
