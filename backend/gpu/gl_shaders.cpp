/*
 * Builds the GLSL text for the fixed-function emulation programs, as shared preludes plus complete
 * vertex and fragment sources. Choices writes each fixed-function setting under an FF_ name. For a
 * general program (null key) the name is a #define over a uniform, set at draw time. For a
 * specialised program it is a const holding the key's value, so the compiler can fold the
 * branches. The bodies read only the FF_ names, so one body text serves both kinds. The generated
 * sources have no #version line and no attribute or varying inputs, so the matching prelude must
 * come before them.
 */
#include "backend/gpu/gl_shaders.h"

#include <string>

namespace gpu::detail {
namespace {

// The choices of the fixed-function stages: uniforms of a general program,
// or constants of a program made for one key, under the same names.
class Choices {
 public:
  // The mode is fixed at construction and applies to every later call, so one Choices object never
  // mixes uniforms and constants.
  explicit Choices(bool general) : general_(general) {}

  // Any nonzero value becomes the GLSL literal true. In general mode the value is ignored.
  void boolean(const char* name, const char* uniform, std::uint32_t value) {
    scalar("bool", name, uniform, value != 0 ? "true" : "false");
  }
  void integer(const char* name, const char* uniform, std::uint32_t value) {
    scalar("int", name, uniform, std::to_string(value));
  }
  // ivec2, ivec4 or bvec2 from `n` values.
  void vector(const char* type, const char* name, const char* uniform, const std::uint32_t* v,
              int n) {
    // The first character of the type picks the literal style: a bvec writes true/false and an
    // ivec writes decimals. For example, bvec2 with {0, 3} gives "bvec2(false, true)", and ivec2
    // with {0, 1} gives "ivec2(0, 1)".
    const bool booleans = type[0] == 'b';
    std::string value = std::string(type) + "(";
    for (int i = 0; i < n; ++i) {
      if (i > 0) value += ", ";
      value += booleans ? (v[i] != 0 ? "true" : "false") : std::to_string(v[i]);
    }
    scalar(type, name, uniform, value + ")");
  }
  // Arrays cannot go through scalar() because the size comes after the name. With n = 3 and values
  // {1, 3, 2}, specialised mode writes "const int FF_LIGHT_TYPE[3] = int[3](1, 3, 2);".
  void int_array(const char* name, const char* uniform, const std::uint32_t* v, int n) {
    const std::string size = "[" + std::to_string(n) + "]";
    if (general_) {
      text += "uniform int " + std::string(uniform) + size + ";\n#define " + name + " " + uniform +
              "\n";
      return;
    }
    text += "const int " + std::string(name) + size + " = int" + size + "(";
    for (int i = 0; i < n; ++i) text += (i > 0 ? ", " : "") + std::to_string(v[i]);
    text += ");\n";
  }

  // Declarations accumulate in call order. The caller appends the shader body after them, so every
  // FF_ name is declared before its first use.
  std::string text;

 private:
  // General mode writes, for example, "uniform bool u_lighting;" followed by "#define FF_LIGHTING
  // u_lighting". Specialised mode writes "const bool FF_LIGHTING = true;".
  void scalar(const char* type, const char* name, const char* uniform, const std::string& value) {
    if (general_)
      text += "uniform " + std::string(type) + " " + uniform + ";\n#define " + name + " " +
              uniform + "\n";
    else
      text += "const " + std::string(type) + " " + name + " = " + value + ";\n";
  }
  bool general_;
};

}  // namespace

// Attribute slots match attribute_location(): every vertex layout feeds every
// program the same way, whichever program draws it.
std::string vertex_prelude() {
  // Attribute locations 0 to 8 are fixed. zorels_position scales the shift by clip w, so after the
  // perspective divide the offset in NDC is exactly the shift. With an 800-pixel-wide viewport,
  // 1/800 in NDC, which spans 2 units, is half a pixel.
  return R"(#version 330 core
layout(location = 0) in vec4 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_texcoord0;
layout(location = 3) in vec4 a_color0;
layout(location = 4) in float a_psize;
layout(location = 5) in vec3 a_tangent;
layout(location = 6) in vec3 a_binormal;
layout(location = 7) in vec4 a_texcoord1;
layout(location = 8) in vec4 a_color1;
// x: 1/viewport width, y: -1/viewport height. Moves geometry so that pixel
// centres fall where Direct3D puts them (on integer coordinates).
uniform vec2 zorels_pixel_shift;
vec4 zorels_position(vec4 clip) {
  clip.xy += zorels_pixel_shift * clip.w;
  return clip;
}
)";
}

// The varyings are declared only when the vertex stage is the fixed one, matching the outs of
// vertex_body. fragment_body reads v_color0 and the others, so it needs this prelude with
// fixed_vertex true.
std::string fragment_prelude(bool fixed_vertex) {
  std::string s = R"(#version 330 core
layout(location = 0) out vec4 o_color;
)";
  if (fixed_vertex)
    s += R"(in vec4 v_color0;
in vec4 v_color1;
in vec2 v_tex0;
in vec2 v_tex1;
)";
  return s;
}

namespace {

// For pretransformed vertices the body maps window coordinates to NDC and scales xyz by w =
// 1/position.w, restoring perspective. With viewport (0, 0, 640, 480), position (0, 0) gives
// window (0.5, 0.5), so NDC x = 0.5/640*2-1 ≈ -0.998 and y = 1-0.5/480*2 ≈ 0.998. Such vertices
// skip lighting, depth bias and point scaling.
const char* vertex_body() {
  // In the lighting loop, light type 3 takes the negated direction with no attenuation. Other
  // types use 1/(a0 + a1*d + a2*d²) and are skipped beyond a positive range. Type 2 also drops to
  // zero at or outside cos(phi/2) and ramps with the falloff power up to cos(theta/2). The
  // specular term uses the half vector and is added only for lights facing the normal.
  return R"(
uniform mat4 u_world;
uniform mat4 u_view;
uniform mat4 u_proj;
uniform mat4 u_normal_matrix;   // inverse transpose of world x view
uniform vec4 u_viewport;        // x, y, width, height in pixels
uniform vec4 u_mat_diffuse;
uniform vec4 u_mat_ambient;
uniform vec4 u_mat_specular;
uniform vec4 u_mat_emissive;
uniform float u_mat_power;
uniform vec4 u_global_ambient;
uniform vec4 u_light_diffuse[8];
uniform vec4 u_light_specular[8];
uniform vec4 u_light_ambient[8];
uniform vec3 u_light_position[8];   // view space
uniform vec3 u_light_direction[8];  // view space, normalised
uniform vec4 u_light_attenuation[8];  // a0, a1, a2, range
uniform vec4 u_light_spot[8];         // cos(theta/2), cos(phi/2), falloff
uniform float u_point_size;
uniform vec3 u_point_abc;
uniform vec2 u_point_limits;
uniform float u_depth_bias;

out vec4 v_color0;
out vec4 v_color1;
out vec2 v_tex0;
out vec2 v_tex1;

vec4 material_source(int source, vec4 material) {
  if (!FF_COLORVERTEX) return material;
  if (source == 1 && FF_HAS_COLOR0) return a_color0;
  if (source == 2 && FF_HAS_COLOR1) return a_color1;
  return material;
}

vec2 texcoord(int index) {
  if (index == 1) return a_texcoord1.xy;
  return a_texcoord0.xy;
}

void main() {
  vec4 colour0 = FF_HAS_COLOR0 ? a_color0 : vec4(1.0);
  vec4 colour1 = FF_HAS_COLOR1 ? a_color1 : vec4(0.0);
  v_tex0 = texcoord(FF_TEXCOORD_INDEX.x);
  v_tex1 = texcoord(FF_TEXCOORD_INDEX.y);
  if (FF_PRETRANSFORMED) {
    float w = a_position.w != 0.0 ? 1.0 / a_position.w : 1.0;
    vec2 window = a_position.xy + vec2(0.5) - u_viewport.xy;
    vec2 ndc = vec2(window.x / u_viewport.z * 2.0 - 1.0, 1.0 - window.y / u_viewport.w * 2.0);
    gl_Position = vec4(ndc * w, a_position.z * w, w);
    v_color0 = colour0;
    v_color1 = colour1;
    gl_PointSize = clamp(FF_HAS_PSIZE ? a_psize : u_point_size, u_point_limits.x, u_point_limits.y);
    return;
  }
  vec4 world = u_world * vec4(a_position.xyz, 1.0);
  vec4 eye = u_view * world;
  vec4 clip = u_proj * eye;
  clip.z -= u_depth_bias * clip.w;
  gl_Position = zorels_position(clip);

  if (FF_LIGHTING) {
    vec3 n = normalize(mat3(u_normal_matrix) * a_normal);
    vec3 p = eye.xyz;
    vec3 to_eye = normalize(-p);
    vec4 md = material_source(FF_SOURCES.x, u_mat_diffuse);
    vec4 ms = material_source(FF_SOURCES.y, u_mat_specular);
    vec4 ma = material_source(FF_SOURCES.z, u_mat_ambient);
    vec4 me = material_source(FF_SOURCES.w, u_mat_emissive);
    vec3 ambient = u_global_ambient.rgb;
    vec3 diffuse = vec3(0.0);
    vec3 specular = vec3(0.0);
    for (int i = 0; i < FF_LIGHT_COUNT; ++i) {
      vec3 l;
      float atten = 1.0;
      if (FF_LIGHT_TYPE[i] == 3) {
        l = -u_light_direction[i];
      } else {
        vec3 d = u_light_position[i] - p;
        float dist = length(d);
        l = dist > 0.0 ? d / dist : vec3(0.0, 0.0, 1.0);
        vec4 a = u_light_attenuation[i];
        if (a.w > 0.0 && dist > a.w) continue;
        float k = a.x + a.y * dist + a.z * dist * dist;
        atten = k > 0.0 ? 1.0 / k : 1.0;
        if (FF_LIGHT_TYPE[i] == 2) {
          float rho = dot(-l, u_light_direction[i]);
          vec4 s = u_light_spot[i];
          if (rho <= s.y) atten = 0.0;
          else if (rho < s.x) atten *= pow((rho - s.y) / max(s.x - s.y, 1e-6), s.z);
        }
      }
      ambient += u_light_ambient[i].rgb * atten;
      float ndl = dot(n, l);
      if (ndl > 0.0) {
        diffuse += u_light_diffuse[i].rgb * ndl * atten;
        if (FF_SPECULAR_ENABLE) {
          float ndh = max(dot(n, normalize(l + to_eye)), 0.0);
          specular += u_light_specular[i].rgb * pow(ndh, max(u_mat_power, 1e-4)) * atten;
        }
      }
    }
    v_color0 = clamp(vec4(me.rgb + ma.rgb * ambient + md.rgb * diffuse, md.a), 0.0, 1.0);
    v_color1 = clamp(vec4(ms.rgb * specular, 0.0), 0.0, 1.0);
  } else {
    v_color0 = colour0;
    v_color1 = colour1;
  }

  float size = FF_HAS_PSIZE ? a_psize : u_point_size;
  if (FF_POINT_SCALE) {
    float de = length(eye.xyz);
    float k = u_point_abc.x + u_point_abc.y * de + u_point_abc.z * de * de;
    size = u_viewport.w * size * sqrt(1.0 / max(k, 1e-12));
  }
  gl_PointSize = clamp(size, u_point_limits.x, u_point_limits.y);
}
)";
}

// Each stage runs operation(op, argument(arg1), argument(arg2)) on colour and alpha separately.
// The loop stops at the first stage whose colour op is 1, and alpha op 1 keeps the incoming alpha.
const char* fragment_body() {
  // In argument(), the low four bits select diffuse (0), texel (2), factor (3), specular (4) or
  // the current value (anything else). Bit 16 complements the value and bit 32 replicates its
  // alpha, so 2|16 = 18 yields 1 - texel. passes() rounds alpha to 0..255 before comparing, so
  // alpha 0.5 becomes floor(127.5 + 0.5) = 128, and u_alpha_ref is on that scale.
  return R"(
uniform sampler2D u_tex0;
uniform sampler2D u_tex1;
uniform vec4 u_tfactor;
uniform float u_alpha_ref;

vec4 argument(int a, vec4 current, vec4 texel) {
  int which = a & 15;
  vec4 v = current;
  if (which == 0) v = v_color0;
  else if (which == 2) v = texel;
  else if (which == 3) v = u_tfactor;
  else if (which == 4) v = v_color1;
  if ((a & 16) != 0) v = vec4(1.0) - v;
  if ((a & 32) != 0) v = vec4(v.a);
  return v;
}

vec4 operation(int op, vec4 a1, vec4 a2, vec4 current, vec4 texel) {
  if (op == 2) return a1;
  if (op == 3) return a2;
  if (op == 4) return a1 * a2;
  if (op == 5) return 2.0 * a1 * a2;
  if (op == 6) return 4.0 * a1 * a2;
  if (op == 7) return a1 + a2;
  if (op == 8) return a1 + a2 - 0.5;
  if (op == 9) return 2.0 * (a1 + a2 - 0.5);
  if (op == 10) return a1 - a2;
  if (op == 11) return a1 + a2 - a1 * a2;
  if (op == 12) return mix(a2, a1, v_color0.a);
  if (op == 13) return mix(a2, a1, texel.a);
  if (op == 14) return mix(a2, a1, u_tfactor.a);
  if (op == 16) return mix(a2, a1, current.a);
  return a1;
}

bool passes(float alpha) {
  float a = floor(clamp(alpha, 0.0, 1.0) * 255.0 + 0.5);
  float r = u_alpha_ref;
  if (FF_ALPHA_FUNC == 1) return false;
  if (FF_ALPHA_FUNC == 2) return a < r;
  if (FF_ALPHA_FUNC == 3) return a == r;
  if (FF_ALPHA_FUNC == 4) return a <= r;
  if (FF_ALPHA_FUNC == 5) return a > r;
  if (FF_ALPHA_FUNC == 6) return a != r;
  if (FF_ALPHA_FUNC == 7) return a >= r;
  return true;
}

void main() {
  vec4 current = v_color0;
  for (int s = 0; s < 2; ++s) {
    if (FF_COLOR_OP[s] == 1) break;
    vec2 uv = FF_POINT_SPRITE ? gl_PointCoord : (s == 0 ? v_tex0 : v_tex1);
    // An empty stage reads white carrying the current alpha, so untextured
    // draws keep their vertex colour and alpha under the default stage set-up.
    vec4 texel = vec4(1.0, 1.0, 1.0, current.a);
    if (FF_HAS_TEXTURE[s]) texel = s == 0 ? texture(u_tex0, uv) : texture(u_tex1, uv);
    vec4 c = operation(FF_COLOR_OP[s], argument(FF_COLOR_ARG1[s], current, texel),
                       argument(FF_COLOR_ARG2[s], current, texel), current, texel);
    float a = current.a;
    if (FF_ALPHA_OP[s] != 1)
      a = operation(FF_ALPHA_OP[s], argument(FF_ALPHA_ARG1[s], current, texel),
                    argument(FF_ALPHA_ARG2[s], current, texel), current, texel).a;
    current = clamp(vec4(c.rgb, a), 0.0, 1.0);
  }
  if (FF_SPECULAR_ADD) current.rgb = clamp(current.rgb + v_color1.rgb, 0.0, 1.0);
  if (FF_ALPHA_TEST && !passes(current.a)) discard;
  o_color = current;
}
)";
}

}  // namespace

// A null key gives the general program, whose settings are uniforms. A non-null key gives
// constants with that key's values baked in. The result is the declarations followed by
// vertex_body.
std::string fixed_vertex_source(const FixedFunctionKey* key) {
  // Copying into a local lets both branches read the same fields. In general mode the
  // default-constructed values only feed literals that scalar() ignores.
  const FixedFunctionKey k = key != nullptr ? *key : FixedFunctionKey{};
  Choices c(key == nullptr);
  c.boolean("FF_PRETRANSFORMED", "u_pretransformed", k.pretransformed);
  c.boolean("FF_LIGHTING", "u_lighting", k.lighting);
  c.boolean("FF_HAS_COLOR0", "u_has_color0", k.has_color0);
  c.boolean("FF_HAS_COLOR1", "u_has_color1", k.has_color1);
  c.boolean("FF_HAS_PSIZE", "u_has_psize", k.has_psize);
  c.boolean("FF_COLORVERTEX", "u_colorvertex", k.colorvertex);
  // diffuse, specular, ambient, emissive material sources
  c.vector("ivec4", "FF_SOURCES", "u_sources", k.sources, 4);
  c.boolean("FF_SPECULAR_ENABLE", "u_specular_enable", k.specular_enable);
  c.integer("FF_LIGHT_COUNT", "u_light_count", k.light_count);
  // The body reads FF_LIGHT_TYPE[i] for i below FF_LIGHT_COUNT. Type 3 is treated as directional,
  // 2 as spot, and any other value as a positional light with attenuation.
  c.int_array("FF_LIGHT_TYPE", "u_light_type", k.light_type, MAX_LIGHTS);
  c.boolean("FF_POINT_SCALE", "u_point_scale", k.point_scale);
  // Each component picks texture coordinate set 1 when it equals 1 and set 0 otherwise, for stages
  // 0 and 1.
  c.vector("ivec2", "FF_TEXCOORD_INDEX", "u_texcoord_index", k.texcoord_index, 2);
  return c.text + vertex_body();
}

// Built like fixed_vertex_source: a null key gives uniforms, otherwise constants from the key. The
// result is followed by fragment_body.
std::string fixed_fragment_source(const FixedFunctionKey* key) {
  const FixedFunctionKey k = key != nullptr ? *key : FixedFunctionKey{};
  Choices c(key == nullptr);
  // Written as a bvec2 so that FF_HAS_TEXTURE[s] can be tested directly. A stage without a texture
  // reads white carrying the current alpha.
  c.vector("bvec2", "FF_HAS_TEXTURE", "u_has_texture", k.has_texture, 2);
  c.vector("ivec2", "FF_COLOR_OP", "u_color_op", k.color_op, 2);
  c.vector("ivec2", "FF_COLOR_ARG1", "u_color_arg1", k.color_arg1, 2);
  c.vector("ivec2", "FF_COLOR_ARG2", "u_color_arg2", k.color_arg2, 2);
  c.vector("ivec2", "FF_ALPHA_OP", "u_alpha_op", k.alpha_op, 2);
  c.vector("ivec2", "FF_ALPHA_ARG1", "u_alpha_arg1", k.alpha_arg1, 2);
  c.vector("ivec2", "FF_ALPHA_ARG2", "u_alpha_arg2", k.alpha_arg2, 2);
  c.boolean("FF_SPECULAR_ADD", "u_specular_add", k.specular_add);
  c.boolean("FF_ALPHA_TEST", "u_alpha_test", k.alpha_test);
  // Compared in passes(): 1 never passes, 2 to 7 are the ordered comparisons against the
  // reference, and any other value always passes.
  c.integer("FF_ALPHA_FUNC", "u_alpha_func", k.alpha_func);
  c.boolean("FF_POINT_SPRITE", "u_point_sprite", k.point_sprite);
  return c.text + fragment_body();
}

}  // namespace gpu::detail
