// The whole launcher on a private X server, on the desktop services portico
// uses, with a stand-in game beside a stand-in launcher path: pressing Start
// keeps the settings and starts that game with "game" in the working folder.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "backend/dialog/dialog_view.h"
#include "launcher/desktop_platform.h"
#include "launcher/launcher_main.h"
#include "launcher/launcher_resources.h"
#include "launcher/settings_file.h"
#include "xvfb_display.h"

namespace {

class ClickOnOpen final : public dialog::DialogHandler {
public:
    ClickOnOpen(dialog::DialogHandler& inner, int button) : inner_(inner), button_(button) {}
    void on_init(dialog::DialogView& view) override {
        inner_.on_init(view);
        view.click(button_);
    }
    void on_command(dialog::DialogView& view, int control, int notification) override {
        inner_.on_command(view, control, notification);
    }

private:
    dialog::DialogHandler& inner_;
    int button_;
};

// The desktop as it is, but the launcher seems to live in `folder` and the
// user presses one button as soon as the dialog is up.
class ScriptedDesktop final : public launcher::DesktopPlatform {
public:
    ScriptedDesktop(std::string folder, int button) : folder_(std::move(folder)), button_(button) {}
    int run_dialog(const dialog::DialogTemplate& dialog_template,
                   dialog::DialogHandler& handler) override {
        ClickOnOpen user(handler, button_);
        return DesktopPlatform::run_dialog(dialog_template, user);
    }
    std::optional<std::string> executable_path() override { return folder_ + "/portico"; }

private:
    std::string folder_;
    int button_;
};

struct Folder {
    Folder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "portico_XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~Folder() { std::filesystem::remove_all(path); }
    std::string path;
};

TEST(PorticoOnX, StartKeepsTheSettingsAndStartsTheGameBesideIt) {
    if (!shared_xvfb_display().ready()) GTEST_SKIP() << "no Xvfb to show the dialog on";

    Folder folder;
    const std::string fifo = folder.path + "/started";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    {
        std::ofstream game(folder.path + "/zorels");
        game << "#!/bin/sh\nprintf '%s|%s|%s\\n' \"$#\" \"$1\" \"$PWD\" > '" << fifo << "'\n";
    }
    std::filesystem::permissions(folder.path + "/zorels", std::filesystem::perms::owner_all);
    const std::string settings_path = folder.path + "/settings.cfg";
    ASSERT_TRUE(launcher::write_settings_file(settings_path, {0, 0, 4, 2}));

    ScriptedDesktop desktop(folder.path, launcher::IDC_START);
    ASSERT_TRUE(desktop.has_display());
    ASSERT_EQ(launcher::launcher_main(desktop, settings_path, {}), launcher::EXIT_OK);

    // Opening the pipe waits for the started game to write to it.
    std::ifstream started(fifo);
    std::string line;
    std::getline(started, line);
    EXPECT_EQ(line, "1|game|" + std::filesystem::current_path().string());

    launcher::SettingsFile kept;
    EXPECT_EQ(launcher::read_settings_file(settings_path, kept), launcher::SettingsReadResult::OK);
    EXPECT_EQ(kept, (launcher::SettingsFile{0, 0, 4, 2}));
}

}  // namespace
