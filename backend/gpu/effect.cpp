/*
 * Turns a parsed effect description into device objects and drives a technique's passes on a
 * device. create parses the text, makes one Parameter per declared parameter followed by one per
 * sampler, links one program per pass and records each parameter's uniform handle in that pass.
 * Handles are the addresses of the owned Parameter and Technique objects, checked by a linear
 * search before each use. begin needs a technique chosen by set_technique and, unless told not to,
 * saves every state the technique can touch; begin_pass binds program, states and values; end puts
 * the saved states back and clears running_.
 */
#include "backend/gpu/effect.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <tuple>

#include "backend/gpu/recording_device.h"
#include "kernel/file_read.h"

namespace gpu {

// Holds one parameter's current floats, sized from the description's initial values and so empty
// for textures and samplers, plus the texture given by set_texture for a TEXTURE parameter.
struct Effect::Parameter {
    EffectParamDesc desc;
    std::vector<float> values;
    Ref<Texture> texture;
};

// desc points into the effect's own desc_; uniform has one entry per element of params_, in the
// same order, so uniform[i] belongs to params_[i].
struct Effect::Pass {
    const EffectPassDesc* desc = nullptr;
    Ref<Program> program;
    std::vector<int> uniform;  // per parameter, -1 when the program lacks it
};

// Its address is the EffectHandle handed out for the technique; passes follow the order of the
// technique's description.
struct Effect::Technique {
    const EffectTechniqueDesc* desc = nullptr;
    std::vector<Pass> passes;
};

// What begin found on the device before the technique changed it.
struct Effect::Saved {
    // One entry per render state that any pass of the technique sets, each kept once with the
    // value read in begin.
    std::vector<std::pair<RenderState, std::uint32_t>> render;
    // Stage, state and old value for every state of every sampler, in declaration order; the same
    // stage and state may appear more than once.
    std::vector<std::tuple<std::uint32_t, SamplerState, std::uint32_t>> sampler;
    // Old textures only for stages the effect picks itself; stages bound with 'stage N' stay as
    // the caller left them.
    std::vector<std::pair<std::uint32_t, Ref<Texture>>> textures;
    // The program bound when begin ran, bound again by end.
    Ref<Program> program;
};

// recording_ is set only when the device's dynamic type is a RecordingDevice, and is then used
// only for mark calls.
Effect::Effect(Device& device, std::string name)
    : device_(Ref<Device>::share(&device)),
      recording_(dynamic_cast<RecordingDevice*>(&device)),
      name_(std::move(name)) {}

Effect::~Effect() = default;

Ref<Effect> Effect::create(Device& device, std::string_view text, const std::string& name,
                           std::string* errors) {
    // Held in a Ref from the start, so each early null return below drops the half-built effect
    // with it.
    auto effect = Ref<Effect>::adopt(new Effect(device, name));
    if (!parse_effect(text, name, effect->desc_, errors)) return nullptr;
    const EffectDesc& d = effect->desc_;
    // Parameters come first in params_ and samplers after them, each sampler as a SAMPLER entry
    // with no floats so it can be found by name but never uploaded.
    for (const auto& p : d.params) {
        auto param = std::make_unique<Parameter>();
        param->desc = p;
        param->values = p.initial;
        effect->params_.push_back(std::move(param));
    }
    for (const auto& smp : d.samplers) {
        auto param = std::make_unique<Parameter>();
        param->desc.name = smp.name;
        param->desc.type = EffectParamType::SAMPLER;
        effect->params_.push_back(std::move(param));
    }
    // Needs the full params_ list because the lookup goes by name; entries line up by index with
    // desc_.samplers, which is how upload reads them.
    for (const auto& smp : d.samplers)
        effect->sampler_textures_.push_back(
            smp.device_stage >= 0
                ? nullptr
                : static_cast<const Parameter*>(effect->get_parameter_by_name(smp.texture)));
    for (const auto& t : d.techniques) {
        auto tech = std::make_unique<Technique>();
        tech->desc = &t;
        for (const auto& p : t.passes) {
            Pass pass;
            pass.desc = &p;
            // Example: effect 'fx', technique 'main' and pass 'p0' give the program name
            // 'fx:main:p0'.
            std::string program_name = name + ":" + t.name + ":" + p.name;
            std::string log;
            pass.program = device.create_program(program_name, effect_vertex_source(d, p),
                                                 effect_fragment_source(d, p), &log);
            // The first pass that fails to link ends create; errors then names the technique and
            // pass ahead of the device's log.
            if (!pass.program) {
                if (errors != nullptr)
                    *errors = name + ": technique '" + t.name + "' pass '" + p.name + "': " + log;
                return nullptr;
            }
            // Index i here matches params_[i]; textures and samplers hold no floats and get -1, so
            // upload skips them.
            for (const auto& param : effect->params_)
                pass.uniform.push_back(effect_type_floats(param->desc.type) == 0
                                           ? -1
                                           : pass.program->uniform_handle(param->desc.name));
            // Each sampler reads the stage it was given once and for all.
            for (const auto& s : d.samplers)
                pass.program->set_int(pass.program->uniform_handle(s.name),
                                      static_cast<int>(s.stage));
            tech->passes.push_back(std::move(pass));
        }
        effect->techniques_.push_back(std::move(tech));
    }
    return effect;
}

// Reads at most EFFECT_SOURCE_MAX bytes; any result other than OK becomes an error built from
// describe(read), and the path doubles as the effect's name.
Ref<Effect> Effect::create_from_file(Device& device, const std::string& path, std::string* errors) {
    std::string text;
    const FileReadResult read = read_regular_file(path, text, EFFECT_SOURCE_MAX);
    if (read != FileReadResult::OK) {
        if (errors != nullptr)
            *errors = path + ": cannot open the file (it " + describe(read) + ")";
        return nullptr;
    }
    return create(device, text, path, errors);
}

// Turns a handle back into a Parameter only when it is the address of one this effect owns; a
// technique handle or one from another effect gives null.
const Effect::Parameter* Effect::parameter(EffectHandle h) const {
    if (h == nullptr) return nullptr;
    for (const auto& p : params_)
        if (p.get() == h) return p.get();
    return nullptr;
}

const Effect::Technique* Effect::technique(EffectHandle h) const {
    if (h == nullptr) return nullptr;
    for (const auto& t : techniques_)
        if (t.get() == h) return t.get();
    return nullptr;
}

// First match by name wins; sampler names are found here too, since samplers sit in params_ after
// the parameters.
EffectHandle Effect::get_parameter_by_name(std::string_view n) const {
    for (const auto& p : params_)
        if (p->desc.name == n) return p.get();
    return nullptr;
}

EffectHandle Effect::get_technique_by_name(std::string_view n) const {
    for (const auto& t : techniques_)
        if (t->desc->name == n) return t.get();
    return nullptr;
}

std::string Effect::technique_name(EffectHandle h) const {
    const Technique* t = technique(h);
    return t != nullptr ? t->desc->name : std::string();
}

std::uint32_t Effect::pass_count(EffectHandle h) const {
    const Technique* t = technique(h);
    return t != nullptr ? static_cast<std::uint32_t>(t->passes.size()) : 0;
}

// Refused while a technique runs, between begin and end, so the running technique cannot change
// under begin_pass and end.
bool Effect::set_technique(EffectHandle h) {
    if (technique(h) == nullptr || running_ != nullptr) return false;
    technique_ = h;
    return true;
}


// Fails with no technique set or when an earlier begin has not been ended; pass_ goes back to -1
// so begin_pass may start any pass.
bool Effect::begin(std::uint32_t* passes, std::uint32_t flags) {
    const Technique* t = technique(technique_);
    if (t == nullptr || running_ != nullptr) return false;
    running_ = t;
    pass_ = -1;
    // With EFFECT_DONOTSAVESTATE saved_ stays empty and end restores nothing.
    saved_.reset();
    if ((flags & EFFECT_DONOTSAVESTATE) == 0) {
        auto saved = std::make_unique<Saved>();
        Device& d = *device_;
        auto has_render = [&](RenderState s) {
            return std::any_of(saved->render.begin(), saved->render.end(),
                               [&](const auto& e) { return e.first == s; });
        };
        // Render states are saved once across passes: if pass 0 and pass 1 both set cullmode, one
        // entry keeps the value found now.
        for (const auto& pass : t->passes)
            for (const auto& [state, value] : pass.desc->states)
                if (!has_render(state))
                    saved->render.emplace_back(state, d.get_render_state(state));
        // Sampler states are saved without merging, so a state listed twice for one stage is saved
        // twice.
        for (const auto& s : desc_.samplers) {
            for (const auto& [state, value] : s.states)
                saved->sampler.emplace_back(s.stage, state, d.get_sampler_state(s.stage, state));
            // Only stages the effect fills itself are saved, the same stages upload overwrites.
            if (s.device_stage < 0)
                saved->textures.emplace_back(s.stage, Ref<Texture>::share(d.get_texture(s.stage)));
        }
        saved->program = Ref<Program>::share(d.get_program());
        saved_ = std::move(saved);
    }
    // passes may be null when the caller does not need the count.
    if (passes != nullptr) *passes = static_cast<std::uint32_t>(t->passes.size());
    if (recording_ != nullptr)
        recording_->mark("effect " + name_ + " technique " + t->desc->name + " begin");
    return true;
}

// Sends each float parameter that the pass's program has a uniform for, always the whole stored
// array, then binds every effect-chosen sampler stage to its texture parameter's texture.
void Effect::upload(Pass& pass) {
    Device& d = *device_;
    for (std::size_t i = 0; i < params_.size(); ++i) {
        const Parameter& p = *params_[i];
        if (pass.uniform[i] >= 0)
            pass.program->set_floats(pass.uniform[i], p.values.data(),
                                     static_cast<std::uint32_t>(p.values.size()));
    }
    for (std::size_t i = 0; i < desc_.samplers.size(); ++i) {
        const auto& s = desc_.samplers[i];
        // Stages from 'stage N' keep whatever the caller bound.
        if (s.device_stage >= 0) continue;
        const Parameter* texture = sampler_textures_[i];
        d.set_texture(s.stage, texture != nullptr ? texture->texture.get() : nullptr);
    }
}

// Only one pass at a time: a pass already begun must be ended first. Binds the program, then the
// pass's render states, then every sampler's states, then uploads parameters and textures.
bool Effect::begin_pass(std::uint32_t index) {
    if (running_ == nullptr || pass_ >= 0 || index >= running_->passes.size()) return false;
    // running_ is a pointer to const, while upload takes a mutable Pass.
    auto& pass = const_cast<Technique*>(running_)->passes[index];
    Device& d = *device_;
    pass_ = static_cast<int>(index);
    d.set_program(pass.program.get());
    for (const auto& [state, value] : pass.desc->states) d.set_render_state(state, value);
    // Sampler states belong to the effect, not to the pass, so every pass sets all of them again.
    for (const auto& s : desc_.samplers)
        for (const auto& [state, value] : s.states) d.set_sampler_state(s.stage, state, value);
    upload(pass);
    if (recording_ != nullptr)
        recording_->mark("effect " + name_ + " technique " + running_->desc->name + " pass " +
                         std::to_string(index));
    return true;
}

// Uploads all parameters and textures of the current pass again, so values set after begin_pass
// reach the program; without it they wait until the next begin_pass.
bool Effect::commit_changes() {
    if (running_ == nullptr || pass_ < 0) return false;
    upload(const_cast<Technique*>(running_)->passes[static_cast<std::size_t>(pass_)]);
    return true;
}

// Only clears pass_; states set by the pass stay on the device until end or the next begin_pass.
bool Effect::end_pass() {
    if (running_ == nullptr || pass_ < 0) return false;
    pass_ = -1;
    return true;
}

// Restores what begin saved in this order: render states, sampler states, textures, and the
// program last.
bool Effect::end() {
    if (running_ == nullptr) return false;
    // An open pass is closed first, so begin_pass followed straight by end is accepted.
    if (pass_ >= 0) end_pass();
    Device& d = *device_;
    if (saved_) {
        for (const auto& [state, value] : saved_->render) d.set_render_state(state, value);
        // Restored in reverse so that a state saved twice ends at its first value.
        for (auto it = saved_->sampler.rbegin(); it != saved_->sampler.rend(); ++it)
            d.set_sampler_state(std::get<0>(*it), std::get<1>(*it), std::get<2>(*it));
        for (auto it = saved_->textures.rbegin(); it != saved_->textures.rend(); ++it)
            d.set_texture(it->first, it->second.get());
        d.set_program(saved_->program.get());
        saved_.reset();
    }
    if (recording_ != nullptr)
        recording_->mark("effect " + name_ + " technique " + running_->desc->name + " end");
    // Cleared last, after the mark that reads running_'s name.
    running_ = nullptr;
    return true;
}

// Copies min(count, stored floats): 4 floats on a mat4 change its first 4 and keep the other 12,
// while 20 floats on a vec4 keep only the first 4. Textures and samplers have no floats and are
// refused.
bool Effect::set_floats(EffectHandle h, const float* values, std::uint32_t count) {
    auto* p = const_cast<Parameter*>(parameter(h));
    if (p == nullptr || values == nullptr || p->values.empty()) return false;
    std::copy_n(values, std::min<std::size_t>(count, p->values.size()), p->values.begin());
    return true;
}

// Stored as a float like every other value, so 3 becomes 3.0f.
bool Effect::set_int(EffectHandle h, std::int32_t i) {
    float f = static_cast<float>(i);
    return set_floats(h, &f, 1);
}

// Whole floats only: bytes are divided by sizeof(float), so 10 bytes copy 2 floats and 3 bytes
// copy none yet still return true.
bool Effect::set_value(EffectHandle h, const void* data, std::size_t bytes) {
    auto* p = const_cast<Parameter*>(parameter(h));
    if (p == nullptr || data == nullptr || p->values.empty()) return false;
    std::size_t n = std::min(bytes / sizeof(float), p->values.size());
    std::memcpy(p->values.data(), data, n * sizeof(float));
    return true;
}

// Only TEXTURE parameters take a texture; samplers and numeric parameters are refused.
bool Effect::set_texture(EffectHandle h, Texture* texture) {
    auto* p = const_cast<Parameter*>(parameter(h));
    if (p == nullptr || p->desc.type != EffectParamType::TEXTURE) return false;
    p->texture = Ref<Texture>::share(texture);
    return true;
}

// Copies min(count, stored floats) into out; the rest of out is left untouched.
bool Effect::get_floats(EffectHandle h, float* out, std::uint32_t count) const {
    const Parameter* p = parameter(h);
    if (p == nullptr || out == nullptr || p->values.empty()) return false;
    std::copy_n(p->values.begin(), std::min<std::size_t>(count, p->values.size()), out);
    return true;
}

// Null for an unknown handle and for a parameter that holds no texture.
Texture* Effect::get_texture(EffectHandle h) const {
    const Parameter* p = parameter(h);
    return p != nullptr ? p->texture.get() : nullptr;
}

}  // namespace gpu
