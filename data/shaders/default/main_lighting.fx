# Main lighting of the default render path: per-pixel sun light in object
# space with normal maps, a second mirrored fill light, shadows from the sun's
# shadow map, clouds projected from above, a sphere-mapped environment and
# the sky box. The "_hw" techniques compare against a depth texture, the
# "_sw" ones against depths written into a float target.

mat4 g_wvp_mtx;          # object -> clip
mat4 g_wv_mtx;           # object rotation -> view (normals for the sphere map)
mat4 g_proj_tex_mtx;     # object -> shadow-map texture space
mat4 g_cloud_tex_mtx;    # object -> cloud texture space
vec4 g_light_dir = 0, -1, 0, 1;    # sun direction in object space (points away from the sun)
vec4 g_light_dir2 = 0, -1, 0, 1;   # mirrored fill light in object space
vec4 g_eye_pos;                    # eye in object space
vec4 g_amb_light_color = 0.4, 0.5, 0.6, 1.0;
vec4 g_diff_light_color = 1.0, 0.85, 0.65, 1.0;
vec4 g_spec_light_color = 1.0, 0.9, 0.75, 1.0;
float g_env_factor = 0;
float g_alpha_factor = 1;
float g_use_normal_map = 0;        # 1 when a normal map is bound for the material
float g_shadow_bias = 0.0005;      # depth margin of the float-target compare

texture g_diffuse_tex;
texture g_shadow_tex;
texture g_proj_tex;
texture g_normal_tex;
texture g_env_tex;

sampler g_diff_samp = g_diffuse_tex { minfilter = anisotropic; magfilter = linear; mipfilter = linear; maxanisotropy = 8; addressu = wrap; addressv = wrap; }
shadow_sampler g_shadow_samp = g_shadow_tex { minfilter = linear; magfilter = linear; mipfilter = none; addressu = clamp; addressv = clamp; }
sampler g_shadow_float_samp = g_shadow_tex { minfilter = point; magfilter = point; mipfilter = none; addressu = clamp; addressv = clamp; }
sampler g_proj_samp = g_proj_tex { minfilter = linear; magfilter = linear; mipfilter = linear; addressu = wrap; addressv = wrap; }
sampler g_normal_samp = g_normal_tex { minfilter = linear; magfilter = linear; mipfilter = linear; addressu = wrap; addressv = wrap; }
sampler g_env_samp = g_env_tex { minfilter = linear; magfilter = linear; mipfilter = linear; addressu = clamp; addressv = clamp; }
# The sky box faces and their alpha maps are put on stages 0 and 1 by the renderer.
sampler g_sky_face_samp = stage 0 { minfilter = linear; magfilter = linear; mipfilter = none; addressu = clamp; addressv = clamp; }
sampler g_sky_alpha_samp = stage 1 { minfilter = linear; magfilter = linear; mipfilter = none; addressu = clamp; addressv = clamp; }

varying vec3 v_position;   # object space
varying vec3 v_normal;
varying vec3 v_tangent;
varying vec3 v_binormal;
varying vec2 v_uv;
varying vec4 v_shadow;
varying vec4 v_cloud;
varying vec3 v_view_normal;

common {
  const float SPECULAR_POWER = 24.0;
  const float FILL_LIGHT = 0.3;
}

vertex {
  void pass_through() {
    vec4 p = vec4(a_position.xyz, 1.0);
    v_position = p.xyz;
    v_normal = a_normal;
    v_tangent = a_tangent;
    v_binormal = a_binormal;
    v_uv = a_texcoord0.xy;
    v_shadow = g_proj_tex_mtx * p;
    v_cloud = g_cloud_tex_mtx * p;
    v_view_normal = (g_wv_mtx * vec4(a_normal, 0.0)).xyz;
    gl_Position = zorels_position(g_wvp_mtx * p);
  }
  void vs_lighting() { pass_through(); }
  void vs_skybox() {
    v_uv = a_texcoord0.xy;
    gl_Position = zorels_position(g_wvp_mtx * vec4(a_position.xyz, 1.0));
  }
}

fragment {
  float lit_hw() {
    if (v_shadow.w <= 0.0) return 1.0;
    return textureProj(g_shadow_samp, v_shadow);
  }
  float lit_sw() {
    if (v_shadow.w <= 0.0) return 1.0;
    vec3 s = v_shadow.xyz / v_shadow.w;
    if (s.x < 0.0 || s.x > 1.0 || s.y < 0.0 || s.y > 1.0) return 1.0;
    float stored = texture(g_shadow_float_samp, s.xy).r;
    return s.z - g_shadow_bias <= stored ? 1.0 : 0.0;
  }
  vec3 surface_normal(bool use_map) {
    vec3 n = normalize(v_normal);
    if (!use_map || g_use_normal_map < 0.5) return n;
    vec3 t = v_tangent;
    vec3 b = v_binormal;
    // Models without a tangent frame keep their interpolated normal.
    if (dot(t, t) < 1e-6 || dot(b, b) < 1e-6) return n;
    vec3 m = texture(g_normal_samp, v_uv).xyz * 2.0 - 1.0;
    return normalize(m.x * normalize(t) + m.y * normalize(b) + m.z * n);
  }
  vec4 shade(float lit, bool use_map) {
    vec3 n = surface_normal(use_map);
    vec3 to_sun = -normalize(g_light_dir.xyz);
    vec3 to_fill = -normalize(g_light_dir2.xyz);
    vec3 to_eye = normalize(g_eye_pos.xyz - v_position);
    float cloud = v_cloud.w > 0.0 ? texture(g_proj_samp, v_cloud.xy / v_cloud.w).r : 1.0;
    float sun = max(dot(n, to_sun), 0.0) * lit * cloud;
    float fill = max(dot(n, to_fill), 0.0) * FILL_LIGHT;
    vec3 h = normalize(to_sun + to_eye);
    float specular_term = pow(max(dot(n, h), 0.0), SPECULAR_POWER) * lit * cloud;
    vec4 albedo = texture(g_diff_samp, v_uv);
    vec3 env = vec3(0.0);
    if (g_env_factor > 0.0 && dot(v_view_normal, v_view_normal) > 1e-12) {
      vec3 vn = normalize(v_view_normal);
      env = texture(g_env_samp, vec2(vn.x * 0.5 + 0.5, 0.5 - vn.y * 0.5)).rgb;
    }
    vec3 colour = albedo.rgb * (g_amb_light_color.rgb + g_diff_light_color.rgb * (sun + fill)) +
                  g_spec_light_color.rgb * specular_term + env * g_env_factor;
    return vec4(colour, albedo.a * g_alpha_factor);
  }
  void fs_lighting_hw() { o_color = shade(lit_hw(), true); }
  void fs_lighting_sw() { o_color = shade(lit_sw(), true); }
  void fs_cloth_hw() { o_color = shade(lit_hw(), false); }
  void fs_cloth_sw() { o_color = shade(lit_sw(), false); }
  void fs_skybox() {
    vec3 face = texture(g_sky_face_samp, v_uv).rgb;
    o_color = vec4(face, 1.0);
  }
}

technique mainlighting_hw { pass p0 { vertex_shader = vs_lighting; fragment_shader = fs_lighting_hw; } }
technique mainlighting_sw { pass p0 { vertex_shader = vs_lighting; fragment_shader = fs_lighting_sw; } }
# The sail is seen from both sides; each side is its own subset.
technique cloth_hw { pass p0 { vertex_shader = vs_lighting; fragment_shader = fs_cloth_hw; } }
technique cloth_sw { pass p0 { vertex_shader = vs_lighting; fragment_shader = fs_cloth_sw; } }
technique skybox { pass p0 { vertex_shader = vs_skybox; fragment_shader = fs_skybox; zwriteenable = false; cullmode = none; } }
