#pragma once

#include <cstdint>

#include "launcher/launcher_resources.h"

// The banner and icon drawn by tools/launcher_art at build time; RGBA rows
// from the top.

namespace launcher {

extern const std::uint8_t BANNER_RGBA[BANNER_WIDTH * BANNER_HEIGHT * 4];
extern const std::uint8_t ICON_RGBA[ICON_SIZE * ICON_SIZE * 4];

}  // namespace launcher
