/*
 * Brings the modules up through global pointers, runs the main loop, and forwards every
 * live-object query to the LiveObjects it owns. init does its work only until run has started: it
 * binds the interfaces, makes the frame timer and publishes it in the Repository, then brings up
 * the platform, the server window, the game, the run mode, physics, and then render, engine and
 * target. run loops while `running` holds: each pass pumps platform messages, runs one frame, then
 * hands the pass's start and end times to the timer. The loop ends on a close message, on a frame
 * that returns false, or when the Repository's "Engine - Running" turns false.
 */
#include "kernel/core_interface.h"

#include <cstring>
#include <string>

#include "game/target_interface.h"
#include "kernel/debug_gui.h"
#include "kernel/frame_timer.h"
#include "kernel/game_interface.h"
#include "kernel/interfaces.h"
#include "kernel/log.h"
#include "kernel/repository.h"
#include "kernel/setup_script.h"
#include "physic/physic_interface.h"
#include "platform/platform_interface.h"
#include "render/render_interface.h"
#include "scene/engine_interface.h"
#include "scene/live_objects.h"

// Global, so the mode can be read without a core pointer; the constructor resets it to none.
RunMode g_run_mode = RUN_MODE_NONE;

// Matches are exact and case-sensitive: "Game", null or any other string gives RUN_MODE_NONE.
RunMode run_mode_from_string(const char* mode) {
    if (mode == nullptr) return RUN_MODE_NONE;
    if (std::strcmp(mode, "server") == 0) return RUN_MODE_SERVER;
    if (std::strcmp(mode, "game") == 0) return RUN_MODE_GAME;
    if (std::strcmp(mode, "gamehost") == 0) return RUN_MODE_GAMEHOST;
    return RUN_MODE_NONE;
}

CoreInterface::CoreInterface() : objects(std::make_unique<LiveObjects>()) {
    g_run_mode = RUN_MODE_NONE;
}

CoreInterface::~CoreInterface() {
    // The timer goes with us; nobody may find it through the Repository.
    if (timer && g_repository != nullptr) g_repository->set_pointer("Engine - Timer", nullptr);
}

std::uint32_t CoreInterface::init(Kernel* kernel, RunMode mode) {
    // first_run is cleared only by run, so once the loop has started a later init returns
    // RESULT_OK and does nothing.
    if (!first_run) return RESULT_OK;

    bind_interfaces(kernel);
    timer = std::make_unique<FrameTimer>();
    // Other modules find the timer by this name; the destructor clears the entry before the timer
    // is freed.
    if (g_repository != nullptr) g_repository->set_pointer("Engine - Timer", timer.get());

    if (g_target != nullptr) g_target->init(g_repository);

    if (g_platform == nullptr) {
        // The loop cannot pump, time or sleep without a platform.
        morvel::trace::error("Could NOT create Platform Interface");
        return RESULT_FAIL;
    }
    // The platform comes before the server window and the loop, which make windows, pump messages
    // and read time through it.
    g_platform->init(g_kernel);

    std::string server_script;
    if (g_repository != nullptr)
        g_repository->get_string("Setup - Server Script File", &server_script);
    server_setup = std::make_unique<ServerSetup>();
    server_setup->load(server_script.c_str());
    if (server_setup->is_display_active()) {
        // Width and height are fitted in place to the display before the window is made from them.
        fit_window_to_display(g_platform, server_script.c_str(), &server_setup->width,
                              &server_setup->height);
        const std::string title = server_setup->get_title();
        g_platform->create_window(WINDOW_ID_SERVER, title.c_str(), 0, 0, server_setup->get_width(),
                                  server_setup->get_height());
    }

    if (g_game != nullptr && g_game->init(g_kernel) == RESULT_FAIL) {
        morvel::trace::error("FAILD to initalize Game Process");
        return RESULT_FAIL;
    }

    // The run mode is set after the game's init, so activate reaches a game that has started;
    // server mode shows the window made above.
    set_run_mode(mode);

    if (g_physic != nullptr) g_physic->init(g_kernel);

    // Render, engine and target come up only when a game or editor module exists; a render failure
    // ends init, while a missing engine or target does not.
    if (g_game != nullptr || g_editor != nullptr) {
        if (g_render == nullptr || g_render->init(g_kernel) == RESULT_FAIL) {
            morvel::trace::error("FAILD to initalize Render Engine");
            return RESULT_FAIL;
        }
        if (g_engine != nullptr) g_engine->init(g_kernel);
        if (g_target != nullptr) {
            g_target->bind(g_kernel);
            g_target->start(0);
        }
        if (g_engine != nullptr) g_engine->register_engine_types();
    }

    if (g_render != nullptr) {
        g_render->define_particle_effects();
        if (g_debug_gui != nullptr) g_render->add_text_panel(g_debug_gui->get_panel());
    }
    return RESULT_OK;
}

void CoreInterface::set_run_mode(RunMode mode) {
    switch (mode) {
        case RUN_MODE_SERVER:
            if (server_setup && server_setup->is_display_active() && g_platform != nullptr)
                g_platform->show_window(WINDOW_ID_SERVER);
            g_run_mode = RUN_MODE_SERVER;
            break;
        case RUN_MODE_GAME:
        case RUN_MODE_GAMEHOST:
            // Without a game module a game mode is refused and g_run_mode keeps its previous
            // value.
            if (g_game != nullptr) {
                g_game->activate();
                g_run_mode = mode;
            }
            break;
        default:
            // The editor mode has no module in this program.
            break;
    }
}

RunMode CoreInterface::get_run_mode() { return g_run_mode; }

std::uint32_t CoreInterface::run() {
    // The first call arms the loop; from here on init returns early.
    if (first_run) {
        first_run = false;
        running = true;
    }
    // Without a platform or a timer, as when init failed before making them, run returns at once.
    if (g_platform == nullptr || !timer) return RESULT_OK;
    while (running) {
        const std::uint32_t t0 = g_platform->get_time_ms();
        pump_messages();
        // The frame gets the sum of the timer's dt and sleep as they stood after the previous
        // pass.
        frame(timer->dt + timer->sleep);
        // t1 is read after the frame, so the timer sees the time that this pass's messages and
        // frame took.
        const std::uint32_t t1 = g_platform->get_time_ms();
        timer->update(t0, t1);
    }
    return RESULT_OK;
}

std::uint32_t CoreInterface::shutdown() {
    if (g_target != nullptr) g_target->shutdown();
    if (g_game != nullptr) g_game->shutdown();
    return RESULT_OK;
}

void CoreInterface::frame(float dt) {
    // Server mode skips the frame and never re-reads "Engine - Running", so only a close message
    // from pump_messages ends its loop.
    if (g_run_mode == RUN_MODE_SERVER) return;
    if (!dispatch_frame(dt)) {
        running = false;
        return;
    }
    // Any module can end the loop by setting "Engine - Running" to false; it is read after each
    // frame that succeeded, and with no Repository running stays true.
    read_running_flag();
}

bool CoreInterface::dispatch_frame(float dt) {
    // A game mode with no game module, or any other mode, counts as a successful frame.
    if ((g_run_mode == RUN_MODE_GAME || g_run_mode == RUN_MODE_GAMEHOST) && g_game != nullptr)
        return g_game->frame(dt);
    return true;
}

void CoreInterface::pump_messages() {
    if (g_platform == nullptr) return;
    // The Repository flag is cleared too, so read_running_flag cannot turn the loop back on after
    // a close.
    if (g_platform->pump_messages() == PLATFORM_MSG_CLOSE) {
        running = false;
        if (g_repository != nullptr) g_repository->set_bool("Engine - Running", false);
    }
}

bool CoreInterface::quit_requested() {
    // Once set, the answer stays true without asking the platform again.
    if (quitting) return true;
    if (g_platform == nullptr || !g_platform->quit_pending()) return false;
    quitting = true;
    if (g_repository != nullptr) g_repository->set_bool("Engine - Running", false);
    return true;
}

void CoreInterface::read_running_flag() {
    bool value = true;
    if (g_repository != nullptr) g_repository->get_bool("Engine - Running", &value);
    running = value;
}

// The object calls below forward unchanged to the LiveObjects made in the constructor.
ObjectList* CoreInterface::get_object_list() const { return objects->get_object_list(); }

void CoreInterface::add_object(EngineObject* object) { objects->add_object(object); }

std::uint32_t CoreInterface::set_object_list(ObjectList* list) {
    const std::uint32_t result = objects->set_object_list(list);
    // A level load of several seconds must not reach the next frame.
    if (timer) timer->reset = true;
    return result;
}

void CoreInterface::begin_iteration() { objects->begin_iteration(); }
EngineObject* CoreInterface::next_object() { return objects->next_object(); }
void CoreInterface::end_iteration() { objects->end_iteration(); }
EngineObject* CoreInterface::find_tagged_object(std::uint16_t tag) {
    return objects->find_tagged_object(tag);
}
EngineObject* CoreInterface::find_object_by_id(std::uint16_t object_id) {
    return objects->find_object_by_id(object_id);
}
void CoreInterface::find_nearest_of_type(EngineObject* from, std::uint32_t type_id,
                                         EngineObject** out, float* distance) {
    objects->find_nearest_of_type(from, type_id, out, distance);
}
std::uint16_t CoreInterface::find_objects_near_point(EngineObject* asker, const Vector3* point,
                                                     float radius, bool skip_static) {
    return objects->find_objects_near_point(asker, point, radius, skip_static);
}
std::uint16_t CoreInterface::find_objects_near_part(EngineObject* asker, float radius,
                                                    std::uint32_t part, bool skip_static) {
    return objects->find_objects_near_part(asker, radius, part, skip_static);
}
void CoreInterface::reset_objects(std::uint32_t arg) { objects->reset_objects(arg); }
