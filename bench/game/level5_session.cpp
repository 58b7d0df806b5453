#include "bench/game/level5_session.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "game/player.h"
#include "game/player_screen.h"
#include "game/player_state.h"
#include "game/target_interface.h"
#include "kernel/interfaces.h"
#include "launcher/settings_file.h"
#include "physic/physic_object.h"
#include "render/render_interface.h"
#include "scene/matrix4.h"
#include "scene/object_parts.h"
#include "scene/vector3.h"

namespace bench {
namespace {

namespace fs = std::filesystem;

constexpr std::int32_t RESOLUTION_1024_768 = 2;
constexpr std::int32_t TEXTURE_QUALITY_HALF = 1;  // the launcher's default
// The course stops this far before the finish point, out of the finish's
// reach: reaching it would end play after the banner.
constexpr float STOP_BEFORE_FINISH = 4.0f * FINISH_DISTANCE;

// The folder of the running program, where the build puts the archive.
fs::path program_folder() {
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::current_path() : self.parent_path();
}

float distance(const Vector3& a, const Vector3& b) { return vector3_length(vector3_sub(b, a)); }

}  // namespace

Level5Session::Level5Session(std::uint32_t path, RenderDevice::DeviceMaker maker) {
    RenderDevice::set_device_maker(maker);
    const fs::path bin = program_folder();
    folder_ = fs::temp_directory_path() / ("zorels_bench_" + std::to_string(getpid()));
    fs::remove_all(folder_);
    launcher::SettingsFile settings;
    settings.show_tutorial = 0;  // a returning player
    settings.render_path = static_cast<std::int32_t>(path);
    settings.resolution_index = RESOLUTION_1024_768;
    settings.texture_quality = TEXTURE_QUALITY_HALF;
    failure_ = host_.enter_folder(bin, folder_, settings);
    if (!failure_.empty()) return;
    failure_ = host_.bring_up(true);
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
    if (!folder_.empty()) {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
}

void Level5Session::frame() { host_.frame(); }

void Level5Session::start_play() {
    host_.click_start(*g_target->player);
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
