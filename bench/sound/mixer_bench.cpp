/*
 * Measures how long the mixer takes to render one 1024-frame period into an interleaved stereo
 * float buffer while a given number of voices loop. Each voice is a one-second buffer of 16-bit
 * PCM at 22050 Hz. In the stereo case the voices are two-channel and unflagged; in the 3D case
 * they are mono, carry the 3D control flag, and are given a position and velocity. All voices are
 * created and set playing before timing starts, and each iteration counts frames times voices as
 * items.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "backend/audio/mixer.h"

namespace {

// Mixing one device period (1024 frames at 44.1 kHz, 23 ms of sound) with a
// number of voices playing: static 2D stereo, or 3D mono at an off-rate pitch.
void mix_period(benchmark::State& state, bool three_d) {
    auto mixer = audio::Mixer::create_manual(44100, 1024);
    audio::WaveFormat format;
    format.format_tag = audio::FORMAT_PCM;
    format.channels = three_d ? 1 : 2;
    format.samples_per_sec = 22050;
    format.bits_per_sample = 16;
    // Two bytes per sample times the channel count gives 4 for stereo and 2 for mono, so the
    // average rate comes to 88200 or 44100 bytes per second.
    format.block_align = static_cast<std::uint16_t>(2 * format.channels);
    format.avg_bytes_per_sec = format.samples_per_sec * format.block_align;
    std::uint32_t flags = three_d ? audio::BUFFER_CTRL_3D : 0;
    for (int v = 0; v < state.range(0); ++v) {
        audio::Buffer* buffer = nullptr;
        // 22050 frames times the block alignment holds exactly one second of sound.
        mixer->create_buffer({flags, 22050u * format.block_align, &format}, &buffer);
        if (three_d) {
            // Voices are spread one unit apart along x, three units ahead, and all move at -5
            // along z.
            buffer->set_position({static_cast<float>(v), 0.0f, 3.0f}, audio::APPLY_IMMEDIATE);
            buffer->set_velocity({0.0f, 0.0f, -5.0f}, audio::APPLY_IMMEDIATE);
        }
        buffer->play(audio::PLAY_LOOPING);
    }
    // The buffer holds two floats per frame for the 1024 frames of one render.
    std::vector<float> out(2 * 1024);
    for (auto _ : state) {
        mixer->render(out.data(), 1024);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * 1024 * state.range(0));
}

void BM_MixStereoVoices(benchmark::State& state) { mix_period(state, false); }
void BM_Mix3dVoices(benchmark::State& state) { mix_period(state, true); }

BENCHMARK(BM_MixStereoVoices)->Arg(1)->Arg(16)->Arg(64);
BENCHMARK(BM_Mix3dVoices)->Arg(1)->Arg(16)->Arg(64);

}  // namespace
