// The real settings dialog on a private X server, driven through the same
// view calls as a user's clicks.

#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>

#include "backend/dialog/desktop.h"
#include "backend/dialog/modal_dialog.h"
#include "launcher/launcher_art.h"
#include "launcher/launcher_resources.h"
#include "launcher/settings_dialog.h"
#include "launcher/settings_dialog_template.h"
#include "xvfb_display.h"

namespace {

using launcher::IDC_QUIT;
using launcher::IDC_RENDERING_MODE;
using launcher::IDC_RESOLUTION;
using launcher::IDC_SHOW_TUTORIAL;
using launcher::IDC_TEXTURE_QUALITY;

// Wraps the launcher's dialog logic: once the posted selections have been
// handled it records what the window shows and clicks Quit.
class QuitWhenSettled final : public dialog::DialogHandler {
public:
    explicit QuitWhenSettled(launcher::SettingsDialog& inner) : inner_(inner) {}

    void on_init(dialog::DialogView& view) override {
        // The inner handler initialises first, so its posted selection commands are queued ahead
        // of the Quit click.
        inner_.on_init(view);
        view.click(IDC_QUIT);  // queued after the dialog's own posted commands
    }

    void on_command(dialog::DialogView& view, int control, int notification) override {
        // The controls are read when Quit arrives, before the inner handler handles it.
        if (control == IDC_QUIT) {
            // A screen snapshot is saved only when ZORELS_DIALOG_SNAPSHOT names a path.
            if (const char* snapshot = std::getenv("ZORELS_DIALOG_SNAPSHOT"))
                dialog::save_screen_snapshot(snapshot);
            rendering = text_of(view, IDC_RENDERING_MODE);
            resolution = text_of(view, IDC_RESOLUTION);
            texture = text_of(view, IDC_TEXTURE_QUALITY);
            rendering_entries = view.list_count(IDC_RENDERING_MODE);
            tutorial = view.is_checked(IDC_SHOW_TUTORIAL);
        }
        inner_.on_command(view, control, notification);
    }

    std::string rendering, resolution, texture;
    int rendering_entries = 0;
    bool tutorial = false;

private:
    static std::string text_of(dialog::DialogView& view, int control) {
        int at = view.list_selection(control);
        return at == dialog::NO_SELECTION ? "<none>" : view.list_entry_text(control, at);
    }

    launcher::SettingsDialog& inner_;
};

TEST(SettingsDialogOnX, OpensWithTheStoredChoicesAndClosesWithQuit) {
    if (!shared_xvfb_display().ready()) GTEST_SKIP() << "no Xvfb to show the dialog on";
    ASSERT_TRUE(dialog::open_display());

    dialog::Image banner{launcher::BANNER_WIDTH,
                         launcher::BANNER_HEIGHT,
                         {std::begin(launcher::BANNER_RGBA), std::end(launcher::BANNER_RGBA)}};
    dialog::Image icon{launcher::ICON_SIZE,
                       launcher::ICON_SIZE,
                       {std::begin(launcher::ICON_RGBA), std::end(launcher::ICON_RGBA)}};
    // With a rendering mode the dialog does not offer, that list must show no selection.
    launcher::SettingsFile settings{1, 2, 3, 1};  // a rendering mode the dialog does not offer
    int website_visits = 0;
    launcher::SettingsDialog logic(settings, [&] { ++website_visits; });
    QuitWhenSettled handler(logic);

    int result =
        dialog::run_modal_dialog(launcher::settings_dialog_template(&banner, &icon), handler);
    dialog::drain_events();

    EXPECT_EQ(result, IDC_QUIT);
    EXPECT_EQ(handler.rendering, "<none>");
    // The rendering list still offers its two entries even with nothing selected.
    EXPECT_EQ(handler.rendering_entries, 2);
    EXPECT_EQ(handler.resolution, "1280x1024");
    EXPECT_EQ(handler.texture, "Medium");
    EXPECT_TRUE(handler.tutorial);
    // Quit leaves the settings as they were, and the website callback never runs.
    EXPECT_EQ(settings, (launcher::SettingsFile{1, 2, 3, 1}));
    EXPECT_EQ(website_visits, 0);
}

}  // namespace
