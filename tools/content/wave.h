#pragma once

#include <cstdint>
#include <vector>

namespace content {

// Mono 16-bit PCM RIFF/WAVE file of the given samples (clipped to [-1, 1]).
std::vector<std::uint8_t> encode_wav(const std::vector<float>& samples, int sample_rate);

// Stereo 44.1 kHz Ogg Vorbis file of interleaved samples; empty on failure.
std::vector<std::uint8_t> encode_ogg(const std::vector<float>& left,
                                     const std::vector<float>& right, int sample_rate,
                                     float quality);

// Small synthesis parts shared by the sound effects and the music.
struct Biquad {
    float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    static Biquad low_pass(float freq, float q, float rate);
    static Biquad high_pass(float freq, float q, float rate);
    static Biquad band_pass(float freq, float q, float rate);
    float step(float x);
};

// Runs a filter over a loop twice and keeps the second pass, so the filter's
// state at the start matches its state at the end and the loop has no seam.
void filter_loop(std::vector<float>& samples, Biquad filter);

// Band-limited one-cycle tables for cheap oscillators.
enum class Wave { SINE, SAW, SQUARE, TRIANGLE };
float oscillator(Wave wave, double phase);  // phase in cycles

}  // namespace content
