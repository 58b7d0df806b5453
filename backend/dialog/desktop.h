#pragma once

#include <string>

// The desktop services a dialog program needs besides its dialogs.

namespace dialog {

// Connects to the display. The command line is not passed on: the toolkit
// takes no options from it. False when there is no display to connect to.
bool open_display();
bool display_open();

// A message box with an information icon and an OK button; on standard error
// when no display is open, so it never blocks a headless run.
void show_message(const std::string& text, const std::string& caption);

// Handles every event already waiting.
void drain_events();

// Opens an address with the desktop's handler for its scheme; no shell.
bool open_uri(const std::string& address);

// Writes what the screen shows as a PNG file, after drawing what is pending.
bool save_screen_snapshot(const std::string& png_path);

}  // namespace dialog
