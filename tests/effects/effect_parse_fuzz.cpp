// Effect sources are outside data: any bytes must parse or fail cleanly.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "backend/gpu/effect_desc.h"

// Called by the fuzzer with arbitrary bytes. It returns 0 for every input, as libFuzzer expects.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    gpu::EffectDesc desc;
    std::string errors;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    // Source assembly runs only on input that parses. It walks every pass of every technique and
    // discards the results.
    if (gpu::parse_effect(text, "fuzz.fx", desc, &errors)) {
        for (const auto& t : desc.techniques)
            for (const auto& p : t.passes) {
                (void)gpu::effect_vertex_source(desc, p);
                (void)gpu::effect_fragment_source(desc, p);
            }
    }
    return 0;
}
