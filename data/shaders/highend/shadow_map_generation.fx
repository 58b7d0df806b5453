# The sun's shadow map of the high-end path: depth only, into a depth
# texture (colour writes are off during the pass).

mat4 g_wvp_mtx;   # object -> light clip space

vertex {
  void vs_depth() {
    gl_Position = zorels_position(g_wvp_mtx * vec4(a_position.xyz, 1.0));
  }
}

fragment {
  void fs_depth_only() { o_color = vec4(1.0); }
}

# Both faces cast, for open models; the pass culls the back faces of closed
# models itself.
technique shadow_map_generation { pass p0 { vertex_shader = vs_depth; fragment_shader = fs_depth_only; cullmode = none; } }
