/*
 * Runs the game mode. init binds the module pointers. On its first call only, it loads the game
 * script, builds the window from its settings and starts sound and input on that window. Every
 * call then takes the timer and pause flag from the Repository. frame pumps messages, reads input
 * and updates the task, then runs the locked row's physics substeps and renders. It then moves the
 * sound listener to the tagged player and the active camera, and returns whether to go on.
 * activate_task swaps the current task for a new object from the Kernel.
 */
#include "kernel/game_interface.h"

#include <string>

#include "game/target_interface.h"
#include "input/input_code.h"
#include "input/input_interface.h"
#include "kernel/core_interface.h"
#include "kernel/frame_timer.h"
#include "kernel/interfaces.h"
#include "kernel/kernel.h"
#include "kernel/repository.h"
#include "kernel/setup_script.h"
#include "physic/physic_interface.h"
#include "physic/physic_object.h"
#include "platform/platform_interface.h"
#include "render/render_interface.h"
#include "scene/engine_interface.h"
#include "scene/engine_object.h"
#include "scene/object_parts.h"
#include "scene/task.h"
#include "sound/sound_interface.h"

GameInterface::GameInterface() = default;
GameInterface::~GameInterface() = default;

std::uint32_t GameInterface::init(Kernel* kernel) {
    // Later calls skip the script, window, sound and input, so those are made once per object;
    // running and the Repository pointers are refreshed on every call.
    if (first_init) {
        bind_interfaces(kernel);
        std::string script;
        if (g_repository != nullptr) g_repository->get_string("Setup - Game Script File", &script);
        game_setup = std::make_unique<GameSetup>();
        game_setup->load(script.c_str());
        GameSetup* settings = game_setup->get_settings();

        if (g_platform != nullptr) {
            // Both the window size and the full-screen resolution are adjusted in place by
            // fit_window_to_display before either is used.
            fit_window_to_display(g_platform, script.c_str(), &settings->width, &settings->height);
            fit_window_to_display(g_platform, script.c_str(), &settings->resolution_x,
                                  &settings->resolution_y);
            // Full screen uses the resolution and colour bits; a window uses width and height at
            // 0, 0.
            if (settings->fullscreen) {
                g_platform->create_fullscreen_window(WINDOW_ID_GAME, settings->title.c_str(),
                                                     settings->resolution_x, settings->resolution_y,
                                                     settings->color_bits);
            } else {
                g_platform->create_window(WINDOW_ID_GAME, settings->title.c_str(), 0, 0,
                                          settings->width, settings->height);
                // Keep the script's full-screen mode for a later switch
                // without changing the display now.
                DisplayMode* request = nullptr;
                if (g_platform->get_display_mode_request(&request) == RESULT_OK &&
                    request != nullptr) {
                    // Only a field that differs marks the request changed, so a request that
                    // already matches the script is handed back unchanged.
                    if (request->width != settings->resolution_x ||
                        request->height != settings->resolution_y) {
                        request->width = settings->resolution_x;
                        request->height = settings->resolution_y;
                        request->changed = true;
                    }
                    if (request->bits != settings->color_bits) {
                        request->bits = settings->color_bits;
                        request->changed = true;
                    }
                    g_platform->apply_display_mode_request(request, false);
                }
            }
        }
        // Null without a platform; sound and input are still initialised with it.
        void* window =
            g_platform != nullptr ? g_platform->get_window_handle(WINDOW_ID_GAME) : nullptr;
        if (g_sound != nullptr) g_sound->init(window);
        if (g_input != nullptr) g_input->init(kernel, window, true, true, true);
        first_init = false;
    }
    running = true;
    // Cleared first so a missing Repository leaves no timer from an earlier init.
    timer = nullptr;
    if (g_repository != nullptr) {
        void* address = nullptr;
        g_repository->get_pointer("Engine - Timer", &address);
        timer = static_cast<FrameTimer*>(address);
        address = nullptr;
        // A reference to the live value, so a change to the flag takes effect on the next frame.
        g_repository->get_ref("Debug - Pause Physic", &address);
        pause = static_cast<const bool*>(address);
    }
    return RESULT_OK;
}

std::uint32_t GameInterface::shutdown() {
    if (g_sound != nullptr) g_sound->shutdown();
    return RESULT_OK;
}

std::uint32_t GameInterface::activate() {
    if (g_platform != nullptr) g_platform->show_window(WINDOW_ID_GAME);
    return RESULT_OK;
}

std::uint32_t GameInterface::deactivate() {
    if (g_platform == nullptr) return RESULT_OK;
    // The renderer's screen mode is set only in full screen, before the window is hidden.
    if (g_platform->is_fullscreen() && g_render != nullptr) g_render->set_screen_mode(2, false);
    g_platform->hide_window(WINDOW_ID_GAME);
    return RESULT_OK;
}

bool GameInterface::frame(float dt) {
    // A close seen here does not stop this frame; the rest of it still runs, and the false comes
    // back at its end.
    if (g_platform != nullptr && g_platform->pump_messages() == PLATFORM_MSG_CLOSE) running = false;

    if (g_input != nullptr) {
        g_input->update_keyboard();
        g_input->update_mouse();
        g_input->update_joystick();
    }
    if (g_target != nullptr) g_target->begin_frame();
    if (task != nullptr) task->update(dt);

    // Read once per frame. While physics is paused, a frame that sees this key's release runs all
    // of the row's substeps, so one step advances one whole frame.
    const bool step =
        g_engine != nullptr && g_engine->get_key_state(DIK_ADD, INPUT_STATE_RELEASED, true);

    // Without a timer the default row applies: index 3, four substeps of 0.0125 s.
    const LockedTimeEntry& row =
        timer != nullptr ? timer->current_row() : locked_time_row(LOCKED_TIME_DEFAULT_INDEX);
    auto remaining = static_cast<std::uint16_t>(row.substeps);
    // first is true only for the first substep of a new frame. remaining is passed after the
    // decrement: with four substeps it goes 3, 2, 1, 0, so the last substep gets 0.
    bool first = timer != nullptr && timer->new_frame;
    const bool paused = pause != nullptr && *pause;
    // A close asked for during the frame (a long level load, long steps) ends it here.
    auto quitting = [] { return g_core != nullptr && g_core->quit_requested(); };
    if (g_physic != nullptr) {
        while (!(paused && !step) && remaining != 0 && !quitting()) {
            --remaining;
            g_physic->update(row.substep_time, first, remaining);
            first = false;
        }
    }
    // A quit skips rendering and makes frame return false; the listener, sound and end_frame still
    // run.
    if (quitting())
        running = false;
    else if (g_render != nullptr)
        g_render->render(dt);
    update_listener();
    if (g_sound != nullptr) g_sound->update();
    if (g_target != nullptr) g_target->end_frame();
    return running;
}

void GameInterface::update_listener() {
    if (g_core == nullptr || g_sound == nullptr) return;
    // When find_tagged_object(1) gives null, the listener keeps its position, orientation and
    // velocity.
    EngineObject* player = g_core->find_tagged_object(1);
    if (player == nullptr) return;

    Vector3 position(0.0f, 0.0f, 0.0f);
    ObjectParts* parts = player->parts;
    if (parts != nullptr && parts->part_count > 0 && !parts->world_transforms.empty()) {
        const Matrix4& world = parts->world_transforms[0];
        // Elements 12 to 14 of the first world transform are taken as the position. A player
        // without parts or transforms puts the listener at the origin.
        position = Vector3(world.m[12], world.m[13], world.m[14]);
    }
    g_sound->set_listener_position(&position);

    // Without a camera, or one with no parts yet, the listener keeps its
    // last orientation rather than reading through null.
    void* camera_address = nullptr;
    if (g_repository != nullptr) g_repository->get_pointer("Active - Camera", &camera_address);
    auto* camera = static_cast<EngineObject*>(camera_address);
    if (camera != nullptr && camera->parts != nullptr && camera->parts->part_count > 0 &&
        !camera->parts->world_transforms.empty()) {
        const Matrix4& view = camera->parts->world_transforms[0];
        // Up comes from elements 4 to 6 and front from 8 to 10 of the camera's first transform.
        const Vector3 up(view.m[4], view.m[5], view.m[6]);
        const Vector3 front(view.m[8], view.m[9], view.m[10]);
        g_sound->set_listener_orientation(&up, &front);
    }

    Vector3 velocity(0.0f, 0.0f, 0.0f);
    // The velocity stays zero when the player has no physics object.
    if (parts != nullptr && parts->physic != nullptr)
        parts->physic->get_linear_velocity(&velocity, 0);
    g_sound->set_listener_velocity(&velocity);
}

std::uint32_t GameInterface::activate_task(std::uint32_t type_id) {
    if (g_kernel == nullptr) return RESULT_FAIL;
    // The result is taken as a ModuleInterface, as the factory rule requires. The dynamic_cast
    // then refuses a type that is not a Task, leaving the current task running.
    auto* object = static_cast<ModuleInterface*>(g_kernel->create_object(type_id));
    Task* next = dynamic_cast<Task*>(object);
    if (next == nullptr) return RESULT_FAIL;
    // The old task is stopped before the new one starts; it is not deleted here, since its factory
    // owns it.
    if (task != nullptr) task->stop();
    task = next;
    task->start();
    return RESULT_OK;
}
