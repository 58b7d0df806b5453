// The pump and the generator on the real physics module, stepped as the game
// steps it (clear forces, update objects, four substeps a frame), with bodies
// the sizes of the level's models: the air ball is seated on the nozzle and
// charged; the power ball is caught, held on the catch point and let go
// charged; the morph station draws a ball in, holds it and lets it go.

#include <algorithm>
#include <memory>

#include "game/actors/generator.h"
#include "game/actors/morph.h"
#include "game/actors/pump.h"
#include "game/player.h"
#include "game/player_state.h"
#include "real_physics_rig.h"
#include "scene/messages.h"

namespace actors_test {
namespace {

constexpr float SIDE_X = 0.27f;

class CatchPhysicsTest : public RealPhysicsRig {
protected:
    void SetUp() override {
        RealPhysicsRig::SetUp();
        g_pump_charge_available = true;
    }
    void TearDown() override {
        RealPhysicsRig::TearDown();
        g_pump_charge_available = true;
    }

    Player* ball(std::uint32_t kind, Vector3 at, float radius, float density) {
        auto* made = make(new Player(), {{kind, at, v3(radius, 0, 0), density, true, true, 7}});
        made->ball_type = kind;
        made->page_showing = false;
        // In play, without the menu or a tutorial page that pause the physics.
        g_game_state = GAME_STATE_PLAYING;
        g_tutorial_enabled = 0;
        return made;
    }
    void floor() { make(new Actor(), {{1, v3(0, -0.5f, 0), v3(3, 0.5f, 3), 0.0f}}); }
};

// pump.x: a base disc 0.06 high and a nozzle whose top is at 0.2.
TEST_F(CatchPhysicsTest, PumpSeatsTheAirBallOnItsNozzleAndCharges) {
    // Steered onto the nozzle from above and a little aside, as a player
    // brings it; the pump only centres it.
    Player* air = ball(ACTOR_AIR_BALL, v3(0.08f, 0.6f, 0.05f), 0.3f, 1.5f);
    floor();
    auto* pump = make(new Pump(), {{99, v3(0, 0.03f, 0), v3(0.55f, 0.03f, 0.55f), 0.0f},
                                   {99, v3(0, 0.13f, 0), v3(0.1f, 0.07f, 0.1f), 0.0f}});
    // The base's origin is on the floor, not at the disc's centre.
    pump->parts->world_transforms[0].m[13] = 0.0f;
    pump->init(1);
    int seated_at = -1;
    for (int i = 0; i < 80 && seated_at < 0; ++i) {
        pump->parts->world_transforms[0].m[13] = 0.0f;
        frame();
        if (pump->state == PUMP_PUMPING) seated_at = i;
    }
    ASSERT_GE(seated_at, 0) << "ball at " << position_of(air->parts, 0).x << ", "
                            << position_of(air->parts, 0).y << ", " << position_of(air->parts, 0).z;
    EXPECT_TRUE(air->air_charged);
    for (int i = 0; i < 60 && pump->state == PUMP_PUMPING; ++i) {
        pump->parts->world_transforms[0].m[13] = 0.0f;
        frame();
    }
    EXPECT_EQ(pump->state, PUMP_RELEASING);
    // Still on the nozzle, whose top is at 0.2, the ball swelling as it is pumped.
    EXPECT_NEAR(position_of(air->parts, 0).y, 0.2f + 0.3f * air->inflation, 0.05f)
        << "still on the nozzle";
}

// generator.x: the catch point 0.38 above a floor slab whose top is at 0.08,
// between two pillars; the lift (0.32 x 0.052) rests on the slab, the sides
// (0.1 x 0.26 x 0.37) stand left and right of it, body 1 on the side it
// closes toward (forward x up is -x here).
TEST_F(CatchPhysicsTest, GeneratorCatchesHoldsAndChargesThePowerBall) {
    Player* power = ball(ACTOR_POWER_BALL, v3(0, 0.3f, -0.3f), 0.2f, 8.0f);
    floor();
    for (float x : {0.45f, -0.45f})
        make(new Actor(), {{1, v3(x, 0.35f, 0), v3(0.12f, 0.35f, 0.3f), 0.0f}});
    make(new Actor(), {{1, v3(0, 0.35f, 0.36f), v3(0.57f, 0.35f, 0.06f), 0.0f}});
    auto* generator =
        make(new Generator(), {{68, v3(0, 0.04f, 0), v3(0.57f, 0.04f, 0.42f), 0.0f},
                               {68, v3(-SIDE_X, 0.211f, 0), v3(0.05f, 0.13f, 0.185f), 10.0f},
                               {68, v3(SIDE_X, 0.211f, 0), v3(0.05f, 0.13f, 0.185f), 10.0f},
                               // the lift model's span (0.081 to 0.133) as a box
                               {68, v3(0, 0.107f, 0), v3(0.16f, 0.026f, 0.16f), 10.0f}});
    set_property(generator, "generate_to", "string", "jump");
    generator->init(1);
    generator->on_message(MSG_LEVEL_START, 0);
    const float lift_rest = position_of(generator->parts, 3).y;
    float lift_top = lift_rest;
    std::vector<std::uint32_t> states;
    for (int i = 0; i < 120 && !power->power_charged; ++i) {
        generator->parts->world_transforms[0].m[13] = 0.0f;
        frame();
        if (states.empty() || states.back() != generator->state) states.push_back(generator->state);
        lift_top = std::max(lift_top, position_of(generator->parts, 3).y);
    }
    EXPECT_TRUE(power->power_charged);
    EXPECT_EQ(power->charge_kind, CHARGE_JUMP);
    // The lift carries the ball past the point, so it is snapped back at 1.7 s
    // and eased and lowered in that one frame.
    EXPECT_EQ(states, (std::vector<std::uint32_t>{GENERATOR_PULL, GENERATOR_RAISE, GENERATOR_LOWER,
                                                  GENERATOR_HOLD, GENERATOR_RELEASED}));
    EXPECT_GT(lift_top - lift_rest, 0.1f) << "the lift reaches its top stop";
    const Vector3 p = position_of(power->parts, 0);
    EXPECT_LT(vector3_length(vector3_sub(p, v3(0, 0.38f, 0))), 0.15f) << p.x << " " << p.y;
    // Free again: the ball settles back onto the lowered lift.
    for (int i = 0; i < 20; ++i) frame();
    EXPECT_LT(position_of(power->parts, 0).y, 0.38f);
}

// A station set into the road (its cup point level with a marble's centre)
// and without a body of its own: the marble rolling by is pulled, drawn in
// kinematically, held and let go again onto the floor.
TEST_F(CatchPhysicsTest, MorphStationDrawsInAndLetsGoOfARollingMarble) {
    Player* marble = ball(ACTOR_MARBLE_BALL, v3(0.45f, 0.2f, 0), 0.2f, 10.0f);
    floor();
    auto* station = build(new Morph(), {86}, {v3(0, -0.175f, 0)});
    set_property(station, "morph_to", "string", "airball");
    station->on_message(MSG_LEVEL_START, 0);
    std::vector<std::uint32_t> states;
    float closest = 1.0f;
    for (int i = 0; i < 80 && station->state != MORPH_DONE; ++i) {
        frame();
        if (states.empty() || states.back() != station->state) states.push_back(station->state);
        if (station->state == MORPH_HOLD)
            closest = std::min(closest, vector3_length(vector3_sub(position_of(marble->parts, 0),
                                                                   v3(0, 0.2f, 0))));
    }
    EXPECT_EQ(states,
              (std::vector<std::uint32_t>{MORPH_ATTRACT, MORPH_DRAW_IN, MORPH_HOLD, MORPH_DONE}));
    EXPECT_LT(vector3_length(vector3_sub(v3(0, 0.2f, 0), position_of(marble->parts, 0))), 0.02f);
    EXPECT_LT(closest, 0.02f) << "held in the cup";
    EXPECT_FALSE(marble->parts->physic->is_kinematic(0));
    EXPECT_TRUE(marble->controls_enabled());
    for (int i = 0; i < 20; ++i) frame();
    EXPECT_NEAR(position_of(marble->parts, 0).y, 0.2f, 0.02f) << "back on the floor, at rest";
}

}  // namespace
}  // namespace actors_test
