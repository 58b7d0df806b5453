#pragma once
// Internal to backend/gpu: GLSL sources of the built-in programs and the
// prelude placed before every program's own sources.

#include <string>

#include "backend/gpu/fixed_function_key.h"

namespace gpu::detail {

// The prelude before a program's vertex or fragment body. `fixed_vertex`:
// the fragment body is linked behind the built-in vertex stage, whose outputs
// it may read (v_color0, v_color1, v_tex0, v_tex1).
std::string vertex_prelude();
std::string fragment_prelude(bool fixed_vertex);

// The built-in fixed-function stages (placed after the preludes). Made for a
// key, the key's choices are constants and only its own path is compiled;
// without one (null), one general program takes them as uniforms.
std::string fixed_vertex_source(const FixedFunctionKey* key);
std::string fixed_fragment_source(const FixedFunctionKey* key);

}  // namespace gpu::detail
