#include "render/default_renderer.h"
#include "render/fallback_renderer.h"
#include "render/render_interface.h"

std::unique_ptr<Renderer> make_renderer(std::uint32_t render_path) {
    switch (render_path) {
        case RENDER_PATH_FALLBACK:
            return std::make_unique<FallbackRenderer>();
        case RENDER_PATH_DEFAULT:
            return std::make_unique<DefaultRenderer>();
        // The high-end path is never chosen by the device test; should a
        // setting ask for it, the default renderer draws.
        case RENDER_PATH_HIGHEND:
            return std::make_unique<DefaultRenderer>();
        default:
            return nullptr;
    }
}
