#pragma once
// Level 5 run as a player plays it: the whole program on the packed archive,
// its own input module fed by a player's hands, the fixed frame time. A
// steering hand drives the ball toward points as a player does with the
// arrow keys: it watches the ball and the view and holds the keys that push
// the ball's speed toward the wanted one.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "game/player.h"
#include "game/player_state.h"
#include "game/target_interface.h"
#include "kernel/repository.h"
#include "physic/physic_object.h"
#include "scene/camera.h"
#include "tests/fixtures/player_hands.h"
#include "tests/fixtures/program_run.h"

namespace course {

struct Flat {
    float x = 0.0f, z = 0.0f;
};

class CourseRun : public fixtures::ProgramRun {
protected:
    void SetUp() override { start_program(folder(), false, false); }
    void TearDown() override {
        hands_.release_all();
        ProgramRun::TearDown();
    }
    virtual const char* folder() const = 0;

    Player* player() const { return g_target != nullptr ? g_target->player : nullptr; }
    Vector3 ball() const { return ProgramRun::ball(player()); }
    Vector3 velocity() const {
        Vector3 v;
        player()->parts->physic->get_linear_velocity(&v, 0);
        return v;
    }
    static bool running() {
        bool value = false;
        g_repository->get_bool("Engine - Running", &value);
        return value;
    }

    // The first frame loads the level under the main menu; the cursor goes
    // onto the start button and the left button is pressed and let go.
    void start_game() {
        frame();
        ASSERT_NE(player(), nullptr);
        ASSERT_EQ(g_game_state, GAME_STATE_MAIN_MENU);
        click(fixtures::START_BUTTON.x, fixtures::START_BUTTON.y);
        ASSERT_EQ(g_game_state, GAME_STATE_PLAYING);
    }
    void click(std::int32_t x, std::int32_t y) {
        fixtures::PlayerHands::move_mouse(x - player()->cursor_x, y - player()->cursor_y);
        frame();
        fixtures::PlayerHands::left_button(true);
        frame();
        fixtures::PlayerHands::left_button(false);
        frame();
    }

    // The ball, as `kind`, set down at rest at a point; it last touched ground
    // there. For checks of one stage, without playing the ones before it.
    void place_ball(Vector3 at, std::uint32_t kind) {
        Player* p = player();
        p->set_ball_kind(kind);
        Matrix4 pose;
        matrix4_translation(&pose, at.x, at.y, at.z);
        p->parts->physic->reset_body(&pose, 0);
        p->parts->physic->set_last_contact_height(0, at.y);
        frame(2);
    }

    // The arrow keys push along the compass direction nearest the view's
    // heading (up) and across it (left); the same choice the controller makes.
    void key_axes(Flat* ahead, Flat* left) const {
        float pitch = 0.0f, yaw = 0.0f, roll = 0.0f;
        player()->get_camera()->get_rotation(&pitch, &yaw, &roll);
        const Flat heading{-std::sin(yaw), std::cos(yaw)};
        const float r = std::sqrt(0.5f);
        const Flat compass[8] = {{0, 1},  {1, 0}, {-1, 0},  {0, -1},
                                 {-r, r}, {r, r}, {-r, -r}, {r, -r}};
        Flat best = compass[0];
        float best_dot = -2.0f;
        for (const Flat& d : compass) {
            const float dot = d.x * heading.x + d.z * heading.z;
            if (dot > best_dot) best_dot = dot, best = d;
        }
        *ahead = best;
        *left = {-best.z, best.x};
    }

    // One frame of steering toward `target`, wanting at most `top_speed`
    // (slower near the target); returns the distance left.
    float steer(Flat target, float top_speed = 1.6f) {
        const Vector3 p = ball(), v = velocity();
        const float ex = target.x - p.x, ez = target.z - p.z;
        const float distance = std::hypot(ex, ez);
        const float speed = std::min(top_speed, 1.5f * distance);
        const float wx = distance > 1e-4f ? ex / distance * speed : 0.0f;
        const float wz = distance > 1e-4f ? ez / distance * speed : 0.0f;
        Flat ahead, left;
        key_axes(&ahead, &left);
        const float along = (wx - v.x) * ahead.x + (wz - v.z) * ahead.z;
        const float across = (wx - v.x) * left.x + (wz - v.z) * left.z;
        std::set<SDL_Scancode> keys;
        const float dead = 0.08f;
        if (along > dead) keys.insert(SDL_SCANCODE_UP);
        if (along < -dead) keys.insert(SDL_SCANCODE_DOWN);
        if (across > dead) keys.insert(SDL_SCANCODE_LEFT);
        if (across < -dead) keys.insert(SDL_SCANCODE_RIGHT);
        hands_.keys(keys);
        frame();
        return distance;
    }
    // Steers until the ball's centre is within `near` of the target (flat
    // distance) and slower than `slow`, or the frames run out; the keys are
    // let go at the end.
    bool drive_to(Flat target, float near = 0.15f, int frames = 400, float top_speed = 1.6f,
                  float slow = 10.0f) {
        for (int i = 0; i < frames; ++i) {
            const Vector3 v = velocity();
            if (steer(target, top_speed) < near && std::hypot(v.x, v.z) < slow) {
                hands_.release_all();
                return true;
            }
        }
        hands_.release_all();
        return false;
    }
    // Frames until `done` holds or the count runs out, with the hands as they are.
    template <class Done>
    bool wait_for(Done done, int frames) {
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            frame();
        }
        return done();
    }

    fixtures::PlayerHands hands_;
};

}  // namespace course
