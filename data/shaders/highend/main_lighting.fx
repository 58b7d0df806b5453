# Main lighting of the high-end render path: per-pixel sun light in object
# space, drawn into the HDR scene. Shadows come from the sun's depth map,
# hard ("shadowed_pplight") or filtered over a few texels
# ("soft_shadowed_pplight"); the "proj_" techniques also project the
# drifting clouds, and "_bump" adds normal maps and the environment map.
# "pplight" has no shadow map: the clouds on "g_proj_tex" darken the light.

mat4 g_wvp_mtx;          # object -> clip
mat4 g_wv_mtx;           # object rotation -> view (normals for the sphere map)
mat4 g_proj_tex_mtx;     # object -> shadow-map texture space
mat4 g_cloud_tex_mtx;    # object -> cloud texture space
vec4 g_light_dir = 0, -1, 0, 1;    # sun direction in object space (points away from the sun)
vec4 g_eye_pos;                    # eye in object space
vec4 g_amb_light_color = 0.4, 0.5, 0.6, 1.0;
vec4 g_diff_light_color = 1.0, 0.85, 0.65, 1.0;
vec4 g_spec_light_color = 1.5, 1.35, 1.125, 1.5;
float g_env_factor = 0;
float g_alpha_factor = 1;
float g_use_normal_map = 0;        # 1 when a normal map is bound for the material
float g_soft_radius = 1.5;         # soft-shadow filter radius in shadow-map texels

texture g_diffuse_tex;
texture g_shadow_tex;
texture g_proj_tex;
texture g_normal_tex;
texture g_env_tex;

sampler g_diff_samp = g_diffuse_tex { minfilter = anisotropic; magfilter = linear; mipfilter = linear; maxanisotropy = 8; addressu = wrap; addressv = wrap; }
shadow_sampler g_shadow_samp = g_shadow_tex { minfilter = linear; magfilter = linear; mipfilter = none; addressu = clamp; addressv = clamp; }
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
  const float SPECULAR_POWER = 32.0;
  const float SHADOW_MAP_TEXELS = 2048.0;
}

vertex {
  void vs_lighting() {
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
  void vs_skybox() {
    v_uv = a_texcoord0.xy;
    gl_Position = zorels_position(g_wvp_mtx * vec4(a_position.xyz, 1.0));
  }
}

fragment {
  float lit_hard() {
    if (v_shadow.w <= 0.0) return 1.0;
    return textureProj(g_shadow_samp, v_shadow);
  }
  // A 4 x 4 grid of filtered compares around the texel: soft edges.
  float lit_soft() {
    if (v_shadow.w <= 0.0) return 1.0;
    float step = g_soft_radius / 1.5 * v_shadow.w / SHADOW_MAP_TEXELS;
    float sum = 0.0;
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) {
        vec2 o = (vec2(float(x), float(y)) - 1.5) * step;
        sum += textureProj(g_shadow_samp, v_shadow + vec4(o, 0.0, 0.0));
      }
    return sum / 16.0;
  }
  float cloud_shade() {
    return v_cloud.w > 0.0 ? texture(g_proj_samp, v_cloud.xy / v_cloud.w).r : 1.0;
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
  vec4 shade(float lit, float cloud, bool bump) {
    vec3 n = surface_normal(bump);
    vec3 to_sun = -normalize(g_light_dir.xyz);
    vec3 to_eye = normalize(g_eye_pos.xyz - v_position);
    float sun = max(dot(n, to_sun), 0.0) * lit * cloud;
    vec3 h = normalize(to_sun + to_eye);
    float specular_term = pow(max(dot(n, h), 0.0), SPECULAR_POWER) * lit * cloud;
    vec4 albedo = texture(g_diff_samp, v_uv);
    vec3 env = vec3(0.0);
    if (bump && g_env_factor > 0.0 && dot(v_view_normal, v_view_normal) > 1e-12) {
      vec3 vn = normalize(v_view_normal);
      env = texture(g_env_samp, vec2(vn.x * 0.5 + 0.5, 0.5 - vn.y * 0.5)).rgb;
    }
    // Values above 1 are kept: the scene target is floating point.
    vec3 colour = albedo.rgb * (g_amb_light_color.rgb + g_diff_light_color.rgb * sun) +
                  g_spec_light_color.rgb * specular_term + env * g_env_factor;
    return vec4(colour, albedo.a * g_alpha_factor);
  }
  void fs_shadowed() { o_color = shade(lit_hard(), 1.0, false); }
  void fs_soft_shadowed() { o_color = shade(lit_soft(), 1.0, false); }
  void fs_proj_soft_shadowed() { o_color = shade(lit_soft(), cloud_shade(), false); }
  void fs_proj_soft_shadowed_bump() { o_color = shade(lit_soft(), cloud_shade(), true); }
  void fs_unshadowed() { o_color = shade(1.0, cloud_shade(), true); }
  void fs_skybox() {
    vec3 face = texture(g_sky_face_samp, v_uv).rgb;
    o_color = vec4(face, 1.0);
  }
}

technique shadowed_pplight { pass p0 { vertex_shader = vs_lighting; fragment_shader = fs_shadowed; } }
technique soft_shadowed_pplight { pass p0 { vertex_shader = vs_lighting; fragment_shader = fs_soft_shadowed; } }
technique proj_soft_shadowed_pplight { pass p0 { vertex_shader = vs_lighting; fragment_shader = fs_proj_soft_shadowed; } }
technique proj_soft_shadowed_pplight_bump { pass p0 { vertex_shader = vs_lighting; fragment_shader = fs_proj_soft_shadowed_bump; } }
technique pplight { pass p0 { vertex_shader = vs_lighting; fragment_shader = fs_unshadowed; } }
technique skybox { pass p0 { vertex_shader = vs_skybox; fragment_shader = fs_skybox; zwriteenable = false; cullmode = none; } }
