#pragma once
// Internal to backend/gpu: making an OpenGL 3.3 core context on an SDL window.
// Opaque handles so that no SDL type leaks into the callers' headers.

namespace gpu::detail {

struct GlSurface {
  void* window = nullptr;   // SDL_Window*
  void* context = nullptr;  // SDL_GLContext
  bool owns_window = false;
  bool video_started = false;  // we started SDL's video subsystem
};

// Starts SDL video (falling back to the off-screen driver when no display
// is reachable) and makes a 3.3 core context on `window` or, when null, on a
// new hidden window of the given size. False with everything undone on failure.
bool open_gl_surface(void* window, int width, int height, GlSurface& out);

// Undoes open_gl_surface.
void close_gl_surface(GlSurface& surface);

}  // namespace gpu::detail
