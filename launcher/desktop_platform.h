#pragma once

#include "launcher/gpu_version_source.h"
#include "launcher/launcher_platform.h"

namespace launcher {

// The launcher's services on this desktop: the gpu layer for the version
// check, the dialog backend for windows, messages, addresses and programs.
class DesktopPlatform : public LauncherPlatform {
public:
    // Connects to the display; without one, messages go to standard error.
    DesktopPlatform();

    VersionSource& version_source() override;
    bool has_display() override;
    void show_message(const std::string& text, const std::string& caption) override;
    int run_dialog(const dialog::DialogTemplate& dialog_template,
                   dialog::DialogHandler& handler) override;
    void drain_events() override;
    std::optional<std::string> executable_path() override;
    bool start_program(const std::string& path, const std::vector<std::string>& arguments) override;
    void open_uri(const std::string& address) override;
    void report(const std::string& text) override;

private:
    GpuVersionSource versions_;
    bool display_;
};

}  // namespace launcher
