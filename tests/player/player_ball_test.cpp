// The ball's set-up, its kinds, its lives and its spawn points.

#include <gtest/gtest.h>

#include "player_fixture.h"

namespace player_test {
namespace {

// No additions to PlayerTest: each test builds its level with standard_level or add_spawn before
// make_player, because the player is initialised from the spawn points it finds then.
class PlayerBall : public PlayerTest {};

// With standard_level the first point sits at (0, 2, 0) with marble as default; m[13] is the
// pose's y translation, as m[12] is x in the kind-switch test.
TEST_F(PlayerBall, InitPlacesTheFirstKindAtTheFirstSpawnPoint) {
    standard_level();
    make_player();

    EXPECT_EQ(player_->ball_type, BALL_MARBLE);
    EXPECT_EQ(player_->get_type(0), BALL_MARBLE);
    EXPECT_EQ(player_->parts, player_->marble_parts);
    EXPECT_EQ(body()->resets, 1);
    EXPECT_FLOAT_EQ(body()->pose.m[13], 2.0f);
    EXPECT_FLOAT_EQ(body()->radius, 0.2f);
    EXPECT_TRUE(player_->is_player());
    EXPECT_EQ(player_->link, static_cast<void*>(player_->get_controller()));
    ASSERT_NE(player_->get_controller(), nullptr);

    // Only the ball in play is in the physics scenes.
    EXPECT_TRUE(body()->in_scene);
    // The other kinds have bodies with their radii set, but release_body has taken them out of the
    // scene; a FakeBody rejoins it only through set_active_pose.
    for (std::uint32_t kind : {BALL_AIR, BALL_METAL, BALL_POWER})
        EXPECT_FALSE(body_of(kind)->in_scene) << kind;
    EXPECT_FLOAT_EQ(body_of(BALL_AIR)->radius, 0.3f);
    EXPECT_FLOAT_EQ(body_of(BALL_METAL)->radius, 0.25f);
    // The air ball's skin starts translucent.
    EXPECT_FLOAT_EQ(player_->air_parts->mesh->entries[0].colours[0].a, 0.8f);

    // The player's camera is published under "Active - Camera"; NoCameraNoPush clears that entry
    // to stop steering.
    void* camera = nullptr;
    g_repository->get_pointer("Active - Camera", &camera);
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera, static_cast<void*>(player_->get_camera()));
    EXPECT_FLOAT_EQ(player_->get_camera()->position.y, 9.0f);
    EXPECT_FLOAT_EQ(player_->get_camera()->position.z, 5.0f);

    std::vector<SpawnPoint*> spawns;
    g_target->get_spawn_points(&spawns);
    // init gives the flagged first point one view yaw and the other points another;
    // CheckpointsByIdTheLaterWins finds the latter on a third point too.
    EXPECT_FLOAT_EQ(spawns[0]->view_yaw, 3.1452f);
    EXPECT_FLOAT_EQ(spawns[1]->view_yaw, -1.5726f);
    // The welcome page shows because SetUp turns "Engine - Tutorial" on.
    EXPECT_EQ(g_tutorial_sprite, player_->get_sprites().tutorial_page[TUTORIAL_WELCOME]);
    EXPECT_TRUE(player_->has_finish_point);
    EXPECT_FLOAT_EQ(player_->finish_point.z, -10.0f);
}

// Levels the ball cannot start in as they stand: it starts anyway, as the
// marble ball, and the level's fault is logged.
TEST_F(PlayerBall, InitFallsBackWithoutAUsableFirstSpawnPoint) {
    // Each case is a first point at x = 3 plus an unflagged metal point at x = 6, or no points at
    // all; expect_x is where the ball must land.
    struct Case {
        bool flagged;
        std::uint32_t ball;
        bool any_spawn;
        float expect_x;
    } cases[] = {
        {false, BALL_AIR, true, 3.0f},  // nothing flagged: the first listed point
        {true, 0, true, 3.0f},          // no default ball: marble
        {true, 12345, true, 3.0f},      // no such ball kind: marble
        {false, 0, false, 0.0f},        // no spawn point at all: the origin
    };
    for (const Case& c : cases) {
        // TearDown and SetUp by hand give each case a fresh kernel and empty level, since
        // add_spawn only adds points; gtest's own TearDown still runs at the end.
        TearDown();
        SetUp();
        if (c.any_spawn) {
            add_spawn({3, 1, 0}, c.flagged, 0, c.ball, {});
            add_spawn({6, 1, 0}, false, 0, BALL_METAL, {});
        }
        testing::internal::CaptureStderr();
        make_player();
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(log.empty());
        // Only air survives as a default here: 0 and 12345 become marble, and the no-spawn case,
        // with ball 0, is marble too.
        const std::uint32_t expected_kind = c.ball == BALL_AIR ? BALL_AIR : BALL_MARBLE;
        EXPECT_EQ(player_->ball_type, expected_kind);
        EXPECT_FLOAT_EQ(ball_position().x, c.expect_x);
        EXPECT_NE(player_->current_spawn, nullptr);
        player_->reset(0);  // a fall still has somewhere to go
        EXPECT_FLOAT_EQ(ball_position().x, c.expect_x);
    }
}

TEST_F(PlayerBall, MissingSpriteAddressesNothing) {
    standard_level();
    // FakeFactory fails any texture whose name contains this string, so only press_to_fire comes
    // back as NO_SPRITE.
    factory_.missing = {"press_to_fire.dds"};
    make_player();
    const PlayerSprites& s = player_->get_sprites();
    EXPECT_EQ(s.press_to_fire, NO_SPRITE);
    EXPECT_NE(s.press_to_boost, NO_SPRITE);
    // The sprite before it is the third life, which must stay as it is.
    player_->set_cannon_state(CANNON_STATE_LOADED);
    EXPECT_TRUE(visible(s.life[2]));
    player_->set_cannon_state(CANNON_STATE_FREE);
    EXPECT_TRUE(visible(s.life[2]));
}

TEST_F(PlayerBall, SwitchingKindKeepsPlaceAndContactHeight) {
    standard_level();
    make_player();
    // place_ball writes only the part's transform; the switch must carry it into the new body, x =
    // 1 showing as pose m[12].
    place_ball({1, 3, 4});
    body()->contact_height = 2.5f;
    player_->set_charge(BALL_MARBLE, true, CHARGE_BOOST);  // not a kind with a charge

    // The power body takes over place, contact height and scene membership; its radius, like the
    // marble's, is 0.2.
    player_->set_ball_kind(BALL_POWER);
    EXPECT_EQ(player_->ball_type, BALL_POWER);
    EXPECT_EQ(player_->get_type(0), BALL_POWER);
    EXPECT_FLOAT_EQ(ball_position().z, 4.0f);
    EXPECT_FLOAT_EQ(body()->pose.m[12], 1.0f);
    EXPECT_TRUE(body()->in_scene);
    EXPECT_FLOAT_EQ(body()->contact_height, 2.5f);
    EXPECT_FLOAT_EQ(body()->radius, 0.2f);

    // The same kind again clears the charge and leaves the body.
    player_->set_charge(BALL_POWER, true, CHARGE_JUMP);
    EXPECT_TRUE(player_->has_power_charge());
    ObjectParts* before = player_->parts;
    player_->set_ball_kind(BALL_POWER);
    EXPECT_FALSE(player_->has_power_charge());
    EXPECT_EQ(player_->parts, before);
    // An unknown type only clears the charges.
    player_->set_ball_kind(4);
    EXPECT_EQ(player_->ball_type, BALL_POWER);
}

TEST_F(PlayerBall, FallsCostLivesAndTheFourthStartsOver) {
    standard_level();
    make_player();
    const PlayerSprites& s = player_->get_sprites();
    // Checkpoint 20 is standard_level's second point, at x = 5.
    player_->set_checkpoint(20);
    // Lives start at 3: each fall takes one and hides the life sprite of that index; the fourth,
    // at zero lives, is game over and gives 3 back.
    const int expected_lives[] = {2, 1, 0, 3};
    const std::uint32_t hidden_life[] = {2, 1, 0};
    for (int fall = 0; fall < 4; ++fall) {
        player_->reset(0);
        EXPECT_EQ(player_->lives, expected_lives[fall]) << fall;
        if (fall < 3) {
            EXPECT_FALSE(visible(s.life[hidden_life[fall]]));
            EXPECT_FLOAT_EQ(ball_position().x, 5.0f) << "respawn at the checkpoint";
        }
    }
    // Game over shows every life again and resets each kind's contact height to 2, the first
    // point's height.
    for (std::uint32_t life : s.life) EXPECT_TRUE(visible(life));
    EXPECT_FLOAT_EQ(ball_position().x, 0.0f) << "game over starts at the first spawn point";
    EXPECT_EQ(player_->current_spawn, player_->first_spawn);
    EXPECT_FLOAT_EQ(body()->pose.m[13], 2.0f);
    for (std::uint32_t kind : {BALL_AIR, BALL_MARBLE, BALL_METAL, BALL_POWER})
        EXPECT_FLOAT_EQ(body_of(kind)->contact_height, 2.0f);
}

TEST_F(PlayerBall, FallKeepsAnAllowedKindAndChangesAForbiddenOne) {
    standard_level();
    make_player();
    player_->set_checkpoint(20);  // allows marble and air
    player_->set_ball_kind(BALL_AIR);
    // A fall at a point that allows air keeps the kind, its charge and the disabled controls.
    player_->set_charge(BALL_AIR, true, 0);
    player_->set_controls_enabled(false);
    player_->reset(0);
    EXPECT_EQ(player_->ball_type, BALL_AIR);
    EXPECT_TRUE(player_->air_charged);
    EXPECT_FALSE(player_->controls_enabled());

    // Assigning current_spawn skips set_checkpoint; the first point forbids air, so the fall gives
    // its default marble and drops the charge.
    player_->current_spawn = player_->first_spawn;  // marble and metal only
    player_->reset(0);
    EXPECT_EQ(player_->ball_type, BALL_MARBLE);
    EXPECT_FALSE(player_->air_charged);
    EXPECT_FLOAT_EQ(ball_position().x, 0.0f);
}

TEST_F(PlayerBall, CheckpointsByIdTheLaterWins) {
    add_spawn({0, 1, 0}, true, 0, BALL_MARBLE, {BALL_MARBLE});
    add_spawn({1, 1, 0}, false, 4, BALL_MARBLE, {BALL_MARBLE});
    SpawnPoint* later = add_spawn({2, 1, 0}, false, 4, BALL_MARBLE, {BALL_MARBLE});
    make_player();
    // Of two points with id 4 the later one is chosen; id 99, which no point has, leaves the
    // current spawn as it was.
    player_->set_checkpoint(4);
    EXPECT_EQ(player_->current_spawn, later);
    player_->set_checkpoint(99);
    EXPECT_EQ(player_->current_spawn, later);
    std::vector<SpawnPoint*> spawns;
    g_target->get_spawn_points(&spawns);
    EXPECT_FLOAT_EQ(spawns[2]->view_yaw, -1.5726f);
}

TEST_F(PlayerBall, CannonHoldsTheBallAndTheCamera) {
    standard_level();
    make_player();
    // Loading must zero the velocity's z from 3, show press_to_fire and give the camera to the
    // follow controller.
    body()->linear = Vector3(1, 2, 3);
    player_->set_cannon_state(CANNON_STATE_LOADED);
    EXPECT_TRUE(visible(player_->get_sprites().press_to_fire));
    EXPECT_EQ(player_->get_camera()->get_controller(), player_->follow_controller);
    EXPECT_FLOAT_EQ(body()->linear.z, 0.0f);
    player_->set_camera_pose(Vector3(0, 5, 5), Vector3(0, 0, 0));
    EXPECT_FLOAT_EQ(player_->get_camera()->position.y, 5.0f);
    player_->set_cannon_state(CANNON_STATE_FREE);
    EXPECT_FALSE(visible(player_->get_sprites().press_to_fire));
    EXPECT_EQ(player_->get_camera()->get_controller(), player_->isometric_controller);
}

}  // namespace
}  // namespace player_test
