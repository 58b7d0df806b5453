#pragma once
// The effect file format of our own around GLSL, and its parsed form.
//
// An effect file holds, in any order:
//
//   # or // comments to the end of the line
//   mat4    g_wvp_mtx;                         parameters: float vec2 vec3 vec4
//   vec4    g_colour = 1.0, 0.5, 0.5, 1.0;     mat4 int bool texture, arrays
//   vec2    g_offsets[16];                     with [n]; values fill from the
//   texture g_diffuse_tex;                     front, the rest stay zero
//   sampler g_diff_samp = g_diffuse_tex { minfilter = linear; addressu = wrap; }
//   shadow_sampler g_shadow_samp = g_shadow_tex { magfilter = linear; }
//   sampler g_face_samp = stage 0 { addressu = clamp; }
//   varying vec2 v_uv;                         vertex out / fragment in
//   common   { GLSL seen by both stages }
//   vertex   { GLSL of the vertex stage }
//   fragment { GLSL of the fragment stage }
//   technique name {
//     pass name {
//       vertex_shader = vs_entry;    absent: the device's fixed vertex stage
//       fragment_shader = fs_entry;  (v_tex0, v_color0 ... for screen quads)
//       zwriteenable = false; cullmode = none; srcblend = srcalpha; ...
//     }
//   }
//
// A sampler bound to a texture parameter reads that parameter's texture on a
// stage the effect chooses; one bound to "stage N" reads whatever the caller
// put on device stage N. A shadow sampler compares against depth textures.
// Vertex entries end with `gl_Position = zorels_position(clip);`, fragment
// entries write `o_color`.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "backend/gpu/types.h"

namespace gpu {

// Samplers are listed among the parameters too, so they are found by name
// like any other; they hold no value.
enum class EffectParamType : std::uint8_t {
    FLOAT,
    VEC2,
    VEC3,
    VEC4,
    MAT4,
    INT,
    BOOL,
    TEXTURE,
    SAMPLER
};

// Floats per element of a type (textures and samplers hold none).
std::uint32_t effect_type_floats(EffectParamType type);
const char* effect_type_glsl(EffectParamType type);

struct EffectParamDesc {
    std::string name;
    EffectParamType type = EffectParamType::FLOAT;
    std::uint32_t array_size = 1;  // 1 for a plain value
    bool is_array = false;
    std::vector<float> initial;  // every float of every element
};

struct EffectSamplerDesc {
    std::string name;
    bool shadow = false;
    std::string texture;      // the texture parameter; empty with a device stage
    int device_stage = -1;    // >= 0: reads the caller's stage
    std::uint32_t stage = 0;  // the stage it reads, chosen when parsing
    std::vector<std::pair<SamplerState, std::uint32_t>> states;
};

struct EffectPassDesc {
    std::string name;
    std::string vertex_entry;  // empty: the fixed vertex stage
    std::string fragment_entry;
    std::vector<std::pair<RenderState, std::uint32_t>> states;
};

struct EffectTechniqueDesc {
    std::string name;
    std::vector<EffectPassDesc> passes;
};

struct EffectDesc {
    std::vector<EffectParamDesc> params;
    std::vector<EffectSamplerDesc> samplers;
    std::vector<std::string> varyings;  // "vec2 v_uv"
    std::string common, vertex, fragment;
    std::vector<EffectTechniqueDesc> techniques;
};

// Largest effect source taken; bigger text is not an effect file of ours.
constexpr std::size_t EFFECT_SOURCE_MAX = 1u << 20;

// False with `errors` holding "<name>(<line>): error: ..." on bad text.
bool parse_effect(std::string_view text, const std::string& name, EffectDesc& out,
                  std::string* errors);

// The GLSL bodies of one pass, behind the device's prelude.
std::string effect_vertex_source(const EffectDesc& desc, const EffectPassDesc& pass);
std::string effect_fragment_source(const EffectDesc& desc, const EffectPassDesc& pass);

}  // namespace gpu
