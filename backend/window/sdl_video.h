#pragma once
// For the backends only: SDL's video service is started, and the GL context
// that windows must be able to take is described, the same way wherever a
// backend needs them (the window layer, and the gpu layer when it makes its
// own hidden window).

#include <cstdint>

namespace window::detail {

// SDL_InitSubSystem(`sdl_systems`), which must include video. SDL only picks
// its off-screen driver when asked, so on a machine without a display the
// normal start fails; the off-screen driver is then tried, unless the user
// chose a driver in SDL_VIDEODRIVER. Every success holds one reference on
// the subsystems, given back with SDL_QuitSubSystem, so a caller's quit
// leaves a service that someone else started running.
bool start_sdl_video(std::uint32_t sdl_systems);

// The OpenGL 3.3 core context with 24-bit depth and 8-bit stencil that the
// gpu backend makes. On X11 a window's visual is chosen when it is made, so
// this must be set before any window that will carry the context.
void set_gl_attributes();

}  // namespace window::detail
