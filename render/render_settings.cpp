#include "render/render_settings.h"

#include "kernel/log.h"
#include "kernel/repository.h"
#include "launcher/settings_file.h"

RenderSettings read_render_settings(const std::string& path) {
    launcher::SettingsFile file;  // starts at the same defaults as ours
    // A missing file is the usual first run and goes unsaid.
    FileReadResult why = FileReadResult::OK;
    if (launcher::read_settings_file(path, file, &why) == launcher::SettingsReadResult::UNREADABLE)
        morvel::trace::error("Settings file \"%s\" %s; using the default settings", path.c_str(),
                             describe(why));
    return render_settings_from(file);
}

RenderSettings render_settings_from(const launcher::SettingsFile& file) {
    RenderSettings settings;
    settings.show_tutorial = file.show_tutorial;
    settings.render_path = file.render_path;
    settings.resolution_index = file.resolution_index;
    settings.texture_quality = file.texture_quality;
    if (settings.resolution_index < 0 || settings.resolution_index > 4) {
        settings.resolution_index = DEFAULT_RESOLUTION_INDEX;
    }
    // A path above the device's is capped at render start-up; one below the
    // first path would leave no renderer at all, so it becomes the first.
    if (settings.render_path < 0) settings.render_path = 0;
    return settings;
}

void publish_render_settings(const RenderSettings& settings, Repository& repository) {
    const Resolution size = settings.resolution();
    repository.set_number("Render - Resolution X", size.width);
    repository.set_number("Render - Resolution Y", size.height);
    repository.set_bool("Engine - Tutorial", settings.show_tutorial != 0);
    // An unknown quality is stored as read: the texture loader judges it.
    repository.set_number("Render - Renderpath", static_cast<std::uint32_t>(settings.render_path));
    repository.set_number("Render - TextureQuality",
                          static_cast<std::uint32_t>(settings.texture_quality));
}
