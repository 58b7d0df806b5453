#include "launcher/settings_dialog.h"

#include <span>
#include <utility>

#include "launcher/launcher_resources.h"
#include "launcher/setting_lists.h"

namespace launcher {

namespace {

struct ListBinding {
    std::span<const char* const> names;
    int offered;
};

ListBinding list_of(int control) {
    switch (control) {
        case IDC_RENDERING_MODE:
            return {RENDERING_MODE_NAMES, OFFERED_RENDERING_MODES};
        case IDC_RESOLUTION:
            return {RESOLUTION_TABLE, static_cast<int>(std::size(RESOLUTION_TABLE))};
        default:
            return {TEXTURE_QUALITY_NAMES, static_cast<int>(std::size(TEXTURE_QUALITY_NAMES))};
    }
}

std::int32_t& stored_value(SettingsFile& settings, int control) {
    switch (control) {
        case IDC_RENDERING_MODE:
            return settings.render_path;
        case IDC_RESOLUTION:
            return settings.resolution_index;
        default:
            return settings.texture_quality;
    }
}

void fill_list(dialog::DialogView& view, int control, std::int32_t stored) {
    ListBinding list = list_of(control);
    view.clear_list(control);
    for (int i = 0; i < list.offered; ++i) view.add_list_text(control, list.names[i]);
    // A value outside the list has no text; like a value whose text is not
    // offered, it leaves the list without a selection and is kept as it is.
    if (const char* text = list_text(list.names, stored)) view.select_list_text(control, text);
}

// The stored value follows the text the list shows; the last equal text wins.
void take_selection(dialog::DialogView& view, int control, std::int32_t& stored) {
    int selection = view.list_selection(control);
    if (selection == dialog::NO_SELECTION) return;
    std::string text = view.list_entry_text(control, selection);
    ListBinding list = list_of(control);
    for (int i = 0; i < list.offered; ++i) {
        if (text == list.names[i]) stored = i;
    }
}

}  // namespace

SettingsDialog::SettingsDialog(SettingsFile& settings, std::function<void()> visit_website)
    : settings_(settings), visit_website_(std::move(visit_website)) {}

void SettingsDialog::on_init(dialog::DialogView& view) {
    view.move_by(-50, -80);
    view.set_checked(IDC_SHOW_TUTORIAL, settings_.show_tutorial != 0);
    fill_list(view, IDC_RENDERING_MODE, settings_.render_path);
    fill_list(view, IDC_RESOLUTION, settings_.resolution_index);
    fill_list(view, IDC_TEXTURE_QUALITY, settings_.texture_quality);
    // Each stored value is taken again from what its list shows, once the
    // dialog is up.
    view.post_command(IDC_RESOLUTION, dialog::NOTIFY_SELECTION_DONE);
    view.post_command(IDC_RENDERING_MODE, dialog::NOTIFY_SELECTION_DONE);
    view.post_command(IDC_TEXTURE_QUALITY, dialog::NOTIFY_SELECTION_DONE);
}

void SettingsDialog::on_command(dialog::DialogView& view, int control, int notification) {
    switch (control) {
        case IDC_RESOLUTION:
        case IDC_RENDERING_MODE:
        case IDC_TEXTURE_QUALITY:
            if (notification == dialog::NOTIFY_SELECTION_DONE)
                take_selection(view, control, stored_value(settings_, control));
            break;
        case IDC_SHOW_TUTORIAL:
            settings_.show_tutorial = view.is_checked(IDC_SHOW_TUTORIAL) ? 1 : 0;
            break;
        case IDC_START:
        case IDC_QUIT:
            view.end_dialog(control);
            break;
        case IDC_VISIT_WEBSITE:
            if (visit_website_) visit_website_();
            break;
        default:
            break;  // the close box and Escape among them
    }
}

}  // namespace launcher
