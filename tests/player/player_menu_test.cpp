// The ball's frame: the menus, the cursor, the tutorial pages and the
// finish banner, driven by scripted input a frame at a time.

#include <gtest/gtest.h>

#include "game/player_state.h"
#include "player_fixture.h"
#include "scene/camera_controllers.h"

namespace player_test {
namespace {

// Every test here starts from the standard level with a player built on it, before the first frame
// opens the main menu; s() gives the player's sprite ids for the visibility checks.
class PlayerFrame : public PlayerTest {
protected:
    // The base set-up runs first, then the level, then the player built on it; a test that needs
    // another setting redoes these steps itself.
    void SetUp() override {
        PlayerTest::SetUp();
        standard_level();
        make_player();
    }
    const PlayerSprites& s() const { return player_->get_sprites(); }
};

TEST_F(PlayerFrame, MainMenuStartsOnAHeldButtonDraggedOntoStart) {
    // The first frame opens the main menu: physics paused, the player in the menu, the menu
    // sprites and cursor shown and steering off.
    frame();
    EXPECT_EQ(g_game_state, GAME_STATE_MAIN_MENU);
    EXPECT_EQ(g_main_menu_phase, MENU_PHASE_ACTIVE);
    EXPECT_TRUE(repository_bool("Debug - Pause Physic"));
    EXPECT_TRUE(player_->in_menu);
    for (std::uint32_t sprite :
         {s().background, s().logo, s().features, s().cursor, s().button_start})
        EXPECT_TRUE(visible(sprite));
    EXPECT_FALSE(player_->controls_enabled());

    // A press that begins away from every button does not start the game by itself.
    hold(INPUT_MOUSE_LEFT);  // pressed away from the buttons
    frame();
    EXPECT_EQ(g_game_state, GAME_STATE_MAIN_MENU);
    move_cursor_to(700, 400);  // and dragged onto start, still held
    frame();
    // The held button counts once it reaches Start, so the game starts in this frame, the menu
    // begins leaving (phase ENTER) and its sprites are hidden.
    EXPECT_EQ(g_game_state, GAME_STATE_PLAYING);
    EXPECT_EQ(g_main_menu_phase, MENU_PHASE_ENTER);
    for (std::uint32_t sprite : {s().background, s().logo, s().features, s().button_start_lit})
        EXPECT_FALSE(visible(sprite));
    // The first playing step ran in the same frame: the welcome page opens
    // and pauses physics again.
    EXPECT_TRUE(visible(s().tutorial_page[TUTORIAL_WELCOME]));
    EXPECT_TRUE(repository_bool("Debug - Pause Physic"));
}

// The camera turns on the left button; the press that starts the game must
// not turn it, however long it is held, but later presses do.
TEST_F(PlayerFrame, StartClickDoesNotTurnTheCamera) {
    // With the tutorial off no welcome page opens, so these frames run as plain play.
    g_tutorial_enabled = 0;
    auto* iso = static_cast<IsometricCameraController*>(player_->isometric_controller);
    move_cursor_to(700, 400);
    hold(INPUT_MOUSE_LEFT);
    // One frame starts the game and the next two keep that press held; the yaw target stays where
    // it began.
    for (int i = 0; i < 3; ++i) frame();
    ASSERT_EQ(g_game_state, GAME_STATE_PLAYING);
    EXPECT_FLOAT_EQ(iso->yaw_target, 3.1452f);
    // A release and a new press is a fresh press, which moves the yaw target down by one step.
    input_->clear();
    frame();
    hold(INPUT_MOUSE_LEFT);
    frame();
    EXPECT_NEAR(iso->yaw_target, 3.1452f - 0.7853975f, 1e-5f);
}

TEST_F(PlayerFrame, ExitButtonsStopTheProgram) {
    frame();
    move_cursor_to(800, 550);
    frame();
    EXPECT_TRUE(visible(s().button_exit_lit));
    EXPECT_TRUE(repository_bool("Engine - Running"));
    // In the main menu the press itself stops the engine, and the state stays in the main menu.
    hold(INPUT_MOUSE_LEFT);
    frame();
    EXPECT_FALSE(repository_bool("Engine - Running"));
    EXPECT_EQ(g_game_state, GAME_STATE_MAIN_MENU);

    // From the in-game menu, on the release.
    g_repository->set_bool("Engine - Running", true);
    input_->clear();
    start_playing();
    hold(DIK_ESCAPE);
    frame();
    input_->clear();
    move_cursor_to(800, 550);
    // In the in-game menu two frames held leave the engine running; only the release stops it.
    hold(INPUT_MOUSE_LEFT);
    frame();
    frame();
    EXPECT_TRUE(repository_bool("Engine - Running"));
    release(INPUT_MOUSE_LEFT);
    frame();
    EXPECT_FALSE(repository_bool("Engine - Running"));
}

TEST_F(PlayerFrame, InGameMenuResumesAndRestartsOnRelease) {
    start_playing();
    ASSERT_EQ(g_game_state, GAME_STATE_PLAYING);
    EXPECT_FALSE(repository_bool("Debug - Pause Physic"));

    hold(DIK_ESCAPE);
    frame();
    EXPECT_EQ(g_game_state, GAME_STATE_INGAME_MENU);  // opens in the next frame
    input_->clear();
    frame();
    EXPECT_TRUE(repository_bool("Debug - Pause Physic"));
    EXPECT_TRUE(player_->in_menu);
    EXPECT_TRUE(visible(s().background));
    EXPECT_TRUE(visible(s().button_resume_lit));  // the cursor is still over it

    move_cursor_to(700, 400);
    // Held over Resume for a frame nothing happens; the release resumes, unpauses physics and
    // hides the background and cursor.
    hold(INPUT_MOUSE_LEFT);
    frame();
    EXPECT_EQ(g_game_state, GAME_STATE_INGAME_MENU) << "a held button does not count here";
    release(INPUT_MOUSE_LEFT);
    frame();
    EXPECT_EQ(g_game_state, GAME_STATE_PLAYING);
    EXPECT_FALSE(repository_bool("Debug - Pause Physic"));
    EXPECT_FALSE(visible(s().background));
    EXPECT_FALSE(visible(s().cursor));

    // Restart: a life lost and another kind, then the button.
    player_->reset(0);
    player_->set_ball_kind(BALL_METAL);
    place_ball({4, 2, -3});
    hold(DIK_ESCAPE);
    frame();
    input_->clear();
    frame();
    // Over the restart button it lights; a release there needs no press seen in this menu first.
    move_cursor_to(700, 700);
    frame();
    EXPECT_TRUE(visible(s().button_restart_lit));
    release(INPUT_MOUSE_LEFT);
    frame();
    EXPECT_EQ(g_game_state, GAME_STATE_PLAYING);
    // Restart gives back three lives, the marble, the ball at the origin in x and z, every life
    // sprite and running physics.
    EXPECT_EQ(player_->lives, 3);
    EXPECT_EQ(player_->ball_type, BALL_MARBLE);
    EXPECT_FLOAT_EQ(ball_position().x, 0.0f);
    EXPECT_FLOAT_EQ(ball_position().z, 0.0f);
    for (std::uint32_t life : s().life) EXPECT_TRUE(visible(life));
    EXPECT_FALSE(repository_bool("Debug - Pause Physic"));
    EXPECT_FALSE(visible(s().button_restart_lit));
}

TEST_F(PlayerFrame, CursorStaysOnTheScreen) {
    // A move far past the right and top edges: x is held at 1536, y at 0, and the cursor sprite
    // follows the clamped x.
    input_->mouse_dx = 2000;
    input_->mouse_dy = -500;
    frame();
    EXPECT_EQ(player_->cursor_x, 1536);
    EXPECT_EQ(player_->cursor_y, 0);
    TextElement* cursor = player_->get_panel()->get_panel()->element_at(s().cursor);
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->x, 1536);
}

TEST_F(PlayerFrame, WelcomePageHoldsTheBallUntilClosed) {
    move_cursor_to(700, 400);
    hold(INPUT_MOUSE_LEFT);
    frame();
    input_->clear();
    move_cursor_to(1200, 200);  // away from the page
    // Steering is held all through the page, and it reaches the ball only once the page closes.
    hold(DIK_UP);
    // With the start frame, 25 frames have run and the page is still fading in.
    for (int i = 0; i < 24; ++i) frame();
    EXPECT_EQ(player_->page_phase, TUTORIAL_FADE_IN);
    frame();  // the page's 26th frame passes alpha 255
    EXPECT_EQ(player_->page_phase, TUTORIAL_SHOWN);
    EXPECT_EQ(alpha(s().tutorial_page[TUTORIAL_WELCOME]), 255);
    EXPECT_TRUE(body()->forces.empty()) << "the welcome page holds the ball";

    // Return closes the page: it fades out, physics runs again and the held steering acts on the
    // ball at once.
    release(DIK_RETURN);
    frame();
    EXPECT_EQ(player_->page_phase, TUTORIAL_FADE_OUT);
    EXPECT_FALSE(repository_bool("Debug - Pause Physic"));
    EXPECT_FALSE(body()->forces.empty()) << "closing it hands the ball back";
    // Thirty frames finish the fade-out; the tutorial stays on because the check box was never
    // used.
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_FALSE(player_->page_showing);
    EXPECT_FALSE(visible(s().tutorial_page[TUTORIAL_WELCOME]));
    EXPECT_EQ(g_tutorial_enabled, 1);
}

TEST_F(PlayerFrame, PagesShowOnceAndTheCheckBoxEndsTheTutorial) {
    start_playing();
    player_->show_tutorial_page(0);  // the welcome page cannot be asked for
    player_->show_tutorial_page(7);
    EXPECT_FALSE(player_->page_showing);
    EXPECT_EQ(player_->page_number, TUTORIAL_WELCOME);

    player_->show_tutorial_page(TUTORIAL_PUMP);
    EXPECT_TRUE(player_->page_showing);
    // The dropped request is not remembered as shown, so SWITCH can still open later.
    player_->show_tutorial_page(TUTORIAL_SWITCH);  // dropped while a page is open
    EXPECT_EQ(player_->page_number, TUTORIAL_PUMP);

    // Return during the fade-in closes at once, fading out from where it was.
    frame();
    release(DIK_RETURN);
    frame();
    EXPECT_EQ(player_->page_phase, TUTORIAL_FADE_OUT);
    // The fade-out from partway through the fade-in is given at most ten frames.
    for (int i = 0; i < 10 && player_->page_showing; ++i) frame();
    EXPECT_FALSE(player_->page_showing);

    player_->show_tutorial_page(TUTORIAL_PUMP);
    EXPECT_FALSE(player_->page_showing) << "each page once a run";
    player_->show_tutorial_page(TUTORIAL_SWITCH);  // asked again, now it opens
    EXPECT_TRUE(player_->page_showing);
    for (int i = 0; i < 27; ++i) frame();
    ASSERT_EQ(player_->page_phase, TUTORIAL_SHOWN);

    // The check box: twice leaves it ticked, once more and a close ends the tutorial.
    move_cursor_to(110, 1035);
    frame();
    for (int click = 0; click < 3; ++click) {
        release(INPUT_MOUSE_LEFT);
        frame();
    }
    EXPECT_EQ(g_tutorial_keep_showing, 0);
    frame();
    EXPECT_FALSE(visible(s().checkbox_marker));
    move_cursor_to(450, 1000);
    // On the page a press alone closes it; once the fade ends the tutorial is off and CANNON is
    // refused.
    hold(INPUT_MOUSE_LEFT);
    frame();
    input_->clear();
    for (int i = 0; i < 30 && player_->page_showing; ++i) frame();
    EXPECT_EQ(g_tutorial_enabled, 0);
    player_->show_tutorial_page(TUTORIAL_CANNON);
    EXPECT_FALSE(player_->page_showing);
}

TEST_F(PlayerFrame, TutorialOffShowsNoPage) {
    // The set-up is redone so the tutorial setting is written before the level and player are
    // built.
    TearDown();
    PlayerTest::SetUp();
    g_repository->set_bool("Engine - Tutorial", false);
    standard_level();
    make_player();
    move_cursor_to(700, 400);
    hold(INPUT_MOUSE_LEFT);
    frame();
    input_->clear();
    hold(DIK_UP);
    frame();
    EXPECT_FALSE(visible(s().tutorial_page[TUTORIAL_WELCOME]));
    EXPECT_FALSE(body()->forces.empty()) << "no page to hold the ball";
    // Forced off so the refusal below comes from the setting, not from an open page.
    player_->page_showing = false;
    player_->show_tutorial_page(TUTORIAL_SWITCH);
    EXPECT_FALSE(player_->page_showing);
}

TEST_F(PlayerFrame, FinishBannerForFiveSecondsThenTheMainMenu) {
    start_playing();
    player_->reset(0);
    player_->set_ball_kind(BALL_METAL);
    place_ball({0, 2, -10.1f});
    frame();
    EXPECT_TRUE(g_finish_reached);
    EXPECT_TRUE(visible(s().level_complete));
    // Counting starts at the banner's first frame; the main menu comes between 100 and 103 frames
    // later, and 200 bounds the loop.
    int frames = 1;
    while (g_game_state == GAME_STATE_PLAYING && frames < 200) {
        frame();
        ++frames;
    }
    EXPECT_GE(frames, 100);
    EXPECT_LE(frames, 103);
    EXPECT_EQ(g_game_state, GAME_STATE_MAIN_MENU);
    EXPECT_FALSE(visible(s().level_complete));
    // The return to the main menu resets lives, ball kind, ball position and camera, though the
    // menu's sprites appear a frame later.
    EXPECT_EQ(player_->lives, 3);
    EXPECT_EQ(player_->ball_type, BALL_MARBLE);
    EXPECT_FLOAT_EQ(ball_position().z, 0.0f);
    EXPECT_FLOAT_EQ(player_->get_camera()->position.z, 5.0f);
    frame();
    EXPECT_TRUE(visible(s().background)) << "the main menu opens the next frame";
}

TEST_F(PlayerFrame, BannerEndingUnderTheInGameMenuClosesIt) {
    start_playing();
    place_ball({0, 2, -10});
    frame();
    hold(DIK_ESCAPE);
    frame();
    input_->clear();
    while (g_game_state != GAME_STATE_MAIN_MENU) frame();
    // The banner's end sets the in-game menu leaving and hides its button and cursor; the main
    // menu opens the frame after.
    EXPECT_EQ(g_ingame_menu_phase, MENU_PHASE_ENTER);
    EXPECT_FALSE(visible(s().button_resume));
    EXPECT_FALSE(visible(s().cursor));
    frame();
    EXPECT_TRUE(visible(s().background));
    EXPECT_TRUE(player_->in_menu);
}

TEST_F(PlayerFrame, LevelWithoutFinishNeverCompletesAtTheOrigin) {
    TearDown();
    PlayerTest::SetUp();
    // The only marker is a spawn at the origin, so there is no finish point and a ball at the
    // origin does not finish.
    add_spawn({0, 0, 0}, true, 0, BALL_MARBLE, {BALL_MARBLE});
    make_player();
    EXPECT_FALSE(player_->has_finish_point);
    frame();
    EXPECT_FALSE(g_finish_reached);
}

TEST_F(PlayerFrame, NoSteeringOrCameraWhileInACannon) {
    start_playing();
    player_->set_cannon_state(CANNON_STATE_LOADED);
    player_->set_camera_pose(Vector3(1, 2, 3), Vector3(0, 0, 0));
    hold(DIK_UP);
    // Forces left from earlier frames are cleared so any force seen comes from this frame.
    body()->forces.clear();
    frame();
    EXPECT_TRUE(body()->forces.empty());
    EXPECT_FLOAT_EQ(player_->get_camera()->position.x, 1.0f);
}

}  // namespace
}  // namespace player_test
