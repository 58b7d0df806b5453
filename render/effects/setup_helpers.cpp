#include "render/effects/setup_helpers.h"

#include <string>

#include "backend/gpu/device.h"
#include "kernel/log.h"
#include "render/effects/default_setups.h"
#include "render/effects/effect_loader.h"

namespace {

// 0.5 + 0.5 / 256: the texel centre of the cloud map.
constexpr float TEXEL_CENTRE = 0.501953125f;

}  // namespace

bool open_setup_effect(gpu::Device* device, const char* file, gpu::Ref<gpu::Effect>* out) {
    std::string errors;
    if (load_effect_file(device, file, out, &errors)) return true;
    // The compiler's text is outside data: never a format.
    morvel::trace::error("%s", errors.empty() ? file : errors.c_str());
    return false;
}

void fill_texture_bias(float* m) {
    const float rows[16] = {0.5f,         0, 0, 0, 0, -0.5f, 0, 0, 0, 0, 1, 0, TEXEL_CENTRE,
                            TEXEL_CENTRE, 0, 1};
    for (int i = 0; i < 16; ++i) m[i] = rows[i];
}

bool can_set_up(const EffectSetupContext& context, const void* holder) {
    return holder != nullptr && context.device != nullptr && context.features != nullptr;
}

void look_up_parameters(gpu::Effect& effect, const char* const* names, std::uint32_t count,
                        gpu::EffectHandle* out) {
    for (std::uint32_t i = 0; i < count; ++i) out[i] = effect.get_parameter_by_name(names[i]);
}

gpu::Ref<gpu::Texture> square_target(gpu::Device& device, std::uint32_t size, gpu::Format format) {
    return device.create_texture(size, size, 1, gpu::USAGE_RENDERTARGET, format,
                                 gpu::Pool::DEFAULT);
}
