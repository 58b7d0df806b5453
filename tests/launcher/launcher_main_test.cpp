/*
 * Drives launcher_main end to end through FakePlatform, which records messages, reports, started
 * programs, opened addresses and dialogs instead of touching the machine, and plays a scripted
 * user once the dialog opens. LauncherRun tests adjust the platform and the settings file in a
 * fresh TempFolder, call run(), then check the exit code, the recordings and the bytes on disk.
 * LauncherRefusal feeds version answers that must stop the launcher before its dialog, and
 * GamePath checks where the game program is looked for.
 */
#include "launcher/launcher_main.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "fake_dialog_view.h"
#include "fake_version_source.h"
#include "launcher/game_path.h"
#include "launcher/launcher_resources.h"
#include "tests/fixtures/temp_folder.h"

namespace {

using launcher::IDC_QUIT;
using launcher::IDC_START;
using Bytes = std::vector<unsigned char>;

// The thirteen bytes that encoding SettingsFile{} gives, as settings_file_test also checks.
const Bytes DEFAULT_BYTES = {0x01, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00,
                             0x00, 0x00, 0x01, 0x00, 0x00, 0x00};

// The machine as the launcher sees it, with a user who acts once the dialog
// is up.
class FakePlatform final : public launcher::LauncherPlatform {
public:
    // Diagnostics of 9.0 with letter "c" pass the version check, so each test starts past it
    // unless it overwrites this.
    FakePlatform() { versions.diagnostics = launcher::DiagnosticsInfo{9, 0, "c"}; }

    FakeVersionSource versions;
    bool display = true;
    std::optional<std::string> launcher_path = "/opt/zorels/bin/portico";
    bool start_succeeds = true;
    // Runs after the dialog opens; the default clicks Start, so a plain run() goes on to start the
    // game.
    std::function<void(FakeDialogView&)> user = [](FakeDialogView& v) { v.user_clicks(IDC_START); };

    // What the launcher did, in call order: messages pair text with caption, and started pairs
    // path with arguments.
    std::vector<std::pair<std::string, std::string>> messages;
    std::vector<std::string> reports;
    std::vector<std::pair<std::string, std::vector<std::string>>> started;
    std::vector<std::string> opened;
    std::string dialog_title;
    int dialogs = 0;

    launcher::VersionSource& version_source() override { return versions; }
    bool has_display() override { return display; }
    void show_message(const std::string& text, const std::string& caption) override {
        messages.emplace_back(text, caption);
    }
    int run_dialog(const dialog::DialogTemplate& dialog_template,
                   dialog::DialogHandler& handler) override {
        ++dialogs;
        dialog_title = dialog_template.title;
        FakeDialogView view(handler);
        view.open();
        user(view);
        return view.ended() ? view.result() : -1;
    }
    void drain_events() override {}
    std::optional<std::string> executable_path() override { return launcher_path; }
    bool start_program(const std::string& path,
                       const std::vector<std::string>& arguments) override {
        started.emplace_back(path, arguments);
        // The launch is recorded before the answer is given, so a failing start still adds one
        // entry.
        return start_succeeds;
    }
    void open_uri(const std::string& address) override { opened.push_back(address); }
    void report(const std::string& text) override { reports.push_back(text); }
};

// folder must stay declared before settings_path, whose initializer calls folder.file.
struct LauncherRun : testing::Test {
    int run() { return launcher::launcher_main(platform, settings_path, {}); }
    TempFolder folder;
    std::string settings_path = folder.file("settings.cfg");
    FakePlatform platform;
};

TEST_F(LauncherRun, StartWritesTheSettingsAndStartsTheGameBesideTheLauncher) {
    EXPECT_EQ(run(), launcher::EXIT_OK);
    EXPECT_EQ(platform.dialog_title, "Kelvane Alpha Demo 0.1.1 Setup");
    EXPECT_EQ(folder.read("settings.cfg"), DEFAULT_BYTES);
    ASSERT_EQ(platform.started.size(), 1u);
    EXPECT_EQ(platform.started[0].first, "/opt/zorels/bin/zorels");
    EXPECT_EQ(platform.started[0].second, (std::vector<std::string>{"game"}));
    EXPECT_TRUE(platform.messages.empty());
    EXPECT_TRUE(platform.reports.empty());
}

TEST_F(LauncherRun, QuitWritesTheChoicesAndStartsNothing) {
    folder.write("settings.cfg", {0, 2, 0, 0, 0});  // short, with a mode the dialog does not offer
    platform.user = [](FakeDialogView& v) {
        v.user_selects(launcher::IDC_RESOLUTION, 0);
        v.user_clicks(IDC_QUIT);
    };
    EXPECT_EQ(run(), launcher::EXIT_OK);
    // Traced: the five bytes give tutorial 0 and mode 2, while resolution and texture keep their
    // defaults 2 and 1; the user picks resolution 0, and mode 2, which the dialog does not list,
    // is kept, so the record written is 0, 2, 0, 1.
    EXPECT_EQ(folder.read("settings.cfg"), (Bytes{0, 2, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}));
    EXPECT_TRUE(platform.started.empty());
}

TEST_F(LauncherRun, VisitWebsiteOpensTheProjectAddress) {
    platform.user = [](FakeDialogView& v) {
        v.user_clicks(launcher::IDC_VISIT_WEBSITE);
        v.user_clicks(IDC_QUIT);
    };
    run();
    EXPECT_EQ(platform.opened, (std::vector<std::string>{launcher::launcher_website_address()}));
}

// Whenever message is "9.0c", the test body replaces it with the full download text.
struct RefusalCase {
    const char* name;
    std::optional<launcher::DiagnosticsInfo> diagnostics;
    std::map<std::string, std::uint64_t> files;
    std::string message;
};

class LauncherRefusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(LauncherRefusal, ShowsTheMessageAndTouchesNothing) {
    const RefusalCase& c = GetParam();
    TempFolder folder;
    FakePlatform platform;
    platform.versions.diagnostics = c.diagnostics;
    // An empty file map leaves no system folder, so get_system_directory fails as well.
    if (!c.files.empty()) platform.versions.system_directory = "/sys32";
    for (const auto& [file, version] : c.files) platform.versions.files["/sys32/" + file] = version;

    std::string expected = c.message;
    if (expected == "9.0c") {
        expected = std::string(
                       "You need DirectX 9.0c or better installed to run Kelvane. \n"
                       "Please download from ") +
                   launcher::directx_download_address() + ".";
        // Cut to MESSAGE_SIZE - 1 characters, the length the launcher is expected to show.
        expected = expected.substr(0, launcher::MESSAGE_SIZE - 1);
    }
    EXPECT_EQ(launcher::launcher_main(platform, folder.file("settings.cfg"), {}),
              launcher::EXIT_REFUSED);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].first, expected);
    EXPECT_EQ(platform.messages[0].second, "DirectX Version Error");
    EXPECT_EQ(platform.dialogs, 0);
    EXPECT_TRUE(platform.started.empty());
    EXPECT_FALSE(std::filesystem::exists(folder.file("settings.cfg")));
}

INSTANTIATE_TEST_SUITE_P(
    Versions, LauncherRefusal,
    testing::Values(RefusalCase{"letter_b", launcher::DiagnosticsInfo{9, 0, "b"}, {}, "9.0c"},
                    RefusalCase{"version_eight", launcher::DiagnosticsInfo{8, 1, "a"}, {}, "9.0c"},
                    // The device cannot be made: no diagnostics, and no system files here.
                    RefusalCase{"no_device", std::nullopt, {}, "DirectX not installed"},
                    // Without a letter the files decide, and they never prove more than 9.0.
                    RefusalCase{"empty_letter_files_say_nine",
                                launcher::DiagnosticsInfo{9, 0, ""},
                                {{"d3d9.dll", 0}},
                                "9.0c"},
                    RefusalCase{"empty_letter_no_files",
                                launcher::DiagnosticsInfo{9, 0, ""},
                                {},
                                "DirectX not installed"}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

// Only the letter's case differs from the default, and the check must still let the dialog open.
TEST_F(LauncherRun, UpperCaseLetterPasses) {
    platform.versions.diagnostics = launcher::DiagnosticsInfo{9, 0, "C"};
    EXPECT_EQ(run(), launcher::EXIT_OK);
    EXPECT_EQ(platform.dialogs, 1);
}

// With no display the launcher reports once and stops before its dialog and before the settings
// write.
TEST_F(LauncherRun, NoDisplayEndsWithoutWritingOrStarting) {
    platform.display = false;
    EXPECT_EQ(run(), launcher::EXIT_REFUSED);
    EXPECT_EQ(platform.dialogs, 0);
    EXPECT_EQ(platform.reports.size(), 1u);
    EXPECT_TRUE(platform.started.empty());
    EXPECT_FALSE(std::filesystem::exists(settings_path));
}

TEST_F(LauncherRun, FailuresAroundTheDialogAreReportedNotHidden) {
    // "settings.cfg" is a folder: it can be neither read nor written.
    std::filesystem::create_directory(settings_path);
    platform.start_succeeds = false;
    // A folder at the settings path fails both the read before the dialog and the write after it;
    // with the failed start that makes three reports, yet the dialog runs and the launch is still
    // tried.
    EXPECT_EQ(run(), launcher::EXIT_REFUSED);
    EXPECT_EQ(platform.dialogs, 1);
    EXPECT_EQ(platform.started.size(), 1u);
    EXPECT_EQ(platform.reports.size(), 3u);  // unreadable, unwritable, not started
}

TEST_F(LauncherRun, AFailedWriteIsReportedAndKeepsTheEarlierChoices) {
    const std::vector<unsigned char> earlier = {0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00,
                                                0x00, 0x00, 0x02, 0x00, 0x00, 0x00};
    folder.write("settings.cfg", earlier);
    // Only the write fails: the report names the settings path, the exit stays EXIT_OK and the
    // earlier bytes stay on disk.
    std::filesystem::create_directory(settings_path + ".tmp");
    EXPECT_EQ(run(), launcher::EXIT_OK);
    ASSERT_EQ(platform.reports.size(), 1u);
    EXPECT_NE(platform.reports[0].find("cannot write " + settings_path), std::string::npos);
    EXPECT_EQ(folder.read("settings.cfg"), earlier);
}

TEST_F(LauncherRun, UnknownLauncherFolderStartsNothing) {
    platform.launcher_path = std::nullopt;
    EXPECT_EQ(run(), launcher::EXIT_REFUSED);
    EXPECT_TRUE(platform.started.empty());
    // Even with no launcher path to find the game from, the default settings are still written.
    EXPECT_EQ(folder.read("settings.cfg"), DEFAULT_BYTES);
}

TEST(GamePath, TheGameIsBesideTheLauncher) {
    // The last path part becomes "zorels", and spaces and semicolons in folder names are kept; a
    // path with no slash, or an empty one, gives nullopt.
    EXPECT_EQ(launcher::game_program_path("/opt/zorels/bin/portico"), "/opt/zorels/bin/zorels");
    EXPECT_EQ(launcher::game_program_path("/portico"), "/zorels");
    EXPECT_EQ(launcher::game_program_path("/opt/a dir/with;semicolons/portico"),
              "/opt/a dir/with;semicolons/zorels");
    EXPECT_EQ(launcher::game_program_path("portico"), std::nullopt);
    EXPECT_EQ(launcher::game_program_path(""), std::nullopt);
}

}  // namespace
