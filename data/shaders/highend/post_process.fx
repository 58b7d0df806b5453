# The last step of the high-end path without tone mapping: the off-screen
# scene onto the back buffer with the bloom added ("composite_bloom"), or
# with a slight heat shimmer when there is no bloom ("wiggle"). Values of an
# HDR scene above 1 are clipped by the back buffer.
# Screen quads run behind the device's own vertex stage (v_tex0).

texture g_tex_rendertarget;
texture g_tex_bloom;
texture g_tex_rendertarget2;
texture g_tex_rendertarget3;
float g_bloom_strength = 0.6;
float g_wiggle_amount = 0.0015;
float g_wiggle_phase = 0.0;

sampler g_samp_rendertarget = g_tex_rendertarget { minfilter = point; magfilter = point; mipfilter = none; addressu = clamp; addressv = clamp; }
sampler g_samp_bloom = g_tex_bloom { minfilter = linear; magfilter = linear; mipfilter = none; addressu = clamp; addressv = clamp; }
sampler g_samp_rendertarget2 = g_tex_rendertarget2 { minfilter = linear; magfilter = linear; mipfilter = none; addressu = clamp; addressv = clamp; }
sampler g_samp_rendertarget3 = g_tex_rendertarget3 { minfilter = linear; magfilter = linear; mipfilter = none; addressu = clamp; addressv = clamp; }

fragment {
  void fs_composite_bloom() {
    vec3 scene = texture(g_samp_rendertarget, v_tex0).rgb;
    vec3 glow = texture(g_samp_bloom, v_tex0).rgb;
    o_color = vec4(clamp(scene + glow * g_bloom_strength, 0.0, 1.0), 1.0);
  }
  void fs_wiggle() {
    vec2 uv = v_tex0 + g_wiggle_amount * vec2(sin(v_tex0.y * 40.0 + g_wiggle_phase),
                                              cos(v_tex0.x * 40.0 + g_wiggle_phase));
    o_color = vec4(clamp(texture(g_samp_rendertarget, uv).rgb, 0.0, 1.0), 1.0);
  }
}

technique composite_bloom { pass p0 { fragment_shader = fs_composite_bloom; zenable = false; zwriteenable = false; cullmode = none; alphablendenable = false; } }
technique wiggle { pass p0 { fragment_shader = fs_wiggle; zenable = false; zwriteenable = false; cullmode = none; alphablendenable = false; } }
