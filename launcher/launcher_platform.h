#pragma once

#include <optional>
#include <string>
#include <vector>

#include "backend/dialog/dialog_template.h"
#include "backend/dialog/dialog_view.h"
#include "launcher/version_source.h"

namespace launcher {

// Everything the launcher asks of the machine, so its flow can be run with
// stand-ins.
class LauncherPlatform {
public:
    virtual ~LauncherPlatform() = default;

    virtual VersionSource& version_source() = 0;
    virtual bool has_display() = 0;
    virtual void show_message(const std::string& text, const std::string& caption) = 0;
    // The dialog's result, or a negative value when it could not be shown.
    virtual int run_dialog(const dialog::DialogTemplate& dialog_template,
                           dialog::DialogHandler& handler) = 0;
    virtual void drain_events() = 0;
    virtual std::optional<std::string> executable_path() = 0;
    virtual bool start_program(const std::string& path,
                               const std::vector<std::string>& arguments) = 0;
    virtual void open_uri(const std::string& address) = 0;
    // A line for the player on standard error.
    virtual void report(const std::string& text) = 0;
};

}  // namespace launcher
