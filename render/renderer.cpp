#include "render/renderer.h"

RenderFeatures RenderFeatures::for_path(std::uint32_t path) {
    RenderFeatures f;
    switch (path) {
        case RENDER_PATH_FALLBACK:
            f.particle_effects_on = true;
            break;
        case RENDER_PATH_HIGHEND:
            f.hdr_on = true;
            [[fallthrough]];
        case RENDER_PATH_DEFAULT:
            f.shadow_map_on = true;
            f.bloom_on = true;
            f.post_process_on = true;
            f.particle_effects_on = true;
            f.soft_shadows_on = true;
            break;
        default:
            break;
    }
    return f;
}
