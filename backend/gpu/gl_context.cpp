/*
 * Opens and closes the SDL window and OpenGL context that the device draws through.
 * open_gl_surface starts SDL video, resets and sets the context attributes, then takes the
 * caller's window or makes a hidden one, and finally creates the context. Each failure prints
 * SDL's error, undoes the earlier steps and leaves `out` empty. close_gl_surface releases in
 * reverse order, and GlSurface's flags make it release only what the open acquired.
 */
#include "backend/gpu/gl_context.h"

#include <SDL.h>

#include <cstdio>

#include "backend/window/sdl_video.h"

namespace gpu::detail {
namespace {

// Each start holds its own reference on SDL's video service, so closing the
// surface leaves a service that the window layer started running.
bool start_video(bool& started) {
  started = window::detail::start_sdl_video(SDL_INIT_VIDEO);
  return started;
}

void set_core_attributes() {
  // Resetting first drops attributes left by any earlier context, so only the window layer's
  // choices apply to the new one.
  SDL_GL_ResetAttributes();
  window::detail::set_gl_attributes();
}

}  // namespace

bool open_gl_surface(void* window, int width, int height, GlSurface& out) {
  out = GlSurface{};
  if (!start_video(out.video_started)) {
    std::fprintf(stderr, "gpu: no video driver: %s\n", SDL_GetError());
    return false;
  }
  set_core_attributes();
  SDL_Window* w = static_cast<SDL_Window*>(window);
  if (w == nullptr) {
    // A size of zero or less becomes 64 on that axis: a request of 0x480 gives a 64x480 window.
    w = SDL_CreateWindow("zorels", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                         width > 0 ? width : 64, height > 0 ? height : 64,
                         SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (w == nullptr) {
      std::fprintf(stderr, "gpu: no window: %s\n", SDL_GetError());
      if (out.video_started) SDL_QuitSubSystem(SDL_INIT_VIDEO);
      out = GlSurface{};
      return false;
    }
    out.owns_window = true;
  }
  SDL_GLContext context = SDL_GL_CreateContext(w);
  if (context == nullptr) {
    std::fprintf(stderr, "gpu: no OpenGL 3.3 core context: %s\n", SDL_GetError());
    if (out.owns_window) SDL_DestroyWindow(w);
    if (out.video_started) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    out = GlSurface{};
    return false;
  }
  out.window = w;
  out.context = context;
  return true;
}

void close_gl_surface(GlSurface& surface) {
  if (surface.context != nullptr) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(surface.context));
  if (surface.owns_window && surface.window != nullptr)
    SDL_DestroyWindow(static_cast<SDL_Window*>(surface.window));
  if (surface.video_started) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  surface = GlSurface{};
}

}  // namespace gpu::detail
