/*
 * Plain value types shared by the device, resource, sprite and loader code: matrices, vectors,
 * packed colours, formats, the usage, lock and clear bits, and the state enumerations with their
 * accepted values. Each *_COUNT constant lies above every listed value of its enumeration, so a
 * raw state number can index a table of that size. The only logic here is in the colour packing,
 * float bit copying and shader version packing helpers. format_bytes_per_pixel, is_depth_format
 * and vertex_count_for are only declared.
 */
#pragma once
// Values, enumerations and small records of the gpu layer. The numbers are
// the ones the render code was written against (Direct3D 9 numbering), so a
// state or format written as a number above the backend means the same here.

#include <array>
#include <cstdint>
#include <cstring>

namespace gpu {

using Matrix = std::array<float, 16>;  // row-major, row vectors, translation in 12..14

// For row vectors, a point (x, y, z, 1) times this matrix gives x*m[0] + y*m[4] + z*m[8] + m[12]
// for x, the form Sprite::draw uses in 2D.
inline Matrix identity_matrix() {
  return Matrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

struct Vector3 {
  float x = 0, y = 0, z = 0;
};

// Every channel, alpha included, defaults to 0.
struct ColorValue {
  float r = 0, g = 0, b = 0, a = 0;
};

// A colour packed as 0xAARRGGBB; in memory the bytes run B, G, R, A.
using Color = std::uint32_t;

// Each channel is masked to 8 bits, so make_argb(255, 255, 0, 0) is 0xFFFF0000 and an out-of-range
// 0x1FF contributes only 0xFF.
constexpr Color make_argb(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  return ((a & 0xFF) << 24) | ((r & 0xFF) << 16) | ((g & 0xFF) << 8) | (b & 0xFF);
}

// memcpy copies the bit pattern without breaking aliasing rules, so bits_float(float_bits(f))
// returns f bit for bit.
inline std::uint32_t float_bits(float f) {
  std::uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}
inline float bits_float(std::uint32_t u) {
  float f;
  std::memcpy(&f, &u, sizeof f);
  return f;
}

// Renumbering an entry would change what a number written above the backend means.
enum class Format : std::uint32_t {
  UNKNOWN = 0,
  R8G8B8 = 20,
  A8R8G8B8 = 21,
  X8R8G8B8 = 22,
  R5G6B5 = 23,
  A8 = 28,
  A8B8G8R8 = 32,
  X8B8G8R8 = 33,
  A16B16G16R16 = 36,
  L8 = 50,
  D32 = 71,
  D24S8 = 75,
  D24X8 = 77,
  D16 = 80,
  INDEX16 = 101,
  INDEX32 = 102,
  R16F = 111,
  A16B16G16R16F = 113,
  R32F = 114,
  A32B32G32R32F = 116,
  DXT1 = 0x31545844,  // 'DXT1'
  DXT3 = 0x33545844,
  DXT5 = 0x35545844,
};

// Bytes per texel of an uncompressed format, 0 when not a texel format.
std::uint32_t format_bytes_per_pixel(Format format);
bool is_depth_format(Format format);

// Usage values are single bits that combine with OR; Texture::is_render_target and
// is_depth_stencil test the first two.
constexpr std::uint32_t USAGE_RENDERTARGET = 0x1;
constexpr std::uint32_t USAGE_DEPTHSTENCIL = 0x2;
constexpr std::uint32_t USAGE_WRITEONLY = 0x8;
constexpr std::uint32_t USAGE_POINTS = 0x40;
constexpr std::uint32_t USAGE_DYNAMIC = 0x200;
constexpr std::uint32_t USAGE_AUTOGENMIPMAP = 0x400;

// Pool values are choices, not bits, so one applies to a resource.
enum class Pool : std::uint32_t { DEFAULT = 0, MANAGED = 1, SYSTEMMEM = 2, SCRATCH = 3 };

// Lock values are bits OR'd into the flags argument of lock and lock_rect.
constexpr std::uint32_t LOCK_READONLY = 0x10;
constexpr std::uint32_t LOCK_NOOVERWRITE = 0x1000;
constexpr std::uint32_t LOCK_DISCARD = 0x2000;

enum class RenderState : std::uint32_t {
  ZENABLE = 7,
  FILLMODE = 8,
  SHADEMODE = 9,
  ZWRITEENABLE = 14,
  ALPHATESTENABLE = 15,
  SRCBLEND = 19,
  DESTBLEND = 20,
  CULLMODE = 22,
  ZFUNC = 23,
  ALPHAREF = 24,
  ALPHAFUNC = 25,
  DITHERENABLE = 26,
  ALPHABLENDENABLE = 27,
  FOGENABLE = 28,
  SPECULARENABLE = 29,
  FOGCOLOR = 34,
  FOGTABLEMODE = 35,
  STENCILENABLE = 52,
  TEXTUREFACTOR = 60,
  CLIPPING = 136,
  LIGHTING = 137,
  AMBIENT = 139,
  FOGVERTEXMODE = 140,
  COLORVERTEX = 141,
  LOCALVIEWER = 142,
  NORMALIZENORMALS = 143,
  DIFFUSEMATERIALSOURCE = 145,
  SPECULARMATERIALSOURCE = 146,
  AMBIENTMATERIALSOURCE = 147,
  EMISSIVEMATERIALSOURCE = 148,
  CLIPPLANEENABLE = 152,
  POINTSIZE = 154,
  POINTSIZE_MIN = 155,
  POINTSPRITEENABLE = 156,
  POINTSCALEENABLE = 157,
  POINTSCALE_A = 158,
  POINTSCALE_B = 159,
  POINTSCALE_C = 160,
  POINTSIZE_MAX = 166,
  COLORWRITEENABLE = 168,
  BLENDOP = 171,
  SCISSORTESTENABLE = 174,
  SLOPESCALEDEPTHBIAS = 175,
  DEPTHBIAS = 195,
  SEPARATEALPHABLENDENABLE = 206,
  SRCBLENDALPHA = 207,
  DESTBLENDALPHA = 208,
  BLENDOPALPHA = 209,
};
// One past the highest listed state (BLENDOPALPHA = 209), so a table indexed by the raw state
// number holds every entry.
constexpr std::uint32_t RENDER_STATE_COUNT = 210;

// These are values for the second argument of set_render_state with CULLMODE, FILLMODE, the
// compare states and the blend factors, and none of them is 0.
constexpr std::uint32_t CULL_NONE = 1, CULL_CW = 2, CULL_CCW = 3;
constexpr std::uint32_t FILL_POINT = 1, FILL_WIREFRAME = 2, FILL_SOLID = 3;
constexpr std::uint32_t CMP_NEVER = 1, CMP_LESS = 2, CMP_EQUAL = 3, CMP_LESSEQUAL = 4,
                        CMP_GREATER = 5, CMP_NOTEQUAL = 6, CMP_GREATEREQUAL = 7, CMP_ALWAYS = 8;
constexpr std::uint32_t BLEND_ZERO = 1, BLEND_ONE = 2, BLEND_SRCCOLOR = 3, BLEND_INVSRCCOLOR = 4,
                        BLEND_SRCALPHA = 5, BLEND_INVSRCALPHA = 6, BLEND_DESTALPHA = 7,
                        BLEND_INVDESTALPHA = 8, BLEND_DESTCOLOR = 9, BLEND_INVDESTCOLOR = 10,
                        BLEND_SRCALPHASAT = 11;
constexpr std::uint32_t BLENDOP_ADD = 1, BLENDOP_SUBTRACT = 2, BLENDOP_REVSUBTRACT = 3,
                        BLENDOP_MIN = 4, BLENDOP_MAX = 5;
// Material colour sources: 0 takes the material's own colour, 1 the diffuse vertex colour and 2
// the specular vertex colour.
constexpr std::uint32_t MCS_MATERIAL = 0, MCS_COLOR1 = 1, MCS_COLOR2 = 2;

enum class SamplerState : std::uint32_t {
  ADDRESSU = 1,
  ADDRESSV = 2,
  ADDRESSW = 3,
  BORDERCOLOR = 4,
  MAGFILTER = 5,
  MINFILTER = 6,
  MIPFILTER = 7,
  MIPMAPLODBIAS = 8,
  MAXMIPLEVEL = 9,
  MAXANISOTROPY = 10,
};
// Every listed sampler state is below this bound, so it can size a table indexed by the raw
// number.
constexpr std::uint32_t SAMPLER_STATE_COUNT = 14;

constexpr std::uint32_t TADDRESS_WRAP = 1, TADDRESS_MIRROR = 2, TADDRESS_CLAMP = 3,
                        TADDRESS_BORDER = 4, TADDRESS_MIRRORONCE = 5;
// TEXF_NONE is 0 and, set as MIPFILTER, turns mipmapping off, as Sprite::begin does.
constexpr std::uint32_t TEXF_NONE = 0, TEXF_POINT = 1, TEXF_LINEAR = 2, TEXF_ANISOTROPIC = 3;

enum class TextureStageState : std::uint32_t {
  COLOROP = 1,
  COLORARG1 = 2,
  COLORARG2 = 3,
  ALPHAOP = 4,
  ALPHAARG1 = 5,
  ALPHAARG2 = 6,
  TEXCOORDINDEX = 11,
  TEXTURETRANSFORMFLAGS = 24,
  COLORARG0 = 26,
  ALPHAARG0 = 27,
  RESULTARG = 28,
};
// Every listed stage state (the highest is RESULTARG = 28) is below this bound.
constexpr std::uint32_t STAGE_STATE_COUNT = 33;

constexpr std::uint32_t TOP_DISABLE = 1, TOP_SELECTARG1 = 2, TOP_SELECTARG2 = 3, TOP_MODULATE = 4,
                        TOP_MODULATE2X = 5, TOP_MODULATE4X = 6, TOP_ADD = 7, TOP_ADDSIGNED = 8,
                        TOP_ADDSIGNED2X = 9, TOP_SUBTRACT = 10, TOP_ADDSMOOTH = 11,
                        TOP_BLENDDIFFUSEALPHA = 12, TOP_BLENDTEXTUREALPHA = 13,
                        TOP_BLENDFACTORALPHA = 14, TOP_BLENDCURRENTALPHA = 16;
// TA_COMPLEMENT and TA_ALPHAREPLICATE are modifier bits OR'd onto one of the lower argument
// values; for example, TA_TEXTURE | TA_COMPLEMENT takes one minus the texture colour.
constexpr std::uint32_t TA_DIFFUSE = 0, TA_CURRENT = 1, TA_TEXTURE = 2, TA_TFACTOR = 3,
                        TA_SPECULAR = 4, TA_COMPLEMENT = 0x10, TA_ALPHAREPLICATE = 0x20;

// The three values are not contiguous: WORLD is 256 while VIEW and PROJECTION are 2 and 3.
enum class TransformType : std::uint32_t { VIEW = 2, PROJECTION = 3, WORLD = 256 };

enum class PrimitiveType : std::uint32_t {
  POINTLIST = 1,
  LINELIST = 2,
  LINESTRIP = 3,
  TRIANGLELIST = 4,
  TRIANGLESTRIP = 5,
  TRIANGLEFAN = 6,
};
// Number of vertices that `count` primitives of `type` use.
std::uint32_t vertex_count_for(PrimitiveType type, std::uint32_t count);

// Clear values are bits, so CLEAR_TARGET | CLEAR_ZBUFFER (3) clears colour and depth together.
constexpr std::uint32_t CLEAR_TARGET = 1, CLEAR_ZBUFFER = 2, CLEAR_STENCIL = 4;

// Flexible vertex format bits.
constexpr std::uint32_t FVF_XYZ = 0x002, FVF_XYZRHW = 0x004, FVF_NORMAL = 0x010,
                        FVF_PSIZE = 0x020, FVF_DIFFUSE = 0x040, FVF_SPECULAR = 0x080,
                        FVF_TEX1 = 0x100, FVF_TEX2 = 0x200, FVF_TEXCOUNT_SHIFT = 8,
                        FVF_TEXCOUNT_MASK = 0xF00;

enum class LightType : std::uint32_t { POINT = 1, SPOT = 2, DIRECTIONAL = 3 };

// Direction defaults to +z, and range, attenuation and the cone angles theta and phi default to 0;
// these matter only to point and spot lights.
struct Light {
  LightType type = LightType::DIRECTIONAL;
  ColorValue diffuse, specular, ambient;
  Vector3 position, direction{0, 0, 1};
  float range = 0, falloff = 0, attenuation0 = 0, attenuation1 = 0, attenuation2 = 0;
  float theta = 0, phi = 0;
};

// power is the specular exponent, and every colour defaults to all zeros.
struct Material {
  ColorValue diffuse, ambient, specular, emissive;
  float power = 0;
};

// Depth runs from 0 to 1 by default; width and height stay 0 until set.
struct Viewport {
  std::uint32_t x = 0, y = 0, width = 0, height = 0;
  float min_z = 0, max_z = 1;
};

// Width is right - left, as Sprite::draw computes it, so {0, 0, 32, 32} is 32 by 32.
struct Rect {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// Shader model numbers use the packed form games compare against:
// 0xFFFF0000 | major << 8 | minor for pixel shaders, 0xFFFE.... for vertex.
constexpr std::uint32_t pixel_shader_version(std::uint32_t major, std::uint32_t minor) {
  // pixel_shader_version(3, 0) is 0xFFFF0300 and (2, 0) is 0xFFFF0200, so for minor numbers below
  // 256, versions of one kind compare in order as plain integers.
  return 0xFFFF0000u | (major << 8) | minor;
}
constexpr std::uint32_t vertex_shader_version(std::uint32_t major, std::uint32_t minor) {
  return 0xFFFE0000u | (major << 8) | minor;
}

// The defaults describe a shader model 3 device with textures up to 4096 by 4096, 8 lights and 8
// texture stages.
struct Caps {
  std::uint32_t vertex_shader_version = gpu::vertex_shader_version(3, 0);
  std::uint32_t pixel_shader_version = gpu::pixel_shader_version(3, 0);
  std::uint32_t max_texture_width = 4096;
  std::uint32_t max_texture_height = 4096;
  std::uint32_t max_active_lights = 8;
  std::uint32_t max_simultaneous_textures = 8;
  std::uint32_t max_anisotropy = 16;
  float max_point_size = 64;
  bool hardware_vertex_processing = true;
  // Drawn by the CPU (Mesa's llvmpipe, softpipe or swrast): every fragment
  // costs CPU time that the game's frame shares.
  bool software_rasterizer = false;
};

// These equal Caps' default max_simultaneous_textures and max_active_lights.
constexpr std::uint32_t MAX_STAGES = 8;
constexpr std::uint32_t MAX_LIGHTS = 8;
// All bits are set, a value no real size or level count reaches; the loader treats 0 the same way.
constexpr std::uint32_t DEFAULT_SIZE = 0xFFFFFFFFu;  // "choose for me" in size and level counts

}  // namespace gpu
