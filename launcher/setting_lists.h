#pragma once

#include <cstdint>
#include <span>

// The texts the settings dialog shows for each stored value: a value is the
// position of its text in the list.

namespace launcher {

inline constexpr const char* RENDERING_MODE_NAMES[] = {"Fast", "Normal", "Quality"};
inline constexpr const char* RESOLUTION_TABLE[] = {"640x480", "800x600", "1024x768", "1280x1024",
                                                   "1600x1200"};
inline constexpr const char* TEXTURE_QUALITY_NAMES[] = {"High", "Medium", "Low"};

// The dialog offers only the first two rendering modes; "Quality" stays in the
// list so a stored 2 keeps its name.
inline constexpr int OFFERED_RENDERING_MODES = 2;

// The text at a stored position, or null when the value lies outside the list.
// Every look-up by a stored value goes through here, since the file may hold
// anything.
const char* list_text(std::span<const char* const> list, std::int32_t position);

}  // namespace launcher
