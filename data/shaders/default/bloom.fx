# Bloom of the scene: the scene is cut down to a small target keeping only
# what is brighter than a threshold, then blurred twice with a 13-tap Gauss.
# Screen quads run behind the device's own vertex stage (v_tex0).

texture g_tex_rendertarget;
texture g_tex_rendertarget2;
texture g_tex_rendertarget3;
vec2 g_sample_offsets[16];
float g_sample_weights[16];
float g_bright_threshold = 0.8;

sampler g_samp_rendertarget = g_tex_rendertarget { minfilter = linear; magfilter = linear; mipfilter = none; addressu = clamp; addressv = clamp; }
sampler g_samp_rendertarget2 = g_tex_rendertarget2 { minfilter = linear; magfilter = linear; mipfilter = none; addressu = clamp; addressv = clamp; }
sampler g_samp_rendertarget3 = g_tex_rendertarget3 { minfilter = linear; magfilter = linear; mipfilter = none; addressu = clamp; addressv = clamp; }

fragment {
  void fs_downsample() {
    vec3 sum = vec3(0.0);
    for (int i = 0; i < 16; ++i)
      sum += texture(g_samp_rendertarget, v_tex0 + g_sample_offsets[i]).rgb;
    vec3 c = sum / 16.0;
    o_color = vec4(max(c - vec3(g_bright_threshold), vec3(0.0)) / (1.0 - g_bright_threshold), 1.0);
  }
  void fs_blur() {
    vec3 sum = vec3(0.0);
    for (int i = 0; i < 13; ++i)
      sum += texture(g_samp_rendertarget, v_tex0 + g_sample_offsets[i]).rgb * g_sample_weights[i];
    o_color = vec4(sum, 1.0);
  }
}

technique downsample_ldr { pass p0 { fragment_shader = fs_downsample; zenable = false; zwriteenable = false; cullmode = none; alphablendenable = false; } }
technique blur_gauss_ldr { pass p0 { fragment_shader = fs_blur; zenable = false; zwriteenable = false; cullmode = none; alphablendenable = false; } }
