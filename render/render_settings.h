#pragma once
// The launcher's choices as the render module uses them: read once from
// "settings.cfg" at render start-up and published in the Repository.

#include <cstdint>
#include <string>

class Repository;
namespace launcher {
struct SettingsFile;
}

struct Resolution {
    std::uint32_t width;
    std::uint32_t height;
};

// Indexed by the settings' resolution position; the launcher lists the same five.
inline constexpr Resolution RESOLUTION_TABLE[5] = {
    {640, 480}, {800, 600}, {1024, 768}, {1280, 1024}, {1600, 1200}};
inline constexpr std::int32_t DEFAULT_RESOLUTION_INDEX = 2;

struct RenderSettings {
    std::uint8_t show_tutorial = 1;
    std::int32_t render_path = 1;
    std::int32_t resolution_index = DEFAULT_RESOLUTION_INDEX;
    std::int32_t texture_quality = 1;

    Resolution resolution() const { return RESOLUTION_TABLE[resolution_index]; }
};

// Reads the file over the defaults (a missing file, or a field cut short,
// keeps them, without a message), brings an unknown resolution back to
// 1024 x 768 and a negative render path up to the first path. The texture
// quality stays as read.
RenderSettings read_render_settings(const std::string& path);
// The same from a record already read.
RenderSettings render_settings_from(const launcher::SettingsFile& file);

// "Render - Resolution X", "Render - Resolution Y", "Engine - Tutorial",
// "Render - Renderpath", "Render - TextureQuality", in that order.
void publish_render_settings(const RenderSettings& settings, Repository& repository);
