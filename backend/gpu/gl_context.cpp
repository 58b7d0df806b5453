#include "backend/gpu/gl_context.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

namespace gpu::detail {
namespace {

// SDL only picks the off-screen driver when asked, so on a machine without a
// display the normal start fails; try it explicitly unless the user chose one.
bool start_video(bool& started) {
  started = false;
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
    // Already running: take a reference so our quit leaves it running.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    started = true;
    return true;
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
    started = true;
    return true;
  }
  if (std::getenv("SDL_VIDEODRIVER") != nullptr) return false;
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  bool ok = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  started = ok;
  return ok;
}

void set_core_attributes() {
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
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
