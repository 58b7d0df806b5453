#pragma once
// Effects made from named data files: the bytes come out of the archive when
// it is switched on, else from the loose file.

#include <string>

#include "backend/gpu/effect.h"

// False with `out` empty and `errors` holding the reason (the compiler's
// text, or that the file is missing) when no effect can be made.
bool load_effect_file(gpu::Device* device, const char* file, gpu::Ref<gpu::Effect>* out,
                      std::string* errors);
