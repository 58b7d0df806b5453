/*
 * Builds the fixed-function choices of a draw from device state, vertex layout and primitive type,
 * then reduces them to a canonical form, and hashes keys for lookup. Hash and equality both read
 * the key as raw 32-bit words, so two draws share a program only when canonical has zeroed every
 * choice that cannot change the result.
 */
#include "backend/gpu/fixed_function_key.h"

#include "backend/gpu/fnv_hash.h"

namespace gpu::detail {

std::size_t FixedFunctionKeyHash::operator()(const FixedFunctionKey& key) const {
    // Copying into a word array lets the hash read the key as uint32 words; the size divides
    // evenly because every field is a uint32.
    std::uint32_t words[sizeof key / sizeof(std::uint32_t)];
    std::memcpy(words, &key, sizeof key);
    return fnv1a_words(words, sizeof key / sizeof(std::uint32_t));
}

FixedFunctionKey fixed_function_key(const DeviceState& s, const VertexDeclaration& layout,
                                    PrimitiveType type) {
    FixedFunctionKey k;
    // on collapses any nonzero render state to 1, so LIGHTING set to 5 or to 1 gives the same key.
    auto on = [&](RenderState r) { return s.get(r) != 0 ? 1u : 0u; };
    auto stage = [&](std::uint32_t i, TextureStageState t) {
        return s.stage[i][static_cast<std::uint32_t>(t)];
    };
    k.pretransformed = layout.pretransformed() ? 1 : 0;
    // A layout without normals is drawn unlit (its colours stay visible).
    k.lighting =
        !layout.pretransformed() && on(RenderState::LIGHTING) != 0 && layout.has(DeclUsage::NORMAL)
            ? 1
            : 0;
    k.has_color0 = layout.has(DeclUsage::COLOR, 0) ? 1 : 0;
    k.has_color1 = layout.has(DeclUsage::COLOR, 1) ? 1 : 0;
    k.has_psize = layout.has(DeclUsage::PSIZE) ? 1 : 0;
    k.colorvertex = on(RenderState::COLORVERTEX);
    k.sources[0] = s.get(RenderState::DIFFUSEMATERIALSOURCE);
    k.sources[1] = s.get(RenderState::SPECULARMATERIALSOURCE);
    k.sources[2] = s.get(RenderState::AMBIENTMATERIALSOURCE);
    k.sources[3] = s.get(RenderState::EMISSIVEMATERIALSOURCE);
    k.specular_enable = on(RenderState::SPECULARENABLE);
    // Enabled lights are packed from index 0 in slot order: slots 2 and 5 enabled give light_count
    // 2 and fill light_type[0] and light_type[1], leaving the rest 0.
    if (k.lighting != 0) {
        for (std::uint32_t i = 0; i < MAX_LIGHTS; ++i)
            if (s.light_enabled[i])
                k.light_type[k.light_count++] = static_cast<std::uint32_t>(s.lights[i].type);
    }
    k.point_scale = on(RenderState::POINTSCALEENABLE);
    for (std::uint32_t i = 0; i < 2; ++i) {
        // Only the low 16 bits of the stage's index are kept.
        k.texcoord_index[i] = stage(i, TextureStageState::TEXCOORDINDEX) & 0xFFFF;
        // Only a PLANE texture counts; another kind or no texture leaves has_texture 0.
        k.has_texture[i] = s.textures[i] && s.textures[i]->kind() == TextureKind::PLANE ? 1 : 0;
        k.color_op[i] = stage(i, TextureStageState::COLOROP);
        k.color_arg1[i] = stage(i, TextureStageState::COLORARG1);
        k.color_arg2[i] = stage(i, TextureStageState::COLORARG2);
        k.alpha_op[i] = stage(i, TextureStageState::ALPHAOP);
        k.alpha_arg1[i] = stage(i, TextureStageState::ALPHAARG1);
        k.alpha_arg2[i] = stage(i, TextureStageState::ALPHAARG2);
    }
    k.specular_add = on(RenderState::SPECULARENABLE);
    k.alpha_test = on(RenderState::ALPHATESTENABLE);
    k.alpha_func = s.get(RenderState::ALPHAFUNC);
    // POINTSPRITEENABLE matters only for point lists.
    k.point_sprite = type == PrimitiveType::POINTLIST && on(RenderState::POINTSPRITEENABLE) != 0;
    return k;
}

FixedFunctionKey canonical(FixedFunctionKey k) {
    if (k.lighting == 0) {
        // Material sources, specular and lights only feed the lighting.
        k.colorvertex = 0;
        std::memset(k.sources, 0, sizeof k.sources);
        k.specular_enable = 0;
        k.light_count = 0;
        std::memset(k.light_type, 0, sizeof k.light_type);
    }
    if (k.pretransformed != 0) k.point_scale = 0;
    // Only coordinate set 1 is told apart; any other index reads set 0.
    for (std::uint32_t& index : k.texcoord_index) index = index == 1 ? 1 : 0;
    bool disabled = false;
    // Example: if stage 0 has color_op TOP_DISABLE, its texture flag and arguments are cleared but
    // color_op keeps TOP_DISABLE, and stage 1 is zeroed whatever it held.
    for (std::uint32_t i = 0; i < 2; ++i) {
        // The first disabled colour operation ends the stages.
        if (disabled) {
            k.has_texture[i] = k.color_op[i] = k.color_arg1[i] = k.color_arg2[i] = 0;
            k.alpha_op[i] = k.alpha_arg1[i] = k.alpha_arg2[i] = 0;
            continue;
        }
        if (k.color_op[i] == TOP_DISABLE) {
            disabled = true;
            k.has_texture[i] = k.color_arg1[i] = k.color_arg2[i] = 0;
            k.alpha_op[i] = k.alpha_arg1[i] = k.alpha_arg2[i] = 0;
            continue;
        }
        // A disabled alpha operation keeps its value, but its arguments no longer matter.
        if (k.alpha_op[i] == TOP_DISABLE) k.alpha_arg1[i] = k.alpha_arg2[i] = 0;
    }
    // Without the alpha test the comparison function is never used.
    if (k.alpha_test == 0) k.alpha_func = 0;
    return k;
}

}  // namespace gpu::detail
