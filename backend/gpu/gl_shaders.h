#pragma once
// Internal to backend/gpu: GLSL sources of the built-in programs and the
// prelude placed before every program's own sources.

#include <string>

namespace gpu::detail {

// The prelude before a program's vertex or fragment body. `fixed_vertex`:
// the fragment body is linked behind the built-in vertex stage, whose outputs
// it may read (v_color0, v_color1, v_tex0, v_tex1).
std::string vertex_prelude();
std::string fragment_prelude(bool fixed_vertex);

// The built-in fixed-function stages.
const char* fixed_vertex_body();
const char* fixed_fragment_body();

}  // namespace gpu::detail
