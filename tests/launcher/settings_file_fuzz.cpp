// Any bytes as "settings.cfg", read by both of its readers: the launcher,
// which shows the record in its dialog and writes back what it read, and the
// game's render start-up, which turns it into a screen size, a render path
// and a texture quality.

#include <cstddef>
#include <cstdint>
#include <span>

#include "fake_dialog_view.h"
#include "kernel/repository.h"
#include "launcher/launcher_resources.h"
#include "launcher/settings_dialog.h"
#include "launcher/settings_file.h"
#include "render/render_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);

    // The launcher: a whole record round-trips; the dialog keeps what it
    // does not offer, so quitting writes back exactly what was read.
    launcher::SettingsFile read;
    const launcher::SettingsReadResult result = launcher::decode_settings(bytes, read);
    if (result == launcher::SettingsReadResult::OK) {
        const auto again = launcher::encode_settings(read);
        for (std::size_t i = 0; i < again.size(); ++i)
            if (again[i] != bytes[i]) __builtin_trap();
    }
    launcher::SettingsFile shown = read;
    launcher::SettingsDialog handler(shown, [] {});
    FakeDialogView view(handler);
    view.open();
    view.user_clicks(launcher::IDC_QUIT);
    if (!(shown == read)) __builtin_trap();

    // The game, which reads the file with the launcher's own reader and the
    // same defaults: the size comes from the table and the render path
    // names a renderer.
    const RenderSettings settings = render_settings_from(read);
    if (settings.resolution_index < 0 || settings.resolution_index > 4) __builtin_trap();
    if (settings.render_path < 0) __builtin_trap();
    Repository repository;
    repository.add_default_variables(nullptr);
    publish_render_settings(settings, repository);
    return 0;
}
