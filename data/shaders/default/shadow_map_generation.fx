# The sun's shadow map. "_hw" writes depth only into a depth texture (colour
# writes are off during the pass); "_sw" also writes the depth into a float
# colour target for devices without depth textures.

mat4 g_wvp_mtx;   # object -> light clip space

varying float v_depth;

vertex {
  void vs_depth() {
    vec4 p = g_wvp_mtx * vec4(a_position.xyz, 1.0);
    v_depth = p.z / p.w;
    gl_Position = zorels_position(p);
  }
}

fragment {
  void fs_depth_only() { o_color = vec4(1.0); }
  void fs_float_depth() { o_color = vec4(v_depth, v_depth, v_depth, 1.0); }
}

# Both faces cast, for open models and the sail; the pass culls the back
# faces of closed models itself.
technique shadow_map_generation_hw { pass p0 { vertex_shader = vs_depth; fragment_shader = fs_depth_only; cullmode = none; } }
technique shadow_map_generation_sw { pass p0 { vertex_shader = vs_depth; fragment_shader = fs_float_depth; cullmode = none; } }
