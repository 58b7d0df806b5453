# Bloom of the high-end path. "downsample_hdr" cuts the HDR scene down to a
# small target keeping what is brighter than the threshold in colour, and
# the luminance of the whole scene in alpha (which the luminance measurement
# reads); "downsample_ldr" does the same for a low-range scene. The blurs
# are a 13-tap Gauss whose weights carry the strength.
# Screen quads run behind the device's own vertex stage (v_tex0).

texture g_tex_rendertarget;
texture g_tex_rendertarget2;
texture g_tex_rendertarget3;
vec2 g_sample_offsets[16];
float g_sample_weights[16];
float g_bright_threshold = 0.8;
float g_hdr_bright_threshold = 1.0;

sampler g_samp_rendertarget = g_tex_rendertarget { minfilter = linear; magfilter = linear; mipfilter = none; addressu = clamp; addressv = clamp; }
sampler g_samp_rendertarget2 = g_tex_rendertarget2 { minfilter = linear; magfilter = linear; mipfilter = none; addressu = clamp; addressv = clamp; }
sampler g_samp_rendertarget3 = g_tex_rendertarget3 { minfilter = linear; magfilter = linear; mipfilter = none; addressu = clamp; addressv = clamp; }

common {
  const vec3 LUMINANCE = vec3(0.2125, 0.7154, 0.0721);
}

fragment {
  vec3 average16() {
    vec3 sum = vec3(0.0);
    for (int i = 0; i < 16; ++i)
      sum += texture(g_samp_rendertarget, v_tex0 + g_sample_offsets[i]).rgb;
    return sum / 16.0;
  }
  void fs_downsample_hdr() {
    vec3 c = average16();
    o_color = vec4(max(c - vec3(g_hdr_bright_threshold), vec3(0.0)), dot(c, LUMINANCE));
  }
  void fs_downsample_ldr() {
    vec3 c = average16();
    o_color = vec4(max(c - vec3(g_bright_threshold), vec3(0.0)) / (1.0 - g_bright_threshold), 1.0);
  }
  vec3 blur13() {
    vec3 sum = vec3(0.0);
    for (int i = 0; i < 13; ++i)
      sum += texture(g_samp_rendertarget, v_tex0 + g_sample_offsets[i]).rgb * g_sample_weights[i];
    return sum;
  }
  void fs_blur_hdr() { o_color = vec4(blur13(), 1.0); }
  void fs_blur_ldr() { o_color = vec4(blur13(), 1.0); }
}

technique downsample_hdr { pass p0 { fragment_shader = fs_downsample_hdr; zenable = false; zwriteenable = false; cullmode = none; alphablendenable = false; } }
technique blur_gauss_hdr { pass p0 { fragment_shader = fs_blur_hdr; zenable = false; zwriteenable = false; cullmode = none; alphablendenable = false; } }
technique downsample_ldr { pass p0 { fragment_shader = fs_downsample_ldr; zenable = false; zwriteenable = false; cullmode = none; alphablendenable = false; } }
technique blur_gauss_ldr { pass p0 { fragment_shader = fs_blur_ldr; zenable = false; zwriteenable = false; cullmode = none; alphablendenable = false; } }
