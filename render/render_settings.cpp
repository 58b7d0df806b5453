#include "render/render_settings.h"

#include "kernel/repository.h"
#include "launcher/settings_file.h"

RenderSettings read_render_settings(const std::string& path) {
    launcher::SettingsFile file;  // starts at the same defaults as ours
    launcher::read_settings_file(path, file);
    RenderSettings settings;
    settings.show_tutorial = file.show_tutorial;
    settings.render_path = file.render_path;
    settings.resolution_index = file.resolution_index;
    settings.texture_quality = file.texture_quality;
    if (settings.resolution_index < 0 || settings.resolution_index > 4) {
        settings.resolution_index = DEFAULT_RESOLUTION_INDEX;
    }
    return settings;
}

void publish_render_settings(const RenderSettings& settings, Repository& repository) {
    const Resolution size = settings.resolution();
    repository.set_number("Render - Resolution X", size.width);
    repository.set_number("Render - Resolution Y", size.height);
    repository.set_bool("Engine - Tutorial", settings.show_tutorial != 0);
    // Stored as read: a negative path or an unknown quality is the reader's to judge.
    repository.set_number("Render - Renderpath", static_cast<std::uint32_t>(settings.render_path));
    repository.set_number("Render - TextureQuality",
                          static_cast<std::uint32_t>(settings.texture_quality));
}
