#pragma once

#include <functional>

#include "backend/dialog/dialog_view.h"
#include "launcher/settings_file.h"

namespace launcher {

// The logic of IDD_SETTINGS: shows the stored choices, keeps the record in
// step with what the user picks, and ends with IDC_START or IDC_QUIT. Escape
// and the close box do nothing, so the dialog always ends by one of the two.
class SettingsDialog final : public dialog::DialogHandler {
public:
    SettingsDialog(SettingsFile& settings, std::function<void()> visit_website);

    void on_init(dialog::DialogView& view) override;
    void on_command(dialog::DialogView& view, int control, int notification) override;

private:
    SettingsFile& settings_;
    std::function<void()> visit_website_;
};

}  // namespace launcher
