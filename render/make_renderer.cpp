#include "render/fallback_renderer.h"
#include "render/render_interface.h"

std::unique_ptr<Renderer> make_renderer(std::uint32_t render_path) {
    switch (render_path) {
        case RENDER_PATH_FALLBACK:
        // The shader paths draw through the fixed-function renderer until
        // their own renderers exist; the chosen path number stays as chosen.
        case RENDER_PATH_DEFAULT:
        case RENDER_PATH_HIGHEND:
            return std::make_unique<FallbackRenderer>();
        default:
            return nullptr;
    }
}
