/*
 * Starts SDL subsystems with an off-screen fallback and sets the GL attributes that windows need,
 * so every backend starts video the same way.
 */
#include "backend/window/sdl_video.h"

#include <SDL.h>

#include <cstdlib>

namespace window::detail {

bool start_sdl_video(std::uint32_t sdl_systems) {
    if (SDL_InitSubSystem(sdl_systems) == 0) return true;
    // A driver the user named explicitly is never overridden.
    if (std::getenv("SDL_VIDEODRIVER") != nullptr) return false;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    const bool ok = SDL_InitSubSystem(sdl_systems) == 0;
    // The hint is cleared again so it does not linger after this one fallback attempt.
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    return ok;
}

void set_gl_attributes() {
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

}  // namespace window::detail
