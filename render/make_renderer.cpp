/*
 * Turns a render path number into a new renderer of the matching kind, owned by the caller.
 */
#include "render/default_renderer.h"
#include "render/fallback_renderer.h"
#include "render/highend_renderer.h"
#include "render/render_interface.h"

std::unique_ptr<Renderer> make_renderer(std::uint32_t render_path) {
    switch (render_path) {
        case RENDER_PATH_FALLBACK:
            return std::make_unique<FallbackRenderer>();
        case RENDER_PATH_DEFAULT:
            return std::make_unique<DefaultRenderer>();
        case RENDER_PATH_HIGHEND:
            return std::make_unique<HighendRenderer>();
        // Any number outside the three known paths gives null, so callers must check.
        default:
            return nullptr;
    }
}
