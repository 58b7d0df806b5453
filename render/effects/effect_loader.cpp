/*
 * Reads an effect file's bytes, rejects empty or oversized files, and compiles the text into an
 * effect on the device.
 */
#include "render/effects/effect_loader.h"

#include <vector>

#include "kernel/data_file.h"

bool load_effect_file(gpu::Device* device, const char* file, gpu::Ref<gpu::Effect>* out,
                      std::string* errors) {
    if (out == nullptr) return false;
    // Cleared before any other check, so every false return leaves out empty. A null device or
    // file returns false with errors untouched.
    out->reset();
    if (device == nullptr || file == nullptr) return false;
    std::vector<std::uint8_t> bytes;
    if (!load_data_file(file, bytes) || bytes.empty()) {
        if (errors != nullptr) *errors = std::string(file) + ": the effect file is missing";
        return false;
    }
    if (bytes.size() > gpu::EFFECT_SOURCE_MAX) {
        if (errors != nullptr) *errors = std::string(file) + ": the effect file is too large";
        return false;
    }
    std::string text(bytes.begin(), bytes.end());
    *out = gpu::Effect::create(*device, text, file, errors);
    return static_cast<bool>(*out);
}
