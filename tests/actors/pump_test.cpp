// The pump: the air ball drawn onto the nozzle, charged once per visit, held
// for two seconds and let go; the one charge all pumps share; other kinds
// left alone.

#include "game/actors/pump.h"

#include "game/player.h"
#include "game/player_state.h"
#include "recording_physic.h"

namespace actors_test {
namespace {

class PumpTest : public RecordingRig {
protected:
    void SetUp() override {
        RecordingRig::SetUp();
        g_pump_charge_available = true;
        loop = add_sound("PUMP_AIRSURGE");
        pump = build(new Pump(), {99}, {v3(0, 0, 0)}, 5);
        ball = build(new Player(), {ACTOR_AIR_BALL}, {v3(0, 5, 0)});
        ball->ball_type = ACTOR_AIR_BALL;
        ball->page_showing = false;
        body = record(ball);
        pump->init(1);
    }
    void TearDown() override {
        g_pump_charge_available = true;
        RecordingRig::TearDown();
    }
    // One update with the ball's centre at b.
    void frame(Pump* p, Vector3 b, float dt = 0.5f) {
        place(ball, 0, b);
        body->forget();
        p->update(dt);
    }

    FakeBuffer* loop = nullptr;
    Pump* pump = nullptr;
    Player* ball = nullptr;
    RecordingPhysic* body = nullptr;
};

// The ball's centre on the seat puts its contact point on the nozzle.
const Vector3 SEATED = v3(0, 0.5f, 0);

TEST_F(PumpTest, PullsWithinReachOfTheSeatOnly) {
    struct Case {
        float off;
        std::uint32_t state;
    };
    for (const Case c : {Case{0.71f, PUMP_IDLE}, Case{0.69f, PUMP_PULLING}}) {
        SCOPED_TRACE(c.off);
        pump->state = PUMP_IDLE;
        frame(pump, v3(c.off, 0.7f, 0));
        EXPECT_EQ(pump->state, c.state);
        EXPECT_EQ(body->point_forces.size(), c.state == PUMP_PULLING ? 1u : 0u);
    }
    // The pull acts at the ball's contact point, toward the nozzle.
    expect_vec(body->points.at(0), v3(0.69f, 0.4f, 0));
    const Vector3 f = body->point_forces.at(0).v;
    EXPECT_NEAR(vector3_length(f), 2.5f, 1e-5f);
    EXPECT_LT(f.x, 0.0f);
    EXPECT_LT(f.y, 0.0f);
    EXPECT_TRUE(body->forces.empty());
}

TEST_F(PumpTest, ChargesOnceHoldsTwoSecondsAndWaitsForTheBallToLeave) {
    frame(pump, SEATED);  // idle, pulling and seated in one update
    EXPECT_EQ(pump->state, PUMP_PUMPING);
    EXPECT_TRUE(ball->air_charged);
    EXPECT_FALSE(g_pump_charge_available);
    ASSERT_EQ(body->forces.size(), 1u);
    EXPECT_EQ(body->point_forces.size(), 1u);
    expect_vec(body->forces[0].v, v3(0, 0.5f, 0));  // toward the seat
    ball->air_charged = false;
    for (int k = 0; k < 3; ++k) frame(pump, SEATED);
    EXPECT_FLOAT_EQ(pump->timer, 2.0f);
    frame(pump, SEATED);  // exactly 2 s does not release yet
    EXPECT_EQ(pump->state, PUMP_PUMPING);
    EXPECT_FALSE(ball->air_charged);  // one charge per visit
    frame(pump, SEATED);
    EXPECT_EQ(pump->state, PUMP_RELEASING);
    EXPECT_FLOAT_EQ(pump->timer, 0.0f);
    EXPECT_TRUE(body->forces.empty());
    frame(pump, v3(0.99f, 0.7f, 0));
    EXPECT_EQ(pump->state, PUMP_RELEASING);
    EXPECT_FALSE(g_pump_charge_available);
    frame(pump, v3(1.0f, 0.7f, 0));
    EXPECT_EQ(pump->state, PUMP_IDLE);
    EXPECT_TRUE(g_pump_charge_available);
}

TEST_F(PumpTest, TwoPumpsShareOneCharge) {
    auto* second = build(new Pump(), {99}, {v3(5, 0, 0)});
    frame(pump, SEATED);
    second->update(0.5f);
    EXPECT_TRUE(ball->air_charged);
    ball->air_charged = false;
    const Vector3 at_second = vector3_add(SEATED, v3(5, 0, 0));
    frame(second, at_second);
    EXPECT_EQ(second->state, PUMP_PUMPING);
    EXPECT_FALSE(ball->air_charged);
    // The first pump counts on without its ball, lets go after 2 s and
    // gives the charge back, which the second then uses.
    for (int k = 0; k < 6 && !ball->air_charged; ++k) {
        frame(pump, at_second);
        second->update(0.5f);
    }
    EXPECT_EQ(pump->state, PUMP_IDLE);
    EXPECT_TRUE(ball->air_charged);
}

TEST_F(PumpTest, OtherKindsGetNoForceButThePageAndTheLoop) {
    ball->parts->type_ids[0] = ACTOR_METAL_BALL;
    frame(pump, SEATED);
    EXPECT_EQ(pump->state, PUMP_IDLE);
    EXPECT_TRUE(body->point_forces.empty());
    EXPECT_TRUE(body->forces.empty());
    EXPECT_TRUE(g_pump_charge_available);
    EXPECT_EQ(ball->page_number, TUTORIAL_PUMP);
    EXPECT_TRUE(g_pump_loop.has_offer());
    EXPECT_EQ(g_pump_loop.buffer, loop);
    EXPECT_TRUE(loop->playing);
    EXPECT_TRUE(loop->looping);
}

TEST_F(PumpTest, LetsGoOfABallThatGotAway) {
    frame(pump, v3(0.69f, 0.7f, 0));
    ASSERT_EQ(pump->state, PUMP_PULLING);
    frame(pump, v3(0.99f, 0.7f, 0));
    EXPECT_EQ(pump->state, PUMP_PULLING);
    frame(pump, v3(0, 0.7f, 1.0f));
    EXPECT_EQ(pump->state, PUMP_IDLE);
    EXPECT_TRUE(body->point_forces.empty());
}

TEST_F(PumpTest, NozzleGlowsBlue) {
    EXPECT_FLOAT_EQ(mesh(pump)->tint(4).b, 10.0f);
    EXPECT_FLOAT_EQ(mesh(pump)->tint(4).r, 2.5f);
}

}  // namespace
}  // namespace actors_test
