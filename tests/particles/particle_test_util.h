#pragma once
// Shared pieces of the particle tests: scripted random draws, resources that
// need no data files, emitter descriptions with every spread at zero, and one
// system stepped on its own.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "backend/gpu/mesh.h"
#include "render/particles/emitter_desc.h"
#include "render/particles/particle_random.h"
#include "render/particles/particle_resources.h"
#include "render/particles/particle_system.h"
#include "scene/effect_params.h"

namespace particle_test {

// Draw n (counted from 0) is script(n); 5000 makes every spread return its value.
class ScriptedRandom : public ParticleRandom {
public:
    explicit ScriptedRandom(std::function<int(int)> script_) : script(std::move(script_)) {}
    int next() override { return script(draws++); }
    std::function<int(int)> script;
    int draws = 0;
};

// Installs a generator for one test and restores the built-in one after it.
class RandomScope {
public:
    explicit RandomScope(ParticleRandom* generator) { set_particle_random(generator); }
    ~RandomScope() { set_particle_random(nullptr); }
};

// Records what systems ask for; textures are left out, models are a sphere.
class StubResources : public ParticleResources {
public:
    gpu::Ref<gpu::Texture> load_texture(gpu::Device*, const std::string& file) override {
        texture_files.push_back(file);
        return nullptr;
    }
    ParticleModel get_model(const std::string& file) override {
        model_files.push_back(file);
        return {gpu::create_sphere(0.5f, 8, 6), 1};
    }
    std::vector<std::string> texture_files;
    std::vector<std::string> model_files;
};

// A point emitter that births, moves, removes and uploads, with no spreads.
inline EmitterDesc point_desc(std::int32_t rate, std::int32_t max, float life) {
    EmitterDesc d = point_emitter(OP_INTEGRATE_POINTS, OP_EMIT_POINTS);
    d.max_particles = max;
    d.rate = rate;
    d.life = life;
    d.texture_index = -1;
    return d;
}

// One system set up, without a device, from its own copy of a description,
// and stepped frame by frame.
struct SystemRig {
    explicit SystemRig(const EmitterDesc& d, ParticleResources* resources = nullptr) : desc(d) {
        system.setup(&desc, nullptr, resources);
    }
    void step(float dt, int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            params.dt = dt;
            system.update(&params);
        }
    }
    EmitterDesc desc;
    ParticleSystem system;
    EffectParams params;
};

}  // namespace particle_test
