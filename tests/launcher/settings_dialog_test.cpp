/*
 * Runs SettingsDialog inside a FakeDialogView driven by scripted selects and clicks. The tests
 * check what the lists show, how each choice is written straight into the SettingsFile the handler
 * was given, and which commands end the dialog. Stored values that the lists do not offer must
 * show no selection, yet survive a Quit unchanged.
 */
#include "launcher/settings_dialog.h"

#include <gtest/gtest.h>

#include <climits>

#include "fake_dialog_view.h"
#include "launcher/launcher_resources.h"

namespace {

using launcher::IDC_QUIT;
using launcher::IDC_RENDERING_MODE;
using launcher::IDC_RESOLUTION;
using launcher::IDC_SHOW_TUTORIAL;
using launcher::IDC_START;
using launcher::IDC_TEXTURE_QUALITY;
using launcher::IDC_VISIT_WEBSITE;
using launcher::SettingsFile;
using Strings = std::vector<std::string>;

// Members build in order: settings from the argument, then the handler bound to it and counting
// website visits, then the view; the view opens only in the constructor body, after all of them
// exist.
struct OpenDialog {
    explicit OpenDialog(SettingsFile initial) : settings(initial) { view.open(); }
    SettingsFile settings;
    int website_visits = 0;
    launcher::SettingsDialog handler{settings, [this] { ++website_visits; }};
    FakeDialogView view{handler};
};

TEST(SettingsDialog, DefaultsShowNormalAt1024x768MediumAndTheTutorialTicked) {
    OpenDialog d(SettingsFile{});
    EXPECT_EQ(d.view.entries(IDC_RENDERING_MODE), (Strings{"Fast", "Normal"}));
    EXPECT_EQ(d.view.entries(IDC_RESOLUTION),
              (Strings{"640x480", "800x600", "1024x768", "1280x1024", "1600x1200"}));
    EXPECT_EQ(d.view.entries(IDC_TEXTURE_QUALITY), (Strings{"High", "Medium", "Low"}));
    EXPECT_EQ(d.view.shown_text(IDC_RENDERING_MODE), "Normal");
    EXPECT_EQ(d.view.shown_text(IDC_RESOLUTION), "1024x768");
    EXPECT_EQ(d.view.shown_text(IDC_TEXTURE_QUALITY), "Medium");
    EXPECT_TRUE(d.view.is_checked(IDC_SHOW_TUTORIAL));
    // The move offsets that the view recorded while opening are pinned as they stand.
    EXPECT_EQ(d.view.moved_x(), -50);
    EXPECT_EQ(d.view.moved_y(), -80);

    EXPECT_FALSE(d.view.ended());
    d.view.user_clicks(IDC_START);
    EXPECT_TRUE(d.view.ended());
    EXPECT_EQ(d.view.result(), IDC_START);
    // Start with no changes leaves the defaults as they were.
    EXPECT_EQ(d.settings, SettingsFile{});
}

TEST(SettingsDialog, ChoicesAreStoredAndQuitEndsWithQuit) {
    OpenDialog d(SettingsFile{});
    d.view.user_selects(IDC_RENDERING_MODE, 0);
    d.view.user_selects(IDC_RESOLUTION, 4);
    d.view.user_selects(IDC_TEXTURE_QUALITY, 2);
    d.view.user_clicks(IDC_SHOW_TUTORIAL);
    d.view.user_clicks(IDC_QUIT);
    EXPECT_EQ(d.view.result(), IDC_QUIT);
    // Each choice was stored as its list index, and clicking the ticked tutorial box stored 0.
    EXPECT_EQ(d.settings, (SettingsFile{0, 0, 4, 2}));
}

struct StoredCase {
    const char* name;
    SettingsFile stored;
    int list;
};

class StoredOutsideOffer : public testing::TestWithParam<StoredCase> {};

// A value whose text the list does not offer, or that lies outside the list
// altogether, shows no selection and is written back as it was.
TEST_P(StoredOutsideOffer, ShowsNoSelectionAndKeepsTheValue) {
    const StoredCase& c = GetParam();
    OpenDialog d(c.stored);
    // Rendering mode 2 has a name in RENDERING_MODE_NAMES, but the dialog lists only Fast and
    // Normal, so it counts as not offered.
    EXPECT_EQ(d.view.list_selection(c.list), dialog::NO_SELECTION);
    d.view.user_clicks(IDC_QUIT);
    EXPECT_EQ(d.settings, c.stored);
}

INSTANTIATE_TEST_SUITE_P(
    Values, StoredOutsideOffer,
    testing::Values(StoredCase{"rendering_quality", {1, 2, 2, 1}, IDC_RENDERING_MODE},
                    StoredCase{"rendering_negative", {1, -1, 2, 1}, IDC_RENDERING_MODE},
                    StoredCase{"resolution_nine", {1, 1, 9, 1}, IDC_RESOLUTION},
                    StoredCase{"resolution_lowest", {1, 1, INT_MIN, 1}, IDC_RESOLUTION},
                    StoredCase{"texture_seven", {1, 1, 2, 7}, IDC_TEXTURE_QUALITY}),
    [](const testing::TestParamInfo<StoredCase>& info) { return info.param.name; });

TEST(SettingsDialog, AnyNonZeroTutorialValueTicksTheBoxAndUntickingStoresZero) {
    OpenDialog d(SettingsFile{0x7F, 1, 2, 1});
    EXPECT_TRUE(d.view.is_checked(IDC_SHOW_TUTORIAL));
    d.view.user_clicks(IDC_SHOW_TUTORIAL);
    EXPECT_EQ(d.settings.show_tutorial, 0);
    d.view.user_clicks(IDC_SHOW_TUTORIAL);
    // Ticking again stores 1, not the 0x7F first read in.
    EXPECT_EQ(d.settings.show_tutorial, 1);
}

TEST(SettingsDialog, CloseBoxAndOtherCommandsLeaveTheDialogOpen) {
    OpenDialog d(SettingsFile{});
    d.view.user_closes_window();
    // A click on an id that no control has is ignored.
    d.handler.on_command(d.view, 12345, dialog::NOTIFY_CLICKED);
    // A list notification other than a settled selection changes nothing.
    d.view.user_selects(IDC_RESOLUTION, 0);
    d.handler.on_command(d.view, IDC_RESOLUTION, 1);
    EXPECT_FALSE(d.view.ended());

    d.view.user_clicks(IDC_VISIT_WEBSITE);
    EXPECT_EQ(d.website_visits, 1);
    EXPECT_FALSE(d.view.ended());
    // The earlier select of index 0 was stored, and the later notification with code 1 did not
    // undo it.
    EXPECT_EQ(d.settings.resolution_index, 0);
}

}  // namespace
