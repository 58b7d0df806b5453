/*
 * Forwards each launcher service to the dialog backend, with two exceptions: the version source is
 * the member GpuVersionSource, and report writes one line to standard error. The display is opened
 * once, in the constructor, and has_display returns that stored answer without asking again.
 */
#include "launcher/desktop_platform.h"

#include <cstdio>

#include "backend/dialog/desktop.h"
#include "backend/dialog/modal_dialog.h"
#include "backend/dialog/process_start.h"

namespace launcher {

DesktopPlatform::DesktopPlatform() : display_(dialog::open_display()) {}

VersionSource& DesktopPlatform::version_source() { return versions_; }

bool DesktopPlatform::has_display() { return display_; }

void DesktopPlatform::show_message(const std::string& text, const std::string& caption) {
    dialog::show_message(text, caption);
}

int DesktopPlatform::run_dialog(const dialog::DialogTemplate& dialog_template,
                                dialog::DialogHandler& handler) {
    return dialog::run_modal_dialog(dialog_template, handler);
}

void DesktopPlatform::drain_events() { dialog::drain_events(); }

std::optional<std::string> DesktopPlatform::executable_path() { return dialog::executable_path(); }

bool DesktopPlatform::start_program(const std::string& path,
                                    const std::vector<std::string>& arguments) {
    return dialog::start_program(path, arguments);
}

void DesktopPlatform::open_uri(const std::string& address) { dialog::open_uri(address); }

void DesktopPlatform::report(const std::string& text) {
    // Goes to standard error even when a display is open, so reports never raise a window.
    std::fprintf(stderr, "%s\n", text.c_str());
}

}  // namespace launcher
