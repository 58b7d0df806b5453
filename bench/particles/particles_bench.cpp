// Updating and drawing 10,000 live particles: one effect whose births and
// deaths balance at that count, stepped at 60 frames per second.

#include <benchmark/benchmark.h>

#include <memory>

#include "backend/gpu/device.h"
#include "backend/gpu/recording_device.h"
#include "render/particles/particle_effect_manager.h"

namespace {

constexpr int LIVE = 10000;
// Each step advances the effect by 1/64 s (0.015625 s).
constexpr float FRAME = 1.0f / 64.0f;

// Sprites stream out of a shell and live one second, 10,000 a second.
class Swarm {
public:
    explicit Swarm(gpu::Device* device) {
        manager.set_resources(&no_files);
        manager.set_device(device);
        EmitterDesc d = point_emitter(OP_INTEGRATE_POINTS, OP_EMIT_SHELL);
        // Room for 11,000 particles: 1,000 slots over the count the swarm settles at.
        d.max_particles = LIVE + LIVE / 10;
        // A rate of 10,000 a second with a life of 1 s gives 10,000 live particles once births and
        // deaths balance.
        d.rate = LIVE;
        d.birth_colour = 0xFFFF8040;
        d.death_colour = 0x00204080;
        d.birth_colour_variation = 0x00202020;
        d.colour_arg1 = gpu::TA_TEXTURE;
        d.colour_op = gpu::TOP_MODULATE;
        d.alpha_arg1 = gpu::TA_TEXTURE;
        d.alpha_op = gpu::TOP_MODULATE;
        d.src_blend = gpu::BLEND_SRCALPHA;
        d.dest_blend = gpu::BLEND_ONE;
        d.texture_index = -1;
        d.radius = 0.5f;
        // 6.283185 is 2π, so the shell emits in every direction.
        d.polar_spread = d.azimuth_spread = 6.283185f;
        d.speed = 1.0f;
        d.speed_spread = 0.5f;
        d.life = 1.0f;
        d.start_size = 0.2f;
        d.end_size = 0.02f;
        d.acceleration = {0.0f, -0.5f, 0.0f};
        auto effect = std::make_unique<ParticleEffect>("swarm");
        effect->add_emitter(d);
        manager.register_template(std::move(effect));
        const int id = manager.create_effect("swarm", false);
        EffectParams* params = manager.get_effect_params(id, false);
        matrix4_identity(&params->transform);
        params->emit_radius = 0.5f;
        manager.apply_effect_params(id, false, params);
        // The effect's first system is kept to read its live count and a vertex after each run.
        system = manager.find_effect(id, false)->systems[0].get();
        // 128 steps of 1/64 s make 2 s, twice the 1 s life, so every particle born during the
        // ramp-up has died.
        for (int i = 0; i < 128; ++i) manager.update(FRAME);  // reach the balance
    }

    // Stands in for file access: no texture is loaded and every model comes back empty.
    class NoFiles : public ParticleResources {
        gpu::Ref<gpu::Texture> load_texture(gpu::Device*, const std::string&) override {
            return nullptr;
        }
        ParticleModel get_model(const std::string&) override { return {}; }
    } no_files;
    ParticleEffectManager manager;
    ParticleSystem* system = nullptr;
};

void BM_UpdateTenThousand(benchmark::State& state) {
    // With no device only the update runs; nothing is drawn.
    Swarm swarm(nullptr);
    for (auto _ : state) {
        swarm.manager.update(FRAME);
        // Reading vertex 0 keeps the compiler from dropping the update as unused work.
        benchmark::DoNotOptimize(swarm.system->vertex(0));
    }
    state.counters["live"] = swarm.system->count();
}
BENCHMARK(BM_UpdateTenThousand);

// Update, upload and the draw pass, on a device that only records.
void BM_UpdateAndDrawRecording(benchmark::State& state) {
    auto device = gpu::Ref<gpu::RecordingDevice>::adopt(new gpu::RecordingDevice());
    Swarm swarm(device.get());
    for (auto _ : state) {
        swarm.manager.update(FRAME);
        swarm.manager.render();
        // The recording device keeps every call; clearing them each iteration stops the record
        // growing across the run.
        device->clear_calls();
    }
    state.counters["live"] = swarm.system->count();
}
BENCHMARK(BM_UpdateAndDrawRecording);

// The same through OpenGL (Mesa's software rasteriser here), to a small target.
void BM_UpdateAndDrawGl(benchmark::State& state) {
    gpu::DeviceOptions options;
    options.present.width = 256;
    options.present.height = 256;
    gpu::Ref<gpu::Device> device = gpu::create_device(options);
    if (!device) {
        state.SkipWithError("no OpenGL 3.3 core device");
        return;
    }
    Swarm swarm(device.get());
    gpu::Matrix view = gpu::identity_matrix();
    // Element 14 of the 4 x 4 view matrix is its z translation, set to 4.
    view[14] = 4.0f;
    device->set_transform(gpu::TransformType::VIEW, view);
    gpu::Image frame;
    for (auto _ : state) {
        device->clear(gpu::CLEAR_TARGET | gpu::CLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        swarm.manager.update(FRAME);
        swarm.manager.render();
        // Reading one frame back waits for the draws to finish.
        auto back_buffer = device->get_back_buffer();
        // The same Image is filled on every iteration rather than a new one being made.
        device->read_surface(*back_buffer, frame);
    }
    state.counters["live"] = swarm.system->count();
}
BENCHMARK(BM_UpdateAndDrawGl)->Unit(benchmark::kMillisecond);

}  // namespace
