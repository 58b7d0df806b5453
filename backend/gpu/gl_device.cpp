// The OpenGL 3.3 core device. Direct3D's conventions are mapped here once:
// clip control gives a 0..1 depth range and an upper-left origin, so every
// target is stored top row first and Direct3D viewports apply unchanged;
// clockwise triangles are front faces; the back buffer is an off-screen
// target shown upright by present().

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string_view>
#include <unordered_map>

#include "backend/gpu/device_base.h"
#include "backend/gpu/gl_context.h"
#include "backend/gpu/gl_shaders.h"
#include "backend/gpu/gl_state_cache.h"
#include "backend/gpu/vector_maths.h"

namespace gpu {
namespace {

using detail::DrawCall;

// A software rasteriser filters with plain trilinear filtering: on llvmpipe
// anisotropic filtering took 44% of the lit scene pass at eight samples and
// still 35% at two; without it floors seen at a slant blur a little sooner.
constexpr std::uint32_t SOFTWARE_MAX_ANISOTROPY = 1;

// Renderer names of Mesa's software rasterisers.
bool is_software_renderer(const char* name) {
  // A null name counts as a hardware renderer. Matching is by substring, so any renderer string
  // that contains one of the three names counts, wherever the name appears.
  if (name == nullptr) return false;
  const std::string_view n(name);
  return n.find("llvmpipe") != n.npos || n.find("softpipe") != n.npos || n.find("swrast") != n.npos;
}

// Arguments for the glClipControl pointer fetched in open(). face_window picks between these two
// origins when it switches between the window and off-screen targets.
constexpr GLenum GL_CLIP_CONTROL_UPPER_LEFT = 0x8CA2;
constexpr GLenum GL_CLIP_CONTROL_LOWER_LEFT = 0x8CA1;
// What framebuffer_for answers for the window's own framebuffer (GL's name 0,
// which it keeps for "none").
constexpr GLuint WINDOW_FRAMEBUFFER = 0xFFFFFFFEu;

// Read-backs of the window come bottom row first; surfaces are read top first.
template <class T>
void flip_rows(T* data, std::size_t row_length, std::size_t rows) {
  // Swaps whole rows pairwise from the outside in and stops when the ends meet, so the middle row
  // of an odd count stays put. With 3 rows, row 0 swaps with row 2; then top 1 and bottom 2 end
  // the loop. row_length counts elements of T, so float RGBA reads pass width * 4.
  for (std::size_t top = 0, bottom = rows; top + 1 < bottom; ++top, --bottom)
    std::swap_ranges(data + top * row_length, data + (top + 1) * row_length,
                     data + (bottom - 1) * row_length);
}
// Second clip-control argument: depth maps to 0..1 as in Direct3D, rather than GL's default -1..1,
// so Direct3D projection matrices need no change.
constexpr GLenum GL_CLIP_CONTROL_ZERO_TO_ONE = 0x935F;
using ClipControlFn = void (*)(GLenum, GLenum);

// GL parameters for one Format. internal is the storage format; format and type describe client
// pixel data for uploads; swizzle maps stored channels to what samplers return. The default
// swizzle is the identity.
struct GlFormat {
  GLint internal = 0;
  GLenum format = 0;
  GLenum type = 0;
  GLint swizzle[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
};

// out is reset first, so a false return leaves zeros and the identity swizzle. Any format not
// listed, the index formats among them, has no texture or renderbuffer form, and allocation then
// fails.
bool gl_format(Format f, GlFormat& out) {
  out = GlFormat{};
  switch (f) {
    // Direct3D's A8R8G8B8 lies in memory as B, G, R, A bytes, which GL_BGRA with unsigned bytes
    // reads in that order into RGBA8 storage.
    case Format::A8R8G8B8: out = {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE}; break;
    // X formats keep the unused byte in storage, but the swizzle makes alpha read 1 whatever that
    // byte holds.
    case Format::X8R8G8B8:
      out = {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}};
      break;
    case Format::A8B8G8R8: out = {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE}; break;
    case Format::X8B8G8R8:
      out = {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}};
      break;
    case Format::R5G6B5: out = {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5}; break;
    // The 16-bit and float formats get storage of the same width, so no precision is lost on
    // upload.
    case Format::A16B16G16R16: out = {GL_RGBA16, GL_RGBA, GL_UNSIGNED_SHORT}; break;
    case Format::A16B16G16R16F: out = {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT}; break;
    case Format::A32B32G32R32F: out = {GL_RGBA32F, GL_RGBA, GL_FLOAT}; break;
    // Single-channel formats read (r, 1, 1, 1) as Direct3D's do.
    case Format::R16F: out = {GL_R16F, GL_RED, GL_HALF_FLOAT, {GL_RED, GL_ONE, GL_ONE, GL_ONE}}; break;
    case Format::R32F: out = {GL_R32F, GL_RED, GL_FLOAT, {GL_RED, GL_ONE, GL_ONE, GL_ONE}}; break;
    // A8 keeps its one channel in red. The swizzle moves it to alpha and makes the colour read 0,
    // so a stored 0.5 samples as (0, 0, 0, 0.5).
    case Format::A8: out = {GL_R8, GL_RED, GL_UNSIGNED_BYTE, {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED}}; break;
    // L8 copies its channel into all three colour components with opaque alpha: a stored 0.5
    // samples as (0.5, 0.5, 0.5, 1).
    case Format::L8: out = {GL_R8, GL_RED, GL_UNSIGNED_BYTE, {GL_RED, GL_RED, GL_RED, GL_ONE}}; break;
    // D24X8 gets the same packed depth-stencil storage as D24S8. has_stencil still says no for it,
    // so it is attached and cleared as depth alone.
    case Format::D24S8:
    case Format::D24X8: out = {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8}; break;
    case Format::D16: out = {GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT}; break;
    case Format::D32: out = {GL_DEPTH_COMPONENT32, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT}; break;
    default: return false;
  }
  return true;
}

// Decides the attachment point in framebuffer_for and whether clear touches stencil.
bool has_stencil(Format f) { return f == Format::D24S8; }

// Maps Direct3D compare functions to GL. Any value not listed becomes GL_ALWAYS, so an unknown
// function passes every fragment.
GLenum gl_compare(std::uint32_t f) {
  switch (f) {
    case CMP_NEVER: return GL_NEVER;
    case CMP_LESS: return GL_LESS;
    case CMP_EQUAL: return GL_EQUAL;
    case CMP_LESSEQUAL: return GL_LEQUAL;
    case CMP_GREATER: return GL_GREATER;
    case CMP_NOTEQUAL: return GL_NOTEQUAL;
    case CMP_GREATEREQUAL: return GL_GEQUAL;
    default: return GL_ALWAYS;
  }
}

// Unlisted blend factors fall back to GL_ONE.
GLenum gl_blend(std::uint32_t b) {
  switch (b) {
    case BLEND_ZERO: return GL_ZERO;
    case BLEND_ONE: return GL_ONE;
    case BLEND_SRCCOLOR: return GL_SRC_COLOR;
    case BLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case BLEND_SRCALPHA: return GL_SRC_ALPHA;
    case BLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case BLEND_DESTALPHA: return GL_DST_ALPHA;
    case BLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case BLEND_DESTCOLOR: return GL_DST_COLOR;
    case BLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    case BLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
    default: return GL_ONE;
  }
}

// Any operation not listed blends additively.
GLenum gl_blend_op(std::uint32_t op) {
  switch (op) {
    case BLENDOP_SUBTRACT: return GL_FUNC_SUBTRACT;
    case BLENDOP_REVSUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
    case BLENDOP_MIN: return GL_MIN;
    case BLENDOP_MAX: return GL_MAX;
    default: return GL_FUNC_ADD;
  }
}

// Mirror-once is sampled as plain mirrored repeat. Any mode not listed repeats.
GLenum gl_address(std::uint32_t a) {
  switch (a) {
    case TADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case TADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
    case TADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
    case TADDRESS_MIRRORONCE: return GL_MIRRORED_REPEAT;
    default: return GL_REPEAT;
  }
}

// Every enumerator returns inside the switch, so the trailing return covers only values outside
// the enum.
GLenum gl_primitive(PrimitiveType t) {
  switch (t) {
    case PrimitiveType::POINTLIST: return GL_POINTS;
    case PrimitiveType::LINELIST: return GL_LINES;
    case PrimitiveType::LINESTRIP: return GL_LINE_STRIP;
    case PrimitiveType::TRIANGLELIST: return GL_TRIANGLES;
    case PrimitiveType::TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
    case PrimitiveType::TRIANGLEFAN: return GL_TRIANGLE_FAN;
  }
  return GL_TRIANGLES;
}

// Only triangle primitives count, since GL's polygon offset acts on polygons alone.
// apply_render_states and set_fixed_uniforms use this to choose between polygon offset and a bias
// applied in the vertex stage.
bool is_polygon(PrimitiveType t) {
  return t == PrimitiveType::TRIANGLELIST || t == PrimitiveType::TRIANGLESTRIP ||
         t == PrimitiveType::TRIANGLEFAN;
}

// Shaders and programs keep their logs behind different calls of one shape.
using InfoLogFn = void (*)(GLuint, GLsizei, GLsizei*, GLchar*);

// Reads at most 4095 characters into a zeroed buffer, so the text always ends in a terminator;
// longer logs are cut. link passes the same string for both stages, so the log gathers the
// messages of every stage that failed.
void append_info_log(GLuint object, InfoLogFn get_log, std::string& log) {
  char buffer[4096] = {};
  get_log(object, sizeof buffer - 1, nullptr, buffer);
  log += buffer;
}

// Cube textures bind to the cube-map target; every other kind is treated as 2D.
GLenum texture_target(const Texture& t) {
  return t.kind() == TextureKind::CUBE ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
}

// Cube faces are consecutive GL targets from +X, so faces 0 to 5 give +X, -X, +Y, -Y, +Z, -Z. For
// 2D textures the face is ignored.
GLenum face_target(const Texture& t, std::uint32_t face) {
  return t.kind() == TextureKind::CUBE ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : GL_TEXTURE_2D;
}

// 4x4 inverse (general), false when singular.
bool invert(const Matrix& m, Matrix& out) {
  // Each inv entry is a signed 3x3 cofactor, laid out as the adjugate. The determinant is then
  // expanded along the first row against those cofactors, and the result is the adjugate divided
  // by it.
  const float* a = m.data();
  float inv[16];
  inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
  inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
  inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
  inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
  inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
  inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
  inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
  inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
  inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] + a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
  inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
  inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
  inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
  inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
  inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] + a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
  inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] - a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
  inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
  float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
  // A determinant below 1e-20 in magnitude counts as singular and leaves out untouched;
  // upload_lighting then falls back to the identity.
  if (std::fabs(det) < 1e-20f) return false;
  for (int i = 0; i < 16; ++i) out[i] = inv[i] / det;
  return true;
}

// Element (i, j) of the result is element (j, i) of m over the 16-float array; for example r[1] =
// m[4].
Matrix transpose(const Matrix& m) {
  Matrix r{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r[i * 4 + j] = m[j * 4 + i];
  return r;
}

// Color is packed as 0xAARRGGBB and each byte is scaled to 0..1. For 0x80FF0000: red 1, green 0,
// blue 0, alpha 128/255, about 0.502.
void colour_floats(Color c, float out[4]) {
  out[0] = ((c >> 16) & 0xFF) / 255.0f;
  out[1] = ((c >> 8) & 0xFF) / 255.0f;
  out[2] = (c & 0xFF) / 255.0f;
  out[3] = ((c >> 24) & 0xFF) / 255.0f;
}

// Locations of the built-in vertex and fragment stages' uniforms in one program.
struct FixedLocations {
  // One location for each uniform the built-in stages may declare. glGetUniformLocation gives -1
  // for any uniform a program lacks, and GL ignores uniform calls at -1, so only some setters in
  // set_fixed_uniforms check first.
  GLint world, view, proj, normal_matrix, pretransformed, viewport, lighting, has_color0,
      has_color1, has_psize, colorvertex, sources, mat_diffuse, mat_ambient, mat_specular,
      mat_emissive, mat_power, global_ambient, specular_enable, light_count, light_type,
      light_diffuse, light_specular, light_ambient, light_position, light_direction,
      light_attenuation, light_spot, point_scale, point_size, point_abc, point_limits,
      depth_bias, texcoord_index;
  GLint tex0, tex1, has_texture, color_op, color_arg1, color_arg2, alpha_op, alpha_arg1,
      alpha_arg2, tfactor, specular_add, alpha_test, alpha_func, alpha_ref, point_sprite;
  GLint pixel_shift;

  // Called once per linked program, right after linking, so draws look up no names.
  void find(GLuint p) {
    auto u = [p](const char* n) { return glGetUniformLocation(p, n); };
    world = u("u_world"); view = u("u_view"); proj = u("u_proj");
    normal_matrix = u("u_normal_matrix"); pretransformed = u("u_pretransformed");
    viewport = u("u_viewport"); lighting = u("u_lighting"); has_color0 = u("u_has_color0");
    has_color1 = u("u_has_color1"); has_psize = u("u_has_psize");
    colorvertex = u("u_colorvertex"); sources = u("u_sources");
    mat_diffuse = u("u_mat_diffuse"); mat_ambient = u("u_mat_ambient");
    mat_specular = u("u_mat_specular"); mat_emissive = u("u_mat_emissive");
    mat_power = u("u_mat_power"); global_ambient = u("u_global_ambient");
    specular_enable = u("u_specular_enable"); light_count = u("u_light_count");
    light_type = u("u_light_type"); light_diffuse = u("u_light_diffuse");
    light_specular = u("u_light_specular"); light_ambient = u("u_light_ambient");
    light_position = u("u_light_position"); light_direction = u("u_light_direction");
    light_attenuation = u("u_light_attenuation"); light_spot = u("u_light_spot");
    point_scale = u("u_point_scale"); point_size = u("u_point_size");
    point_abc = u("u_point_abc"); point_limits = u("u_point_limits");
    depth_bias = u("u_depth_bias"); texcoord_index = u("u_texcoord_index");
    tex0 = u("u_tex0"); tex1 = u("u_tex1"); has_texture = u("u_has_texture");
    color_op = u("u_color_op"); color_arg1 = u("u_color_arg1"); color_arg2 = u("u_color_arg2");
    alpha_op = u("u_alpha_op"); alpha_arg1 = u("u_alpha_arg1"); alpha_arg2 = u("u_alpha_arg2");
    tfactor = u("u_tfactor"); specular_add = u("u_specular_add");
    alpha_test = u("u_alpha_test"); alpha_func = u("u_alpha_func");
    alpha_ref = u("u_alpha_ref"); point_sprite = u("u_point_sprite");
    // Set whenever a program declares it, whether the program is built in or the user's, since
    // set_fixed_uniforms handles it before the vertex and fragment choices.
    pixel_shift = u("zorels_pixel_shift");
  }
};

// What a linked program needs at draw time, kept in GlHost::programs under the program's GL name.
// Built-in and user programs are stored alike.
struct LinkedProgram {
  FixedLocations fixed{};
  // Filled in create_program in the order of Program::uniforms(); upload_user_uniforms walks the
  // two lists together by index.
  std::vector<GLint> uniform_locations;  // per Program::uniforms() entry
};

// The GL half of every resource. Shared with the resources, so a resource
// released after the device is gone finds `alive` false and deletes nothing.
class GlHost : public detail::ResourceHost {
 public:
  // Cleared by the device's destructor; every callback checks it first, so a resource released
  // later touches no GL.
  bool alive = true;
  // The device's record of GL state, which binding and deleting here disturb.
  detail::GlStateCache* cache = nullptr;
  // Framebuffers built by framebuffer_for, keyed by their attachments. An entry is deleted when a
  // texture or renderbuffer it uses is destroyed, or when the device goes.
  std::map<std::uint64_t, GLuint> framebuffers;  // by attachment key
  // Holds the built-in programs as well as user ones; program_destroyed erases the user ones.
  std::unordered_map<GLuint, LinkedProgram> programs;

  // Uploads one face and level again from the texture's CPU copy into the storage made by
  // allocate_texture. It does nothing when that copy is absent or the format has no GL form.
  void texture_changed(Texture& t, std::uint32_t face, std::uint32_t level) override {
    if (!alive || t.native == 0) return;
    const auto* data = t.level_data(level, face);
    GlFormat f;
    if (data == nullptr || !gl_format(t.format(), f)) return;
    // Binding through the cache on unit 0 keeps the cache's record equal to what GL has bound.
    cache->bind_texture(0, texture_target(t), t.native);
    // Level data is tightly packed, so rows are aligned to 1 byte: an L8 level 3 pixels wide has
    // 3-byte rows, not rows padded to 4.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(face_target(t, face), static_cast<GLint>(level), 0, 0,
                    static_cast<GLsizei>(t.level_width(level)),
                    static_cast<GLsizei>(t.level_height(level)), f.format, f.type, data->data());
  }
  void texture_destroyed(Texture& t) override {
    if (!alive || t.native == 0) return;
    // Cached framebuffers with this name attached go first. Otherwise a later texture given the
    // same name would find a framebuffer still keyed to the deleted one.
    forget_framebuffers(t.native, false);
    glDeleteTextures(1, &t.native);
    // GL unbinds it, and may give its name to the next texture made.
    cache->forget();
  }
  // Like texture_destroyed, but the name matches only as a renderbuffer depth attachment, since
  // cached colour attachments are always textures.
  void surface_destroyed(Surface& s) override {
    if (!alive || s.native == 0) return;
    forget_framebuffers(s.native, true);
    glDeleteRenderbuffers(1, &s.native);
  }
  // allocate_buffer also uses this for the first upload. Binding through the cache keeps its
  // record of the array buffer current.
  void buffer_changed(Buffer& b) override {
    if (!alive || b.native == 0) return;
    cache->bind_array_buffer(b.native);
    // A whole new store each time: the driver need not wait for draws still
    // reading the old contents (what a discarding lock promised).
    glBufferData(GL_ARRAY_BUFFER, b.length(), b.data(),
                 (b.usage() & USAGE_DYNAMIC) != 0 ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
  }
  // Deleting unbinds the buffer in GL, so the cache's record is dropped with it.
  void buffer_destroyed(Buffer& b) override {
    if (!alive || b.native == 0) return;
    glDeleteBuffers(1, &b.native);
    cache->forget();
  }
  // Erased before deletion, so that a program which later gets the same name builds a fresh
  // LinkedProgram instead of reusing these locations.
  void program_destroyed(Program& p) override {
    if (!alive || p.native == 0) return;
    programs.erase(p.native);
    glDeleteProgram(p.native);
    cache->forget();
  }

  // Keys pack the colour texture name, level and face, and the depth name with
  // a bit saying whether it is a renderbuffer.
  static std::uint64_t key(GLuint colour, std::uint32_t level, std::uint32_t face, GLuint depth,
                           bool depth_is_renderbuffer) {
    // Bits from the top: the colour name from bit 36 up, the level in 4 bits at 32, the face in 3
    // bits at 29, the renderbuffer flag at 28, and the depth name in the low 28 bits. Colour 5,
    // level 2, face 3 and depth renderbuffer 7 give (5 << 36) | (2 << 32) | (3 << 29) | (1 << 28)
    // | 7.
    return (std::uint64_t(colour) << 36) | (std::uint64_t(level & 0xF) << 32) |
           (std::uint64_t(face & 0x7) << 29) | (std::uint64_t(depth_is_renderbuffer) << 28) |
           (depth & 0x0FFFFFFF);
  }
  // Decodes each key with key()'s layout. A texture name matches as the colour or as a texture
  // depth; a renderbuffer name matches only as a renderbuffer depth. Textures and renderbuffers
  // can share a number, and this keeps them apart.
  void forget_framebuffers(GLuint name, bool renderbuffer) {
    for (auto it = framebuffers.begin(); it != framebuffers.end();) {
      GLuint colour = GLuint(it->first >> 36);
      GLuint depth = GLuint(it->first & 0x0FFFFFFF);
      bool depth_rb = ((it->first >> 28) & 1) != 0;
      bool uses = (!renderbuffer && colour == name) || (depth == name && depth_rb == renderbuffer);
      if (uses) {
        glDeleteFramebuffers(1, &it->second);
        // erase returns the next entry, so the loop stays valid while it removes entries.
        it = framebuffers.erase(it);
      } else {
        ++it;
      }
    }
  }
};

class GlDevice final : public detail::DeviceBase {
 public:
  // The cache pointer goes to the host at once, before any resource can call back; GL objects are
  // made later, in open().
  GlDevice(const DeviceOptions& options)
      : DeviceBase(options.limits, options.hardware_vertex_processing),
        host_(std::make_shared<GlHost>()),
        specialise_fixed_function_(options.specialise_fixed_function),
        window_back_buffer_(!options.present_through_copy) {
    host_->cache = &gl_;
  }

  // With no context, open stopped at or before making the surface, and there is no GL to release.
  ~GlDevice() override {
    if (!surface_.context) return;
    // Drop what we hold while the context still exists, then mark the host
    // dead for the resources that outlive us.
    state_ = DeviceState{};
    back_buffer_.reset();
    auto_depth_.reset();
    DeviceBase::set_depth_stencil_surface(nullptr);
    // GL ignores deletion of name 0, so objects that open never made need no checks here.
    glDeleteProgram(fixed_program_);
    for (auto& [key, program] : fixed_programs_) glDeleteProgram(program);
    glDeleteBuffers(1, &scratch_vertices_);
    glDeleteBuffers(1, &scratch_indices_);
    glDeleteVertexArrays(1, &vao_);
    glDeleteTextures(1, &white_);
    glDeleteSamplers(MAX_STAGES, samplers_);
    release_stretch_target();
    if (sample_query_ != 0) {
      if (counting_samples_) glEndQuery(GL_SAMPLES_PASSED);
      glDeleteQueries(1, &sample_query_);
    }
    for (auto& [k, fbo] : host_->framebuffers) glDeleteFramebuffers(1, &fbo);
    host_->framebuffers.clear();
    host_->alive = false;
    // The cache is a member of this device and goes with it, while the host may live on in its
    // resources.
    host_->cache = nullptr;
    detail::close_gl_surface(surface_);
  }

  // The steps run in order. The context must exist before clip control can be looked up, and the
  // caps, shared objects and built-in program all need it. A failure returns false with whatever
  // was already made still held by the device, for its destructor.
  bool open(const DeviceOptions& options) {
    // The limits can refuse hardware vertex processing, and the refusal comes before any SDL or GL
    // work.
    if (options.hardware_vertex_processing && options.limits.refuse_hardware_vertex_processing) {
      report_error("hardware vertex processing refused");
      return false;
    }
    if (!detail::open_gl_surface(options.window, int(options.present.width),
                                 int(options.present.height), surface_))
      return false;
    // glClipControl lies outside the 3.3 core that this context asks for, so it is fetched by
    // name. Without it the Direct3D depth range and origin cannot be kept.
    clip_control_ = reinterpret_cast<ClipControlFn>(SDL_GL_GetProcAddress("glClipControl"));
    if (clip_control_ == nullptr) {
      report_error("the OpenGL driver lacks clip control");
      return false;
    }
    // Drawing starts off screen, with the upper-left origin and 0..1 depth. facing_ starts at -1,
    // so this first call always sets the state.
    face_window(false);
    // Set once for the device's life; the cull modes in apply_render_states rely on it.
    glFrontFace(GL_CW);
    // Point size then comes from the vertex stage's gl_PointSize rather than from glPointSize.
    glEnable(GL_PROGRAM_POINT_SIZE);
    GLint double_buffered = 0;
    // Remembered for reads: after a swap, bind_for_reading reads the front buffer only when there
    // is one.
    glGetIntegerv(GL_DOUBLEBUFFER, &double_buffered);
    window_double_buffered_ = double_buffered != 0;
    if (options.present.vsync)
      SDL_GL_SetSwapInterval(1);
    else
      SDL_GL_SetSwapInterval(0);  // may be refused; harmless

    // When the limits override the caps, the values DeviceBase holds stand and the driver is not
    // asked.
    if (!limits_.override_caps) {
      caps_.software_rasterizer =
          is_software_renderer(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
      if (caps_.software_rasterizer)
        caps_.max_anisotropy = std::min(caps_.max_anisotropy, SOFTWARE_MAX_ANISOTROPY);
      GLint max_size = 0;
      glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);
      // A texture limit below 64 is raised to 64, for example when the query leaves 0.
      caps_.max_texture_width = caps_.max_texture_height = std::uint32_t(std::max(max_size, 64));
      // The defaults stand if the query writes nothing; only the upper bound is used.
      GLfloat point_range[2] = {1, 64};
      glGetFloatv(GL_POINT_SIZE_RANGE, point_range);
      caps_.max_point_size = point_range[1];
    }
    // One vertex array object stays bound for the device's life, because core profiles draw
    // nothing without one; bind_attributes edits its state.
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &scratch_vertices_);
    glGenBuffers(1, &scratch_indices_);
    glGenSamplers(MAX_STAGES, samplers_);
    // A 1x1 opaque white texture. Empty stages sample it, and so does the 2D slot of a stage that
    // holds a cube texture.
    glGenTextures(1, &white_);
    gl_.bind_texture(0, GL_TEXTURE_2D, white_);
    const std::uint32_t white = 0xFFFFFFFFu;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_BYTE, &white);
    // One level with a max level of 0 keeps the texture complete under mipmap filters.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);

    std::string errors;
    // The general built-in program, made with a null key, takes every choice as a uniform. It is
    // used for every draw when specialisation is off, and it is the fallback whenever a
    // specialised link fails.
    fixed_program_ =
        link(detail::vertex_prelude() + detail::fixed_vertex_source(nullptr),
             detail::fragment_prelude(true) + detail::fixed_fragment_source(nullptr), errors);
    if (fixed_program_ == 0) {
      report_error("built-in program: %s", errors.c_str());
      return false;
    }
    // Its uniform locations are cached under its GL name, like any other program's.
    host_->programs[fixed_program_].fixed.find(fixed_program_);

    // resize_window_surface replaces the sizes when either is zero: a width of 0 with a height of
    // 600 takes both from the drawable. make_back_buffer then uses the results.
    std::uint32_t w = options.present.width, h = options.present.height;
    if (!resize_window_surface(w, h)) return false;
    return make_back_buffer(w, h);
  }

  // ---- frame ---------------------------------------------------------------

  bool begin_scene() override {
    // With the window as back buffer, whether this frame is stretched is settled before any
    // drawing binds targets.
    if (!DeviceBase::begin_scene()) return false;
    if (window_back_buffer_) fit_window();
    return true;
  }

  // The window's own framebuffer, when drawn directly, is only swapped. A stretched frame or an
  // off-screen back buffer is first blitted to the window.
  bool present() override {
    if (window_back_buffer_ && !stretching_) {
      // A swap implies a flush, but the swap of an off-screen surface (SDL's
      // off-screen driver, EGL pbuffers) does nothing. A software rasteriser
      // then leaves frames undrawn, so it is made to finish each frame here,
      // as a window's swap makes it to copy the frame out.
      if (caps_.software_rasterizer)
        glFinish();
      else
        glFlush();
      SDL_GL_SwapWindow(static_cast<SDL_Window*>(surface_.window));
      // Read-backs choose the front buffer until the next draw to the window clears this in
      // bind_targets.
      window_presented_ = true;
      return true;
    }
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(surface_.window), &dw, &dh);
    // The stretch target's framebuffer when stretching. Otherwise window_back_buffer_ is false on
    // this path, so the back buffer maps to a framebuffer of its own and never to the window.
    GLuint source = stretching_ ? stretch_fbo_ : framebuffer_for(back_buffer_.get(), nullptr);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Blits are clipped by the scissor test, so it is switched off, through the cache so that its
    // record stays right.
    gl_.enable(GL_SCISSOR_TEST, false);
    // Rows are stored top first; the window's first row is its bottom.
    glBlitFramebuffer(0, 0, GLint(back_width_), GLint(back_height_), 0, dh, dw, 0,
                      GL_COLOR_BUFFER_BIT, GL_LINEAR);
    SDL_GL_SwapWindow(static_cast<SDL_Window*>(surface_.window));
    // The blit bound read and draw framebuffers behind bound_fbo_'s back, so the next bind_targets
    // must bind again.
    bound_fbo_ = ~0u;
    return true;
  }

  void clear(std::uint32_t flags, Color color, float z, std::uint32_t stencil) override {
    // The colour target is bound when colour is cleared or written at all; otherwise the
    // depth-only framebuffer is used, as in draws.
    if (!bind_targets((flags & CLEAR_TARGET) != 0 ||
                      state_.get(RenderState::COLORWRITEENABLE) != 0))
      return;
    const Viewport& v = state_.viewport;
    // A clear covers the viewport and nothing else, whatever the write masks say.
    gl_.enable(GL_SCISSOR_TEST, true);
    // The scissor goes through row(), so the same viewport rectangle is hit on the window and off
    // screen.
    gl_.scissor(GLint(v.x), row(GLint(v.y), GLsizei(v.height)), GLsizei(v.width),
                GLsizei(v.height));
    GLbitfield bits = 0;
    if ((flags & CLEAR_TARGET) != 0) {
      float c[4];
      colour_floats(color, c);
      // Write masks limit glClear, so the mask of each cleared buffer is opened first. The colour
      // and depth masks go through the cache, so the next draw's apply_render_states sets them
      // back.
      gl_.color_mask(0xF);
      glClearColor(c[0], c[1], c[2], c[3]);
      bits |= GL_COLOR_BUFFER_BIT;
    }
    // Depth and stencil are cleared only with a depth surface; without one those flags are
    // ignored.
    if ((flags & CLEAR_ZBUFFER) != 0 && depth_surface() != nullptr) {
      gl_.depth_mask(true);
      // Depth outside 0..1 is clamped: 1.5 clears to 1.
      glClearDepth(std::clamp(z, 0.0f, 1.0f));
      bits |= GL_DEPTH_BUFFER_BIT;
    }
    // Stencil needs a D24S8 surface; a D24X8 surface has only its depth cleared.
    if ((flags & CLEAR_STENCIL) != 0 && depth_surface() != nullptr &&
        has_stencil(depth_surface()->format())) {
      glStencilMask(0xFF);
      glClearStencil(GLint(stencil));
      bits |= GL_STENCIL_BUFFER_BIT;
    }
    if (bits != 0) glClear(bits);
  }

  Ref<Program> create_program(const std::string& name, const std::string& vertex_source,
                              const std::string& fragment_source, std::string* errors) override {
    // Names in the limits' failing_programs fail like a compile error, with a message and null,
    // before any GL work.
    const auto& failing = limits_.failing_programs;
    if (std::find(failing.begin(), failing.end(), name) != failing.end()) {
      if (errors != nullptr) *errors = "compile refused for " + name;
      return nullptr;
    }
    // An empty vertex source means the program uses the general built-in vertex stage, and the
    // fragment prelude is told which kind of vertex stage feeds it.
    bool fixed_vertex = vertex_source.empty();
    std::string vs = detail::vertex_prelude() +
                     (fixed_vertex ? detail::fixed_vertex_source(nullptr) : vertex_source);
    std::string fs = detail::fragment_prelude(fixed_vertex) + fragment_source;
    std::string log;
    GLuint p = link(vs, fs, log);
    if (p == 0) {
      if (errors != nullptr) *errors = log;
      return nullptr;
    }
    // Constructed from the caller's sources, without the preludes added here.
    auto program =
        Ref<Program>::adopt(new Program(host_, name, vertex_source, fragment_source));
    program->native = p;
    // Built-in locations are found too, because a program on the built-in vertex stage gets its
    // vertex uniforms from set_fixed_uniforms.
    LinkedProgram& linked = host_->programs[p];
    linked.fixed.find(p);
    // One location per declared uniform, in declaration order. Names the linker dropped get -1 and
    // are skipped at upload.
    for (const auto& u : program->uniforms())
      linked.uniform_locations.push_back(glGetUniformLocation(p, u.name.c_str()));
    return program;
  }

  // A stretched frame is read from its off-screen target, already top first, so only direct reads
  // of the window are flipped.
  bool read_surface(Surface& surface, Image& out) override {
    if (!bind_for_reading(surface)) return false;
    out.width = surface.width();
    out.height = surface.height();
    // width x height pixels of 4 bytes each. The pack alignment of 4 set by bind_for_reading fits
    // such rows with no padding.
    out.pixels.assign(std::size_t(out.width) * out.height, 0);
    glReadPixels(0, 0, GLsizei(out.width), GLsizei(out.height), GL_BGRA, GL_UNSIGNED_BYTE,
                 out.pixels.data());
    if (is_window(&surface) && !stretching_) flip_rows(out.pixels.data(), out.width, out.height);
    return true;
  }

  // Same path as read_surface, with four floats per pixel, so a flip moves width * 4 floats per
  // row.
  bool read_surface_floats(Surface& surface, std::vector<float>& rgba) override {
    if (!bind_for_reading(surface)) return false;
    rgba.assign(std::size_t(surface.width()) * surface.height() * 4, 0.0f);
    glReadPixels(0, 0, GLsizei(surface.width()), GLsizei(surface.height()), GL_RGBA, GL_FLOAT,
                 rgba.data());
    if (is_window(&surface) && !stretching_)
      flip_rows(rgba.data(), surface.width() * 4, surface.height());
    return true;
  }

 protected:
  // Resources made through DeviceBase share this host, so their callbacks reach GL through it.
  std::shared_ptr<detail::ResourceHost> host() override { return host_; }

  // The window's own framebuffer is the back buffer: what is drawn there is
  // what the swap shows, with no copy between. Its colour and depth are
  // surfaces without storage of ours.
  bool create_back_buffer(std::uint32_t width, std::uint32_t height, Ref<Surface>& colour,
                          Ref<Surface>& depth) override {
    // An off-screen back buffer is made by DeviceBase like any other target.
    if (!window_back_buffer_) return DeviceBase::create_back_buffer(width, height, colour, depth);
    // These are recognised as the window by pointer in is_window, not by any GL name.
    colour = Ref<Surface>::adopt(
        new Surface(host_, width, height, Format::A8R8G8B8, USAGE_RENDERTARGET));
    depth =
        Ref<Surface>::adopt(new Surface(host_, width, height, Format::D24S8, USAGE_DEPTHSTENCIL));
    // A new back buffer has not been swapped yet, so reads take the back buffer.
    window_presented_ = false;
    return true;
  }

  // Fills in only sizes left at zero, from the drawable. Non-zero sizes stand even when the window
  // differs, in which case fit_window stretches the frame.
  bool resize_window_surface(std::uint32_t& width, std::uint32_t& height) override {
    auto* window = static_cast<SDL_Window*>(surface_.window);
    if (window == nullptr) return false;
    if (width == 0 || height == 0) {
      int dw = 0, dh = 0;
      SDL_GL_GetDrawableSize(window, &dw, &dh);
      width = std::uint32_t(std::max(dw, 1));
      height = std::uint32_t(std::max(dh, 1));
    }
    return true;
  }

  // Allocates every face and level, with the texture's CPU data where there is some and undefined
  // contents where not. Later changes arrive through texture_changed.
  bool allocate_texture(Texture& t) override {
    GlFormat f;
    if (!gl_format(t.format(), f)) return false;
    GLenum target = texture_target(t);
    glGenTextures(1, &t.native);
    gl_.bind_texture(0, target, t.native);
    // Level data is tightly packed, so rows are aligned to 1 byte.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (std::uint32_t face = 0; face < t.face_count(); ++face)
      for (std::uint32_t l = 0; l < t.level_count(); ++l) {
        const auto* data = t.level_data(l, face);
        glTexImage2D(face_target(t, face), GLint(l), f.internal, GLsizei(t.level_width(l)),
                     GLsizei(t.level_height(l)), 0, f.format, f.type,
                     data != nullptr ? data->data() : nullptr);
      }
    // Without this a one-level texture sampled with a mip filter is incomplete
    // and reads black.
    glTexParameteri(target, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, GLint(t.level_count() - 1));
    // The swizzle from gl_format makes the X, alpha, luminance and single-channel formats read as
    // Direct3D's do.
    glTexParameteriv(target, GL_TEXTURE_SWIZZLE_RGBA, f.swizzle);
    // glGetError is polled once, after all the steps above. An error deletes the texture and sets
    // native back to 0.
    if (glGetError() != GL_NO_ERROR) {
      glDeleteTextures(1, &t.native);
      t.native = 0;
      return false;
    }
    return true;
  }

  // Storage only: such surfaces can be drawn and read through framebuffers, but not sampled. A
  // format with no GL form fails before any name is made.
  bool allocate_surface(Surface& s) override {
    GlFormat f;
    if (!gl_format(s.format(), f)) return false;
    glGenRenderbuffers(1, &s.native);
    glBindRenderbuffer(GL_RENDERBUFFER, s.native);
    glRenderbufferStorage(GL_RENDERBUFFER, GLenum(f.internal), GLsizei(s.width()),
                          GLsizei(s.height()));
    return glGetError() == GL_NO_ERROR;
  }

  // The name is made here, and buffer_changed gives it a store with the current contents. native 0
  // means no name was made.
  bool allocate_buffer(Buffer& b) override {
    glGenBuffers(1, &b.native);
    host_->buffer_changed(b);
    return b.native != 0;
  }

  // ~0u is never a name bound here, so the next bind_targets always binds.
  void targets_changed() override { bound_fbo_ = ~0u; }

  // Counts the samples that pass depth and stencil tests between the two calls. The query object
  // is made on first use and reused.
  void begin_sample_count() override {
    if (sample_query_ == 0) glGenQueries(1, &sample_query_);
    glBeginQuery(GL_SAMPLES_PASSED, sample_query_);
    counting_samples_ = true;
  }

  // With no count running the result is 0.
  std::uint64_t end_sample_count() override {
    if (!counting_samples_) return 0;
    glEndQuery(GL_SAMPLES_PASSED);
    counting_samples_ = false;
    // Waits for the span's work, so the CPU it takes is the span's.
    glFinish();
    GLuint64 samples = 0;
    // A result query waits until the result is ready; after glFinish it already is.
    glGetQueryObjectui64v(sample_query_, GL_QUERY_RESULT, &samples);
    return samples;
  }

  // Targets and render states are set before the program is chosen; uniforms need the program in
  // use; attributes are bound last, against the buffer that holds the vertices.
  bool submit_draw(const DrawCall& call) override {
    // A draw whose targets have no usable framebuffer is dropped with false.
    if (!bind_targets(state_.get(RenderState::COLORWRITEENABLE) != 0)) return false;
    const VertexDeclaration& decl = *call.declaration;
    apply_render_states(call);
    Program* user = state_.program.get();
    const bool user_program = user != nullptr && user->native != 0;
    // A user program on the built-in vertex stage still needs the key for its vertex uniforms. A
    // program with its own vertex stage leaves the key at its default.
    const bool uses_fixed_vertex = !user_program || user->uses_fixed_vertex_stage();
    detail::FixedFunctionKey key;
    if (uses_fixed_vertex) key = detail::fixed_function_key(state_, decl, call.type);
    // User programs are used as linked; otherwise the key picks a specialised program or the
    // general one.
    GLuint program = user_program ? user->native : fixed_program_for(key);
    gl_.use_program(program);
    LinkedProgram& linked = host_->programs[program];
    // Fragment choices are set only for built-in programs; a user fragment stage reads its own
    // uniforms.
    set_fixed_uniforms(linked.fixed, key, call, uses_fixed_vertex, !user_program);
    if (user_program) upload_user_uniforms(*user, linked);
    bind_textures();

    // Vertex input.
    std::uintptr_t base = 0;  // offset into the bound buffer
    GLsizei stride = 0;
    GLuint buffer = 0;
    // User vertices are copied into the scratch buffer, max_vertex * stride bytes with a fresh
    // store each draw, and attributes start at offset 0. For example, 100 vertices of 32 bytes
    // upload 3200 bytes.
    if (call.user_vertices != nullptr) {
      buffer = scratch_vertices_;
      gl_.bind_array_buffer(scratch_vertices_);
      glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(call.max_vertex) * call.user_stride,
                   call.user_vertices, GL_STREAM_DRAW);
      stride = GLsizei(call.user_stride);
    } else {
      // Stream 0's buffer, offset and stride come from the device state; bind_attributes adds each
      // element's offset to the stream offset.
      buffer = state_.stream->native;
      gl_.bind_array_buffer(state_.stream->native);
      base = state_.stream_offset;
      stride = GLsizei(state_.stream_stride);
    }
    bind_attributes(decl, buffer, base, stride);

    GLenum mode = gl_primitive(call.type);
    switch (call.kind) {
      case DrawCall::Kind::ARRAYS:
      case DrawCall::Kind::USER:
        glDrawArrays(mode, GLint(call.start_vertex), GLsizei(call.vertex_count));
        break;
      case DrawCall::Kind::INDEXED: {
        // vertex_count holds the index count. The offset is in bytes, so start index 6 in a 2-byte
        // index buffer starts at byte 12. base_vertex is added to every fetched index.
        const IndexBuffer& ib = *state_.indices;
        // Bound directly, not through the cache; the element binding is part of the bound vertex
        // array's state.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ib.native);
        GLenum type = ib.index_size() == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
        glDrawElementsBaseVertex(
            mode, GLsizei(call.vertex_count), type,
            reinterpret_cast<const void*>(std::uintptr_t(call.start_index) * ib.index_size()),
            call.base_vertex);
        break;
      }
      case DrawCall::Kind::USER_INDEXED: {
        // User indices are copied into the scratch index buffer each draw and read from its start,
        // with no base vertex.
        std::uint32_t size = call.index_format == Format::INDEX32 ? 4 : 2;
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, scratch_indices_);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(call.vertex_count) * size,
                     call.user_indices, GL_STREAM_DRAW);
        glDrawElements(mode, GLsizei(call.vertex_count),
                       size == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, nullptr);
        break;
      }
    }
    return true;
  }

 private:
  // Off-screen targets are stored top row first, drawn with an upper-left
  // origin; the window's first row is its bottom, so it is drawn with GL's
  // own lower-left origin. The origin turns GL's sense of facing with it, so
  // Direct3D's clockwise triangles face front either way; the point-sprite
  // origin follows, so that v = 0 stays the top of a sprite.
  void face_window(bool window) {
    // facing_ records what is set, so repeated binds of the same kind cost nothing; its starting
    // -1 forces the first call through.
    if (facing_ == int(window)) return;
    clip_control_(window ? GL_CLIP_CONTROL_LOWER_LEFT : GL_CLIP_CONTROL_UPPER_LEFT,
                  GL_CLIP_CONTROL_ZERO_TO_ONE);
    glPointParameteri(GL_POINT_SPRITE_COORD_ORIGIN, window ? GL_UPPER_LEFT : GL_LOWER_LEFT);
    facing_ = int(window);
  }

  // GL's y of a rectangle given by its top row in Direct3D's rows.
  GLint row(GLint top, GLsizei height) const {
    // On the window (facing_ 1) GL counts rows from the bottom: in a 600-row back buffer, a
    // rectangle at top 100 and 50 rows high starts at y = 600 - 100 - 50 = 450. Off screen the top
    // row is already row 0.
    return facing_ == 1 ? GLint(back_height_) - top - height : top;
  }

  // The fixed-function program for a draw's choices, linked on first use.
  GLuint fixed_program_for(const detail::FixedFunctionKey& key) {
    // With specialisation off, every built-in draw shares the general program.
    if (!specialise_fixed_function_) return fixed_program_;
    // The canonical key is both the map key and the input to the sources, so keys that
    // canonicalise alike share one entry and one link.
    const detail::FixedFunctionKey canonical = detail::canonical(key);
    auto found = fixed_programs_.find(canonical);
    if (found != fixed_programs_.end()) return found->second;
    std::string errors;
    GLuint p =
        link(detail::vertex_prelude() + detail::fixed_vertex_source(&canonical),
             detail::fragment_prelude(true) + detail::fixed_fragment_source(&canonical), errors);
    if (p == 0) {
      // The general program computes the same; only slower.
      report_error("fixed-function program: %s", errors.c_str());
      // The fallback is stored under the key as well, so a key that fails to link is tried only
      // once.
      p = fixed_program_;
    } else {
      host_->programs[p].fixed.find(p);
    }
    fixed_programs_.emplace(canonical, p);
    return p;
  }

  // On failure the compile log is appended and the shader deleted, and 0 is returned.
  GLuint compile(GLenum type, const std::string& source, std::string& log) {
    GLuint s = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (ok == 0) {
      append_info_log(s, glGetShaderInfoLog, log);
      glDeleteShader(s);
      return 0;
    }
    return s;
  }

  // Both stages compile before either is checked, so one call gathers the logs of both.
  GLuint link(const std::string& vs, const std::string& fs, std::string& log) {
    GLuint v = compile(GL_VERTEX_SHADER, vs, log);
    GLuint f = compile(GL_FRAGMENT_SHADER, fs, log);
    if (v == 0 || f == 0) {
      if (v != 0) glDeleteShader(v);
      if (f != 0) glDeleteShader(f);
      return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // Deleting an attached shader only marks it; GL frees it along with the program.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (ok == 0) {
      append_info_log(p, glGetProgramInfoLog, log);
      glDeleteProgram(p);
      return 0;
    }
    return p;
  }

  // A window whose framebuffer is not the back buffer's size (resized, or in
  // a full-screen mode near the one asked for) has its frames drawn off
  // screen at the back buffer's size and stretched to it at present, as a
  // swap stretches a back buffer. Decided at the start of each frame.
  void fit_window() {
    // For example, an 800x600 back buffer in a 1024x768 drawable: differs is true, and an 800x600
    // stretch target is made once and reused while the back buffer keeps that size.
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(surface_.window), &dw, &dh);
    const bool differs = dw != GLint(back_width_) || dh != GLint(back_height_);
    // The stretch target is made again only when its size no longer matches the back buffer's.
    if (differs && (stretch_width_ != back_width_ || stretch_height_ != back_height_))
      make_stretch_target();
    // If making the target failed, stretch_fbo_ is 0 and the frame is drawn straight to the
    // window.
    const bool stretch = differs && stretch_fbo_ != 0;
    // Switching between the window and the stretch target makes the record of the bound
    // framebuffer stale.
    if (stretch != stretching_) targets_changed();
    stretching_ = stretch;
  }

  // Colour in a texture and depth-stencil in a renderbuffer, both at the back buffer's size;
  // present() blits from it.
  void make_stretch_target() {
    release_stretch_target();
    glGenTextures(1, &stretch_colour_);
    gl_.bind_texture(0, GL_TEXTURE_2D, stretch_colour_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(back_width_), GLsizei(back_height_), 0,
                 GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glGenRenderbuffers(1, &stretch_depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, stretch_depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, GLsizei(back_width_),
                          GLsizei(back_height_));
    glGenFramebuffers(1, &stretch_fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, stretch_fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, stretch_colour_, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              stretch_depth_);
    // This bind bypassed bind_targets, so bound_fbo_ records it here.
    bound_fbo_ = stretch_fbo_;
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      report_error("cannot make a %ux%u frame to stretch to the window", back_width_, back_height_);
      release_stretch_target();
      return;
    }
    // The size is recorded only on success, so a failure is tried again at the next frame whose
    // sizes differ.
    stretch_width_ = back_width_;
    stretch_height_ = back_height_;
  }

  void release_stretch_target() {
    if (stretch_fbo_ != 0) glDeleteFramebuffers(1, &stretch_fbo_);
    if (stretch_depth_ != 0) glDeleteRenderbuffers(1, &stretch_depth_);
    if (stretch_colour_ != 0) {
      glDeleteTextures(1, &stretch_colour_);
      // Deleting a texture unbinds it, so the cache's record is dropped.
      gl_.forget();
    }
    // Zero sizes make fit_window build a new target at the next mismatch.
    stretch_fbo_ = stretch_depth_ = stretch_colour_ = 0;
    stretch_width_ = stretch_height_ = 0;
    bound_fbo_ = ~0u;
  }

  // True only when the window itself is the back buffer. Its colour and automatic depth surfaces
  // are then recognised by pointer.
  bool is_window(const Surface* s) const {
    return window_back_buffer_ && s != nullptr &&
           (s == back_buffer_.get() || s == auto_depth_.get());
  }

  // Null `colour` with a depth surface: a framebuffer of that depth alone. The
  // window's colour is drawn with the window's depth or none; its depth cannot
  // serve another target, which then draws without depth.
  GLuint framebuffer_for(Surface* colour, Surface* depth) {
    // Window surfaces map to the stretch target while stretching, and otherwise to
    // WINDOW_FRAMEBUFFER, which bind_targets turns into GL's name 0.
    if (is_window(colour) || (colour == nullptr && is_window(depth)))
      return stretching_ ? stretch_fbo_ : WINDOW_FRAMEBUFFER;
    // For example, an off-screen colour target drawn with the automatic depth set draws with no
    // depth at all.
    if (is_window(depth)) depth = nullptr;
    if (colour == nullptr && depth == nullptr) return 0;
    // Colour must be a texture level. A colour surface without a texture gets no framebuffer, and
    // 0 makes the caller fail.
    if (colour != nullptr && colour->texture() == nullptr) return 0;
    Texture* ct = colour != nullptr ? colour->texture() : nullptr;
    GLuint depth_name = 0;
    bool depth_rb = false;
    if (depth != nullptr) {
      // A depth surface backed by a texture attaches that texture at its level; otherwise its own
      // renderbuffer name is used.
      depth_name = depth->texture() != nullptr ? depth->texture()->native : depth->native;
      depth_rb = depth->texture() == nullptr;
    }
    // Depth-only framebuffers use colour name 0 in the key.
    std::uint64_t k = ct != nullptr ? GlHost::key(ct->native, colour->level(), colour->face(),
                                                  depth_name, depth_rb)
                                    : GlHost::key(0, 0, 0, depth_name, depth_rb);
    auto it = host_->framebuffers.find(k);
    if (it != host_->framebuffers.end()) return it->second;
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    if (ct != nullptr) {
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, face_target(*ct, colour->face()),
                             ct->native, GLint(colour->level()));
    } else {
      // With no colour attachment, the draw and read buffers are set to none so that the
      // framebuffer can be complete.
      glDrawBuffer(GL_NONE);
      glReadBuffer(GL_NONE);
    }
    if (depth != nullptr) {
      GLenum attachment =
          has_stencil(depth->format()) ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
      if (depth_rb)
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, depth_name);
      else
        glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, depth_name,
                               GLint(depth->level()));
    }
    // An incomplete framebuffer is reported and not cached, so the same targets are tried again at
    // the next bind.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      const Surface& s = colour != nullptr ? *colour : *depth;
      report_error("render target %ux%u format %u cannot be drawn to", s.width(), s.height(),
                   unsigned(s.format()));
      glDeleteFramebuffers(1, &fbo);
      return 0;
    }
    host_->framebuffers[k] = fbo;
    return fbo;
  }

  // Only colour targets can be read back; binds one alone for glReadPixels.
  bool bind_for_reading(Surface& surface) {
    // Depth formats, and surfaces not made as render targets, cannot be read.
    if (is_depth_format(surface.format()) || (surface.usage() & USAGE_RENDERTARGET) == 0)
      return false;
    // The window's framebuffer, GL's name 0, is read directly.
    if (is_window(&surface) && !stretching_) {
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      bound_fbo_ = 0;
      // After a swap a double-buffered window shows the frame in its front buffer.
      glReadBuffer(window_presented_ && window_double_buffered_ ? GL_FRONT : GL_BACK);
      glPixelStorei(GL_PACK_ALIGNMENT, 4);
      return true;
    }
    // Any other colour target is read through its colour-only framebuffer.
    GLuint fbo = framebuffer_for(&surface, nullptr);
    if (fbo == 0) return false;
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    bound_fbo_ = fbo;
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    return true;
  }

  // `colour`: the work writes the colour target. A pass that writes depth
  // alone (colour writes all masked off, as a shadow map's) leaves the colour
  // target out of the framebuffer, so the driver neither keeps nor touches it.
  bool bind_targets(bool colour) {
    // A depth-only bind needs a depth surface; with none, the colour target is bound even when
    // colour is masked off.
    const bool depth_only = !colour && depth_surface() != nullptr;
    GLuint fbo = depth_only ? framebuffer_for(nullptr, depth_surface())
                            : framebuffer_for(render_target(), depth_surface());
    if (fbo == 0) return false;
    // framebuffer_for keeps 0 for failure, so the window comes back as WINDOW_FRAMEBUFFER and
    // becomes GL's 0 here. Drawing to the window clears window_presented_, so later reads go to
    // the back buffer.
    const bool window = fbo == WINDOW_FRAMEBUFFER;
    if (window) {
      fbo = 0;
      window_presented_ = false;
    }
    if (fbo != bound_fbo_) {
      glBindFramebuffer(GL_FRAMEBUFFER, fbo);
      bound_fbo_ = fbo;
    }
    // The origin follows the target, and the viewport is then set through row() in that origin.
    face_window(window);
    const Viewport& v = state_.viewport;
    gl_.viewport(GLint(v.x), row(GLint(v.y), GLsizei(v.height)), GLsizei(v.width),
                 GLsizei(v.height));
    // The viewport's min_z and max_z map straight to the depth range, because clip control gives
    // 0..1 depth.
    gl_.depth_range(v.min_z, v.max_z);
    return true;
  }

  void apply_render_states(const DrawCall& call) {
    const DeviceState& s = state_;
    // Depth testing and writing need both a depth surface and Z enabled; without a surface no
    // depth state applies.
    bool depth = depth_surface() != nullptr && s.get(RenderState::ZENABLE) != 0;
    gl_.enable(GL_DEPTH_TEST, depth);
    if (depth) gl_.depth_func(gl_compare(s.get(RenderState::ZFUNC)));
    gl_.depth_mask(depth && s.get(RenderState::ZWRITEENABLE) != 0);
    const bool blend = s.get(RenderState::ALPHABLENDENABLE) != 0;
    gl_.enable(GL_BLEND, blend);
    if (blend) {
      // Without separate alpha blending, the colour factors and operation serve alpha as well.
      bool separate = s.get(RenderState::SEPARATEALPHABLENDENABLE) != 0;
      GLenum src = gl_blend(s.get(RenderState::SRCBLEND));
      GLenum dst = gl_blend(s.get(RenderState::DESTBLEND));
      GLenum op = gl_blend_op(s.get(RenderState::BLENDOP));
      if (separate) {
        gl_.blend_func(src, dst, gl_blend(s.get(RenderState::SRCBLENDALPHA)),
                       gl_blend(s.get(RenderState::DESTBLENDALPHA)));
        gl_.blend_equation(op, gl_blend_op(s.get(RenderState::BLENDOPALPHA)));
      } else {
        gl_.blend_func(src, dst, src, dst);
        gl_.blend_equation(op, op);
      }
    }
    // CULL_CW culls clockwise triangles, which are front faces here because glFrontFace is GL_CW;
    // CULL_CCW culls back faces. Any other mode turns culling off.
    const std::uint32_t cull = s.get(RenderState::CULLMODE);
    gl_.enable(GL_CULL_FACE, cull == CULL_CW || cull == CULL_CCW);
    if (cull == CULL_CW) gl_.cull_face(GL_FRONT);
    if (cull == CULL_CCW) gl_.cull_face(GL_BACK);
    std::uint32_t fill = s.get(RenderState::FILLMODE);
    // Unlisted fill modes draw solid.
    gl_.polygon_mode(fill == FILL_WIREFRAME ? GL_LINE : fill == FILL_POINT ? GL_POINT : GL_FILL);
    gl_.color_mask(s.get(RenderState::COLORWRITEENABLE));
    float bias = s.get_float(RenderState::DEPTHBIAS);
    float slope = s.get_float(RenderState::SLOPESCALEDEPTHBIAS);
    // Polygon offset is used only for triangle primitives; lines and points get their bias in the
    // vertex stage.
    const bool offset = is_polygon(call.type) && (bias != 0.0f || slope != 0.0f);
    gl_.enable(GL_POLYGON_OFFSET_FILL, offset);
    gl_.enable(GL_POLYGON_OFFSET_LINE, offset);
    gl_.enable(GL_POLYGON_OFFSET_POINT, offset);
    // Direct3D's bias is in depth units; GL counts steps of the 24-bit buffer.
    if (offset) gl_.polygon_offset(slope, bias * 16777216.0f);
    const bool scissor = s.get(RenderState::SCISSORTESTENABLE) != 0;
    gl_.enable(GL_SCISSOR_TEST, scissor);
    if (scissor) {
      // The scissor is left, top, right and bottom. An inverted rectangle gets a width and height
      // of 0, so nothing passes. Top 10 with bottom 110 gives a height of 100, which row() places
      // for the current origin.
      const GLsizei height = std::max(0, s.scissor.bottom - s.scissor.top);
      gl_.scissor(s.scissor.left, row(s.scissor.top, height),
                  std::max(0, s.scissor.right - s.scissor.left), height);
    }
    // No stencil render state is applied; the stencil test is off for every draw.
    gl_.enable(GL_STENCIL_TEST, false);
  }

  // The built-in stages' uniforms: the values every program of them reads,
  // and the choices that only the general program takes as uniforms (a
  // program made for a key has them as constants, and no location for them).
  void set_fixed_uniforms(const FixedLocations& u, const detail::FixedFunctionKey& k,
                          const DrawCall& call, bool vertex, bool fragment) {
    const DeviceState& s = state_;
    const Viewport& v = s.viewport;
    auto flag = [](GLint location, std::uint32_t value) {
      if (location >= 0) glUniform1i(location, GLint(value));
    };
    auto pair = [](GLint location, const std::uint32_t* value) {
      if (location >= 0) glUniform2i(location, GLint(value[0]), GLint(value[1]));
    };
    // Taken from the viewport size: an 800x600 viewport gives (0.00125, about -0.00167).
    if (u.pixel_shift >= 0)
      glUniform2f(u.pixel_shift, 1.0f / float(std::max(1u, v.width)),
                  -1.0f / float(std::max(1u, v.height)));
    if (vertex) {
      glUniformMatrix4fv(u.world, 1, GL_FALSE, s.world.data());
      glUniformMatrix4fv(u.view, 1, GL_FALSE, s.view.data());
      glUniformMatrix4fv(u.proj, 1, GL_FALSE, s.projection.data());
      glUniform4f(u.viewport, float(v.x), float(v.y), float(std::max(1u, v.width)),
                  float(std::max(1u, v.height)));
      flag(u.pretransformed, k.pretransformed);
      flag(u.lighting, k.lighting);
      flag(u.has_color0, k.has_color0);
      flag(u.has_color1, k.has_color1);
      flag(u.has_psize, k.has_psize);
      flag(u.colorvertex, k.colorvertex);
      if (u.sources >= 0)
        glUniform4i(u.sources, GLint(k.sources[0]), GLint(k.sources[1]), GLint(k.sources[2]),
                    GLint(k.sources[3]));
      flag(u.specular_enable, k.specular_enable);
      // Lighting uniforms are uploaded only when the key has lighting on; otherwise they keep what
      // was last set.
      if (k.lighting != 0) upload_lighting(u, k);
      flag(u.point_scale, k.point_scale);
      glUniform1f(u.point_size, s.get_float(RenderState::POINTSIZE));
      glUniform3f(u.point_abc, s.get_float(RenderState::POINTSCALE_A),
                  s.get_float(RenderState::POINTSCALE_B), s.get_float(RenderState::POINTSCALE_C));
      // The largest point size is capped at the driver's: a request of 256 on a driver whose
      // maximum is 64 gives 64.
      glUniform2f(u.point_limits, s.get_float(RenderState::POINTSIZE_MIN),
                  std::min(s.get_float(RenderState::POINTSIZE_MAX), caps_.max_point_size));
      // GL offsets no lines or points; the vertex stage moves them instead.
      glUniform1f(u.depth_bias,
                  is_polygon(call.type) ? 0.0f : s.get_float(RenderState::DEPTHBIAS));
      pair(u.texcoord_index, k.texcoord_index);
    }
    if (fragment) {
      // tex0 and tex1 read texture units 0 and 1, which bind_textures fills stage by stage.
      glUniform1i(u.tex0, 0);
      glUniform1i(u.tex1, 1);
      if (u.has_texture >= 0)
        glUniform2i(u.has_texture, GLint(k.has_texture[0]), GLint(k.has_texture[1]));
      pair(u.color_op, k.color_op);
      pair(u.color_arg1, k.color_arg1);
      pair(u.color_arg2, k.color_arg2);
      pair(u.alpha_op, k.alpha_op);
      pair(u.alpha_arg1, k.alpha_arg1);
      pair(u.alpha_arg2, k.alpha_arg2);
      float tf[4];
      colour_floats(s.get(RenderState::TEXTUREFACTOR), tf);
      glUniform4fv(u.tfactor, 1, tf);
      flag(u.specular_add, k.specular_add);
      flag(u.alpha_test, k.alpha_test);
      flag(u.alpha_func, k.alpha_func);
      // Only the low byte of the reference counts, on its 0..255 scale: 0x180 gives 128.
      glUniform1f(u.alpha_ref, float(s.get(RenderState::ALPHAREF) & 0xFF));
      flag(u.point_sprite, k.point_sprite);
    }
  }

  void upload_lighting(const FixedLocations& u, const detail::FixedFunctionKey& k) {
    const DeviceState& s = state_;
    // Normals use the inverse transpose of world times view. A singular product falls back to the
    // identity rather than failing the draw.
    Matrix wv = multiply(s.world, s.view);
    Matrix inverse;
    if (!invert(wv, inverse)) inverse = identity_matrix();
    Matrix normal = transpose(inverse);
    glUniformMatrix4fv(u.normal_matrix, 1, GL_FALSE, normal.data());
    const Material& m = s.material;
    glUniform4f(u.mat_diffuse, m.diffuse.r, m.diffuse.g, m.diffuse.b, m.diffuse.a);
    glUniform4f(u.mat_ambient, m.ambient.r, m.ambient.g, m.ambient.b, m.ambient.a);
    glUniform4f(u.mat_specular, m.specular.r, m.specular.g, m.specular.b, m.specular.a);
    glUniform4f(u.mat_emissive, m.emissive.r, m.emissive.g, m.emissive.b, m.emissive.a);
    glUniform1f(u.mat_power, m.power);
    float ambient[4];
    colour_floats(s.get(RenderState::AMBIENT), ambient);
    glUniform4fv(u.global_ambient, 1, ambient);
    // Enabled lights are packed into consecutive slots in index order, and unused slots stay zero;
    // with lights 0 and 3 enabled, slots 0 and 1 are filled.
    float diffuse[MAX_LIGHTS * 4] = {}, specular[MAX_LIGHTS * 4] = {}, amb[MAX_LIGHTS * 4] = {};
    float position[MAX_LIGHTS * 3] = {}, direction[MAX_LIGHTS * 3] = {};
    float attenuation[MAX_LIGHTS * 4] = {}, spot[MAX_LIGHTS * 4] = {};
    int n = 0;
    for (std::uint32_t i = 0; i < MAX_LIGHTS; ++i) {
      if (!s.light_enabled[i]) continue;
      const Light& l = s.lights[i];
      auto put4 = [n](float* dst, const ColorValue& c) {
        dst[n * 4] = c.r; dst[n * 4 + 1] = c.g; dst[n * 4 + 2] = c.b; dst[n * 4 + 3] = c.a;
      };
      put4(diffuse, l.diffuse);
      put4(specular, l.specular);
      put4(amb, l.ambient);
      // Positions and directions are taken to view space: w 1 brings in the translation for
      // positions and w 0 leaves it out for directions. A direction of zero length is left as it
      // is.
      Vector3 p = transform(s.view, l.position, 1.0f);
      Vector3 d = transform(s.view, l.direction, 0.0f);
      float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
      if (len > 0) d = Vector3{d.x / len, d.y / len, d.z / len};
      position[n * 3] = p.x; position[n * 3 + 1] = p.y; position[n * 3 + 2] = p.z;
      direction[n * 3] = d.x; direction[n * 3 + 1] = d.y; direction[n * 3 + 2] = d.z;
      attenuation[n * 4] = l.attenuation0; attenuation[n * 4 + 1] = l.attenuation1;
      // The range travels in the fourth attenuation component.
      attenuation[n * 4 + 2] = l.attenuation2; attenuation[n * 4 + 3] = l.range;
      // Theta and phi are full cone angles; halving them before the cosine gives the cutoffs of
      // the inner and outer cones. A theta of pi/2 gives cos(pi/4), about 0.707.
      spot[n * 4] = std::cos(l.theta / 2); spot[n * 4 + 1] = std::cos(l.phi / 2);
      spot[n * 4 + 2] = l.falloff;
      ++n;
    }
    // The count and the types come from the key and are set only where they are uniforms, since
    // specialised programs compile them in.
    if (u.light_count >= 0) glUniform1i(u.light_count, GLint(k.light_count));
    if (u.light_type >= 0) {
      GLint types[MAX_LIGHTS] = {};
      for (std::uint32_t i = 0; i < MAX_LIGHTS; ++i) types[i] = GLint(k.light_type[i]);
      glUniform1iv(u.light_type, MAX_LIGHTS, types);
    }
    glUniform4fv(u.light_diffuse, MAX_LIGHTS, diffuse);
    glUniform4fv(u.light_specular, MAX_LIGHTS, specular);
    glUniform4fv(u.light_ambient, MAX_LIGHTS, amb);
    glUniform3fv(u.light_position, MAX_LIGHTS, position);
    glUniform3fv(u.light_direction, MAX_LIGHTS, direction);
    glUniform4fv(u.light_attenuation, MAX_LIGHTS, attenuation);
    glUniform4fv(u.light_spot, MAX_LIGHTS, spot);
  }

  // Only dirty uniforms with a location are sent, and each is marked clean once sent. GL keeps
  // uniform values per program, so unchanged ones need no upload.
  void upload_user_uniforms(Program& p, const LinkedProgram& linked) {
    auto& uniforms = p.mutable_uniforms();
    for (std::size_t i = 0; i < uniforms.size() && i < linked.uniform_locations.size(); ++i) {
      GLint loc = linked.uniform_locations[i];
      Uniform& u = uniforms[i];
      if (loc < 0 || !u.dirty) continue;
      GLsizei n = GLsizei(u.array_size);
      switch (u.type) {
        case UniformType::FLOAT: glUniform1fv(loc, n, u.values.data()); break;
        case UniformType::VEC2: glUniform2fv(loc, n, u.values.data()); break;
        case UniformType::VEC3: glUniform3fv(loc, n, u.values.data()); break;
        case UniformType::VEC4: glUniform4fv(loc, n, u.values.data()); break;
        case UniformType::MAT4: glUniformMatrix4fv(loc, n, GL_FALSE, u.values.data()); break;
        // Integers and sampler units are stored as floats and converted one by one: 2.0 becomes
        // unit 2.
        case UniformType::INT:
        case UniformType::SAMPLER: {
          std::vector<GLint> ints(u.values.size());
          for (std::size_t k = 0; k < ints.size(); ++k) ints[k] = GLint(u.values[k]);
          glUniform1iv(loc, n, ints.data());
          break;
        }
      }
      u.dirty = false;
    }
  }

  void bind_textures() {
    // Each stage binds its texture on its own target and always puts something on the 2D target,
    // white for cube and empty stages, so a 2D sampler at any stage has a texture to read.
    for (std::uint32_t i = 0; i < MAX_STAGES; ++i) {
      Texture* t = state_.textures[i].get();
      if (t != nullptr && t->native != 0) {
        const bool cube = t->kind() == TextureKind::CUBE;
        gl_.bind_texture(i, texture_target(*t), t->native);
        gl_.bind_texture(i, GL_TEXTURE_2D, cube ? white_ : t->native);
      } else {
        // An empty stage reads opaque white, so untextured draws keep their colour.
        gl_.bind_texture(i, GL_TEXTURE_2D, white_);
      }
      // Sampler objects override a texture's own parameters. The settings come from the stage's
      // sampler states and its texture's format.
      gl_.sampler(i, samplers_[i], sampler_settings(i, t));
    }
  }

  detail::GlSamplerSettings sampler_settings(std::uint32_t stage, const Texture* t) const {
    const auto& st = state_.sampler[stage];
    auto get = [&](SamplerState k) { return st[std::uint32_t(k)]; };
    std::uint32_t mag = get(SamplerState::MAGFILTER), min = get(SamplerState::MINFILTER),
                  mip = get(SamplerState::MIPFILTER);
    // Anisotropic minification counts as linear here; the anisotropy itself is set through the
    // sampler's anisotropy value.
    bool linear_min = min == TEXF_LINEAR || min == TEXF_ANISOTROPIC;
    GLenum min_filter = linear_min ? GL_LINEAR : GL_NEAREST;
    // A mip filter of point or linear adds mipmapping; any other value samples the base level
    // alone. Linear minification with a point mip filter gives GL_LINEAR_MIPMAP_NEAREST.
    if (mip == TEXF_POINT) min_filter = linear_min ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    if (mip == TEXF_LINEAR) min_filter = linear_min ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    detail::GlSamplerSettings out;
    out.min_filter = GLint(min_filter);
    out.mag_filter = mag == TEXF_LINEAR || mag == TEXF_ANISOTROPIC ? GL_LINEAR : GL_NEAREST;
    out.wrap_s = GLint(gl_address(get(SamplerState::ADDRESSU)));
    out.wrap_t = GLint(gl_address(get(SamplerState::ADDRESSV)));
    out.wrap_r = GLint(gl_address(get(SamplerState::ADDRESSW)));
    colour_floats(get(SamplerState::BORDERCOLOR), out.border);
    // Applies only to anisotropic minification and is clamped to 1..max_anisotropy: a request of
    // 16 on a software renderer gives 1.
    out.anisotropy = min == TEXF_ANISOTROPIC
                         ? float(std::clamp<std::uint32_t>(get(SamplerState::MAXANISOTROPY), 1,
                                                           caps_.max_anisotropy))
                         : 1.0f;
    // Depth textures sample as comparisons against the reference depth, the
    // way shadow-map hardware reads them.
    bool depth = t != nullptr && is_depth_format(t->format());
    out.compare_mode = depth ? GL_COMPARE_REF_TO_TEXTURE : GL_NONE;
    return out;
  }

  void bind_attributes(const VertexDeclaration& decl, GLuint buffer, std::uintptr_t base,
                       GLsizei stride) {
    // The cache skips all rebinding when the elements, buffer, base and stride match those last
    // bound.
    if (gl_.same_attributes(decl.elements(), buffer, base, stride)) return;
    bool enabled[16] = {};
    for (const auto& e : decl.elements()) {
      // Only stream 0 is read; elements of other streams and unused ones are ignored.
      if (e.stream != 0 || e.type == DeclType::UNUSED) continue;
      // Elements without a location are skipped.
      int loc = attribute_location(e.usage, e.usage_index);
      if (loc < 0) continue;
      enabled[loc] = true;
      glEnableVertexAttribArray(GLuint(loc));
      // With a buffer bound, the pointer argument is a byte offset into it: the stream offset plus
      // the element's offset.
      const void* at = reinterpret_cast<const void*>(base + e.offset);
      switch (e.type) {
        case DeclType::FLOAT1: glVertexAttribPointer(GLuint(loc), 1, GL_FLOAT, GL_FALSE, stride, at); break;
        case DeclType::FLOAT2: glVertexAttribPointer(GLuint(loc), 2, GL_FLOAT, GL_FALSE, stride, at); break;
        case DeclType::FLOAT3: glVertexAttribPointer(GLuint(loc), 3, GL_FLOAT, GL_FALSE, stride, at); break;
        case DeclType::FLOAT4: glVertexAttribPointer(GLuint(loc), 4, GL_FLOAT, GL_FALSE, stride, at); break;
        // Packed colours are bytes B, G, R, A in memory.
        case DeclType::COLOR: glVertexAttribPointer(GLuint(loc), GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, at); break;
        case DeclType::UBYTE4: glVertexAttribPointer(GLuint(loc), 4, GL_UNSIGNED_BYTE, GL_FALSE, stride, at); break;
        case DeclType::UNUSED: break;
      }
    }
    // Locations the layout leaves out have their arrays disabled, so they read the constant values
    // set below rather than stale pointers.
    for (GLuint i = 0; i < 11; ++i) {
      if (enabled[i]) continue;
      glDisableVertexAttribArray(i);
    }
    // Values read by programs where the layout has no such element.
    if (!enabled[3]) glVertexAttrib4f(3, 1, 1, 1, 1);
    if (!enabled[8]) glVertexAttrib4f(8, 0, 0, 0, 0);
    if (!enabled[0]) glVertexAttrib4f(0, 0, 0, 0, 1);
  }

  // Shared with every resource this device makes, so it can outlive the device.
  std::shared_ptr<GlHost> host_;
  // The window and context, with flags for what this device must release of them.
  detail::GlSurface surface_;
  // Made in open() and kept for the device's life: the single vertex array, scratch buffers for
  // user vertices and indices, and the white texture.
  GLuint vao_ = 0, scratch_vertices_ = 0, scratch_indices_ = 0, white_ = 0;
  // One sampler object per stage, updated through the cache in bind_textures.
  GLuint samplers_[MAX_STAGES] = {};
  GLuint fixed_program_ = 0;  // the general one
  bool specialise_fixed_function_;
  // Specialised programs by canonical key; a key whose link failed maps to the general program.
  std::unordered_map<detail::FixedFunctionKey, GLuint, detail::FixedFunctionKeyHash>
      fixed_programs_;
  // The framebuffer last bound by bind_targets, bind_for_reading or make_stretch_target; ~0u
  // forces the next bind.
  GLuint bound_fbo_ = ~0u;
  // Fetched in open() and called only from face_window.
  ClipControlFn clip_control_ = nullptr;
  bool window_back_buffer_;  // false: an off-screen back buffer, copied at present
  bool window_double_buffered_ = false;
  bool window_presented_ = false;  // swapped since last drawn to
  int facing_ = -1;                // 1 drawing to the window, 0 off screen, -1 unknown
  // Off-screen frame at the back buffer's size for a window of another size; the stretch sizes are
  // 0 while there is none.
  GLuint stretch_fbo_ = 0, stretch_colour_ = 0, stretch_depth_ = 0;
  std::uint32_t stretch_width_ = 0, stretch_height_ = 0;
  bool stretching_ = false;  // this frame is drawn off screen and stretched to the window
  // Record of bound GL state; binds through it are skipped when nothing changed.
  detail::GlStateCache gl_;
  // Made at the first sample count and kept until the device goes.
  GLuint sample_query_ = 0;
  bool counting_samples_ = false;
};

}  // namespace

// Opening is separate from construction so that any failure gives null; a device that fails to
// open is dropped here.
Ref<Device> create_device(const DeviceOptions& options) {
  auto device = Ref<GlDevice>::adopt(new GlDevice(options));
  if (!device->open(options)) return nullptr;
  return device;
}

}  // namespace gpu
