#pragma once
// gpu::Effect: an effect file (format: effect_desc.h) made ready on a device:
// one linked program per pass, parameter values kept by the effect and sent
// to the pass's program when a pass begins and at commit_changes.
//
// Use: set_technique, begin (saves every state the technique's passes
// touch, unless EFFECT_DONOTSAVESTATE), then per pass begin_pass (program,
// pass states, sampler states and textures, parameters) ... commit_changes
// after changing parameters inside the pass ... end_pass; end restores the
// saved states. Parameters and techniques are found by name; an absent name
// gives a null handle, which every setter refuses.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "backend/gpu/device.h"
#include "backend/gpu/effect_desc.h"

namespace gpu {

class RecordingDevice;

// Opaque; null is "no such parameter or technique".
using EffectHandle = const void*;

constexpr std::uint32_t EFFECT_DONOTSAVESTATE = 0x1;

class Effect : public RefCounted {
public:
    // Parses the text and links every pass; null with the parser's or the
    // compiler's text in `errors` on failure. `name` labels errors and programs.
    static Ref<Effect> create(Device& device, std::string_view text, const std::string& name,
                              std::string* errors);
    static Ref<Effect> create_from_file(Device& device, const std::string& path,
                                        std::string* errors);

    const std::string& name() const { return name_; }
    const EffectDesc& desc() const { return desc_; }

    EffectHandle get_parameter_by_name(std::string_view name) const;
    EffectHandle get_technique_by_name(std::string_view name) const;
    // The technique's name and pass count; empty and 0 for a bad handle.
    std::string technique_name(EffectHandle technique) const;
    std::uint32_t pass_count(EffectHandle technique) const;

    bool set_technique(EffectHandle technique);
    EffectHandle get_technique() const { return technique_; }

    bool begin(std::uint32_t* passes, std::uint32_t flags);
    bool begin_pass(std::uint32_t pass);
    bool commit_changes();
    bool end_pass();
    bool end();
    bool in_pass() const { return pass_ >= 0; }

    // Floats are copied up to the parameter's size; fewer leave the rest as they were.
    bool set_floats(EffectHandle parameter, const float* values, std::uint32_t count);
    bool set_matrix(EffectHandle parameter, const Matrix& m) {
        return set_floats(parameter, m.data(), 16);
    }
    bool set_vector(EffectHandle parameter, const float (&v)[4]) {
        return set_floats(parameter, v, 4);
    }
    bool set_float(EffectHandle parameter, float f) { return set_floats(parameter, &f, 1); }
    bool set_int(EffectHandle parameter, std::int32_t i);
    // Raw bytes, as 32-bit floats (an array of vec2 is its pairs in order).
    bool set_value(EffectHandle parameter, const void* data, std::size_t bytes);
    bool set_texture(EffectHandle parameter, Texture* texture);

    bool get_floats(EffectHandle parameter, float* out, std::uint32_t count) const;
    Texture* get_texture(EffectHandle parameter) const;

protected:
    ~Effect() override;

private:
    struct Parameter;
    struct Pass;
    struct Technique;
    struct Saved;

    Effect(Device& device, std::string name);
    const Parameter* parameter(EffectHandle h) const;
    const Technique* technique(EffectHandle h) const;
    void upload(Pass& pass);

    Ref<Device> device_;
    // The recording device keeps marks of where each technique and pass
    // begins; on any other device no mark text is made.
    RecordingDevice* recording_ = nullptr;
    std::string name_;
    EffectDesc desc_;
    std::vector<std::unique_ptr<Parameter>> params_;
    // The texture parameter each sampler of the effect's own reads (null for
    // a sampler of a device stage or one naming no parameter), found once.
    std::vector<const Parameter*> sampler_textures_;
    std::vector<std::unique_ptr<Technique>> techniques_;
    EffectHandle technique_ = nullptr;
    const Technique* running_ = nullptr;  // between begin and end
    int pass_ = -1;
    std::unique_ptr<Saved> saved_;
};

}  // namespace gpu
