# Luminance measurement, eye adaptation and tone mapping of the high-end
# path. The measurement takes the log-average luminance of the scaled scene
# (its alpha holds the luminance, see bloom.fx) down a chain of targets
# 64 -> 16 -> 4 -> 1; the adaptation moves the adapted luminance towards the
# measured one a little each frame; the final pass scales the scene so its
# adapted luminance lands on the middle gray, compresses it so "white
# cutoff" maps to white, and adds the bloom.
# Screen quads run behind the device's own vertex stage (v_tex0).

vec2 g_sample_offsets[16];
float g_sample_weights[16];
float g_middle_gray = 0.6;
float g_white_cutoff = 4.0;
float g_elapsed_time = 0.0166667;
float g_adaptation_rate = 2.0;   # per second: how fast the eye follows
float g_bloom_scale = 0.5;

texture g_diff_tex;
texture g_bloom_tex;
texture g_adapt_tex;

# The measurement and adaptation read what the renderer puts on stages 0 and 1.
sampler g_source_samp = stage 0 { minfilter = point; magfilter = point; mipfilter = none; addressu = clamp; addressv = clamp; }
sampler g_measured_samp = stage 1 { minfilter = point; magfilter = point; mipfilter = none; addressu = clamp; addressv = clamp; }
sampler g_diff_samp = g_diff_tex { minfilter = point; magfilter = point; mipfilter = none; addressu = clamp; addressv = clamp; }
sampler g_bloom_samp = g_bloom_tex { minfilter = linear; magfilter = linear; mipfilter = none; addressu = clamp; addressv = clamp; }
sampler g_adapt_samp = g_adapt_tex { minfilter = point; magfilter = point; mipfilter = none; addressu = clamp; addressv = clamp; }

common {
  // Keeps log() finite on black.
  const float LOG_DELTA = 0.0001;
}

fragment {
  void fs_sample_lum_initial() {
    float sum = 0.0;
    for (int i = 0; i < 9; ++i)
      sum += log(max(texture(g_source_samp, v_tex0 + g_sample_offsets[i]).a, 0.0) + LOG_DELTA);
    o_color = vec4(sum / 9.0, 0.0, 0.0, 1.0);
  }
  float average16() {
    float sum = 0.0;
    for (int i = 0; i < 16; ++i)
      sum += texture(g_source_samp, v_tex0 + g_sample_offsets[i]).r;
    return sum / 16.0;
  }
  void fs_sample_lum_iterative() { o_color = vec4(average16(), 0.0, 0.0, 1.0); }
  void fs_sample_lum_final() { o_color = vec4(exp(average16()), 0.0, 0.0, 1.0); }
  void fs_calculate_adapted_lum() {
    float adapted = texture(g_source_samp, vec2(0.5)).r;
    float measured = texture(g_measured_samp, vec2(0.5)).r;
    float k = 1.0 - exp(-g_elapsed_time * g_adaptation_rate);
    o_color = vec4(adapted + (measured - adapted) * k, 0.0, 0.0, 1.0);
  }
  void fs_final_scene_pass() {
    vec3 c = max(texture(g_diff_samp, v_tex0).rgb, vec3(0.0));
    float adapted = max(texture(g_adapt_samp, vec2(0.5)).r, 0.0);
    c *= g_middle_gray / (adapted + 0.001);
    c *= 1.0 + c / (g_white_cutoff * g_white_cutoff);
    c /= 1.0 + c;
    c += texture(g_bloom_samp, v_tex0).rgb * g_bloom_scale;
    o_color = vec4(clamp(c, 0.0, 1.0), 1.0);
  }
}

technique sample_lum_initial { pass p0 { fragment_shader = fs_sample_lum_initial; zenable = false; zwriteenable = false; cullmode = none; alphablendenable = false; } }
technique sample_lum_iterative { pass p0 { fragment_shader = fs_sample_lum_iterative; zenable = false; zwriteenable = false; cullmode = none; alphablendenable = false; } }
technique sample_lum_final { pass p0 { fragment_shader = fs_sample_lum_final; zenable = false; zwriteenable = false; cullmode = none; alphablendenable = false; } }
technique calculate_adapted_lum { pass p0 { fragment_shader = fs_calculate_adapted_lum; zenable = false; zwriteenable = false; cullmode = none; alphablendenable = false; } }
technique final_scene_pass { pass p0 { fragment_shader = fs_final_scene_pass; zenable = false; zwriteenable = false; cullmode = none; alphablendenable = false; } }
