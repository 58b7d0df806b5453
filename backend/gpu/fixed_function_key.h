#pragma once
// Internal to backend/gpu: the choices of the fixed-function pipeline that
// decide which code its built-in program runs for a draw (lighting or not,
// which lights, each texture stage's operation and arguments, the alpha
// test, ...), as opposed to the values it computes with (matrices, colours,
// reference alpha), which stay uniforms. The OpenGL device links one program
// per key with these choices as constants, so a draw runs only its own path.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "backend/gpu/device.h"

namespace gpu::detail {

// Plain 32-bit fields only, so keys compare and hash as bytes.
struct FixedFunctionKey {
    // vertex stage
    std::uint32_t pretransformed = 0;
    std::uint32_t lighting = 0;
    std::uint32_t has_color0 = 0;
    std::uint32_t has_color1 = 0;
    std::uint32_t has_psize = 0;
    std::uint32_t colorvertex = 0;
    std::uint32_t sources[4] = {};  // diffuse, specular, ambient, emissive material sources
    std::uint32_t specular_enable = 0;
    std::uint32_t light_count = 0;
    std::uint32_t light_type[MAX_LIGHTS] = {};
    std::uint32_t point_scale = 0;
    std::uint32_t texcoord_index[2] = {};
    // fragment stage
    std::uint32_t has_texture[2] = {};
    std::uint32_t color_op[2] = {};
    std::uint32_t color_arg1[2] = {};
    std::uint32_t color_arg2[2] = {};
    std::uint32_t alpha_op[2] = {};
    std::uint32_t alpha_arg1[2] = {};
    std::uint32_t alpha_arg2[2] = {};
    std::uint32_t specular_add = 0;
    std::uint32_t alpha_test = 0;
    std::uint32_t alpha_func = 0;
    std::uint32_t point_sprite = 0;

    bool operator==(const FixedFunctionKey& o) const {
        return std::memcmp(this, &o, sizeof o) == 0;
    }
};

struct FixedFunctionKeyHash {
    std::size_t operator()(const FixedFunctionKey& key) const;
};

// The choices a draw of `type` makes with the device's state and vertex layout.
FixedFunctionKey fixed_function_key(const DeviceState& state, const VertexDeclaration& layout,
                                    PrimitiveType type);

// The same key with every choice that cannot change what the program computes
// set to 0 (a disabled stage's arguments, an unlit draw's lights, ...), so
// that draws which compute alike share one program.
FixedFunctionKey canonical(FixedFunctionKey key);

}  // namespace gpu::detail
