#include "bench/game/level5_session.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>

#include "game/player.h"
#include "game/player_screen.h"
#include "game/player_state.h"
#include "game/target_interface.h"
#include "input/input_code.h"
#include "kernel/interfaces.h"
#include "physic/physic_object.h"
#include "render/render_interface.h"
#include "scene/matrix4.h"
#include "scene/object_parts.h"
#include "scene/vector3.h"
#include "tests/fixtures/scripted_input.h"

namespace bench {
namespace {

namespace fs = std::filesystem;

constexpr float FRAME_TIME = 0.05f;  // the game's locked frame time
constexpr std::uint32_t RESOLUTION_1024_768 = 2;
constexpr std::uint32_t TEXTURE_QUALITY_HALF = 1;  // the launcher's default
// Where the main menu's start button is, in the cursor's screen space.
constexpr std::int32_t START_BUTTON_X = 700, START_BUTTON_Y = 350;
// The course stops this far before the finish point, out of the finish's
// reach: reaching it would end play after the banner.
constexpr float STOP_BEFORE_FINISH = 4.0f * FINISH_DISTANCE;

// The folder of the running program, where the build puts the archive.
fs::path program_folder() {
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::current_path() : self.parent_path();
}

void write_settings(const fs::path& file, std::uint32_t path) {
    unsigned char record[13] = {0};  // tutorial off: a returning player
    auto put = [&](int at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) record[at + i] = static_cast<unsigned char>(v >> (8 * i));
    };
    put(1, path);
    put(5, RESOLUTION_1024_768);
    put(9, TEXTURE_QUALITY_HALF);
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(record), 13);
}

float distance(const Vector3& a, const Vector3& b) { return vector3_length(vector3_sub(b, a)); }

}  // namespace

Level5Session::Level5Session(std::uint32_t path, RenderDevice::DeviceMaker maker) {
    RenderDevice::set_device_maker(maker);
    const fs::path bin = program_folder();
    if (!fs::exists(bin / "kelvane.bod")) {
        failure_ = "no kelvane.bod beside the program in " + bin.string();
        return;
    }
    previous_ = fs::current_path();
    folder_ = fs::temp_directory_path() / ("zorels_bench_" + std::to_string(getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    for (const char* file : {"kelvane.bod", "tex_sizes.cfg"})
        if (fs::exists(bin / file)) fs::create_symlink(bin / file, folder_ / file);
    write_settings(folder_ / "settings.cfg", path);
    fs::current_path(folder_);
    failure_ = host_.bring_up(true);
    core_ = host_.core();
    input_ = host_.input();
    if (!failure_.empty()) return;
    // The device check never chooses the high-end path; it is put in place
    // before the level loads.
    if (path == RENDER_PATH_HIGHEND &&
        (g_render == nullptr || g_render->use_render_path(path) != RESULT_OK)) {
        failure_ = "the high-end path could not be put in place";
        return;
    }
    // The first frame loads level 5 and opens the main menu over it.
    frame();
    if (g_target == nullptr || g_target->player == nullptr) {
        failure_ = "level 5 did not load";
        return;
    }
    read_course();
}

Level5Session::~Level5Session() {
    host_.shut_down();
    if (!previous_.empty()) fs::current_path(previous_);
    if (!folder_.empty()) {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
}

void Level5Session::frame() {
    core_->frame(FRAME_TIME);
    input_->mouse_dx = input_->mouse_dy = 0;
}

void Level5Session::start_play() {
    Player* player = g_target->player;
    // Onto the start button in one frame, pressed in the next.
    input_->mouse_dx = START_BUTTON_X - player->cursor_x;
    input_->mouse_dy = START_BUTTON_Y - player->cursor_y;
    frame();
    input_->states[INPUT_MOUSE_LEFT] = INPUT_STATE_HELD;
    frame();
    input_->states.clear();
    if (g_game_state != GAME_STATE_PLAYING) failure_ = "the start button did not start play";
}

void Level5Session::read_course() {
    const Player& player = *g_target->player;
    course_.clear();
    if (player.first_spawn != nullptr) course_.push_back(player.first_spawn->pos);
    // Checkpoints are made current in the order of their ids.
    for (const auto& [id, spawn] : player.checkpoints)
        if (spawn != nullptr && spawn != player.first_spawn) course_.push_back(spawn->pos);
    if (player.has_finish_point && !course_.empty()) {
        const Vector3 from = course_.back();
        const float length = distance(from, player.finish_point);
        const float keep = length > STOP_BEFORE_FINISH ? (length - STOP_BEFORE_FINISH) / length : 0;
        course_.push_back(vector3_lerp(from, player.finish_point, keep));
    }
}

float Level5Session::course_length() const {
    float length = 0;
    for (std::size_t i = 1; i < course_.size(); ++i) length += distance(course_[i - 1], course_[i]);
    return length;
}

void Level5Session::place_ball_on_course(float fraction) {
    if (course_.empty()) return;
    float left = std::clamp(fraction, 0.0f, 1.0f) * course_length();
    Vector3 at = course_.back();
    for (std::size_t i = 1; i < course_.size(); ++i) {
        const float leg = distance(course_[i - 1], course_[i]);
        if (left <= leg && leg > 0) {
            at = vector3_lerp(course_[i - 1], course_[i], left / leg);
            break;
        }
        left -= leg;
    }
    Player& player = *g_target->player;
    if (player.parts == nullptr) return;
    Matrix4 m;
    matrix4_translation(&m, at.x, at.y, at.z);
    if (!player.parts->world_transforms.empty()) player.parts->world_transforms[0].assign(m);
    if (player.parts->physic != nullptr) {
        player.parts->physic->reset_body(&m, 0);
        // Carried, not fallen: the fall check measures from here.
        player.parts->physic->set_last_contact_height(0, at.y);
    }
}

}  // namespace bench
