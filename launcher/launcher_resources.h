#pragma once

// Identifiers of the settings dialog and its controls. The dialog's result is
// the identifier of the button that closed it.

namespace launcher {

inline constexpr int IDD_SETTINGS = 101;
inline constexpr int IDB_BANNER = 103;
inline constexpr int IDI_LAUNCHER = 104;

inline constexpr int IDC_RESOLUTION = 1001;
inline constexpr int IDC_RENDERING_MODE = 1002;
inline constexpr int IDC_START = 1003;
inline constexpr int IDC_QUIT = 1004;
inline constexpr int IDC_TEXTURE_QUALITY = 1005;
inline constexpr int IDC_SHOW_TUTORIAL = 1006;
inline constexpr int IDC_VISIT_WEBSITE = 1008;
inline constexpr int IDC_BANNER = 1009;

inline constexpr int BANNER_WIDTH = 258;
inline constexpr int BANNER_HEIGHT = 50;
inline constexpr int ICON_SIZE = 32;

}  // namespace launcher
