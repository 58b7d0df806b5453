// The level's music: 16 bars at 120 beats a minute (32 s), written into a
// ring so that notes and echoes running past the end continue at the start:
// the file loops without a seam.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "tools/content/noise.h"
#include "tools/content/sounds.h"
#include "tools/content/wave.h"

namespace content {

namespace {

constexpr int RATE = 44100;
constexpr int BEATS = 64;
constexpr double BEAT_SECONDS = 0.5;
// 1,411,200 samples per channel: 64 beats of 0.5 s at 44100 Hz, 32 s in all.
constexpr std::size_t LENGTH = static_cast<std::size_t>(BEATS * BEAT_SECONDS * RATE);

// Equal-tempered pitch from a MIDI note number: 69 gives 440 Hz, 62 gives about 293.7 Hz, and each
// 12 steps double it.
double note_hz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

struct Ring {
    std::vector<float> left = std::vector<float>(LENGTH, 0.0f);
    std::vector<float> right = std::vector<float>(LENGTH, 0.0f);
    void add(std::size_t i, float v, float pan) {  // pan -1 left .. 1 right
        // The index wraps, so a sample at LENGTH + 10 lands on 10; the pan is equal-power: pan 0
        // puts about 0.707 in each side, and -1 puts everything in the left.
        const std::size_t k = i % LENGTH;
        left[k] += v * std::sqrt(0.5f * (1.0f - pan));
        right[k] += v * std::sqrt(0.5f * (1.0f + pan));
    }
};

// Renders one note: an oscillator mix under an attack-decay-release shape.
template <class Voice>
void play(Ring& ring, double start_beat, double beats, float attack, float release, float pan,
          Voice voice) {
    const auto start = static_cast<std::size_t>(start_beat * BEAT_SECONDS * RATE);
    const double held = beats * BEAT_SECONDS;
    // The note runs for its held time plus the release tail: a 1.6-beat bass note is 0.8 s + 0.15
    // s = 41895 samples.
    const auto count = static_cast<std::size_t>((held + release) * RATE);
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / RATE;
        // Linear rise to full over attack seconds, then a linear fall to zero over release once
        // held has passed; attack and release are divisors and must be non-zero.
        float env = static_cast<float>(std::min(1.0, t / attack));
        if (t > held) env *= static_cast<float>(std::max(0.0, 1.0 - (t - held) / release));
        ring.add(start + i, env * voice(t), pan);
    }
}

}  // namespace

void emit_music(OutputTree& out) {
    Ring ring;
    // Dmaj7 - Bm7 - Gmaj7 - A6sus, two bars each, played twice.
    const int chords[4][4] = {
        {62, 66, 69, 73}, {59, 62, 66, 69}, {55, 59, 62, 66}, {57, 62, 64, 66}};
    const int roots[4] = {38, 35, 31, 33};

    for (int rep = 0; rep < 2; ++rep) {
        for (int c = 0; c < 4; ++c) {
            // Start beat of a chord: eight beats (two bars) per chord, so rep 1, chord 2 starts at
            // beat 48; the last chord's tails wrap onto beat 0.
            const double bar = (rep * 4 + c) * 8.0;
            // Pad: detuned saws, slowly swelling, spread across the stereo field.
            for (int n = 0; n < 4; ++n) {
                const double f = note_hz(chords[c][n]);
                // The four chord tones spread to pans -0.6, -0.2, 0.2 and 0.6.
                const float pan = -0.6f + 0.4f * static_cast<float>(n);
                play(ring, bar, 8.0, 0.8f, 1.2f, pan, [f](double t) {
                    const double wob = 0.002 * std::sin(2 * std::numbers::pi * 0.3 * t);
                    return 0.035f * (oscillator(Wave::SAW, f * t * (1.0 + wob)) +
                                     oscillator(Wave::SAW, f * t * 1.004) +
                                     oscillator(Wave::TRIANGLE, f * 0.5 * t));
                });
            }
            // Bass: root on each beat pair, plucked.
            for (int b = 0; b < 8; b += 2) {
                // The fourth bass note of each chord (b == 6) is seven semitones above the root.
                const double f = note_hz(roots[c] + (b == 6 ? 7 : 0));
                play(ring, bar + b, 1.6, 0.01f, 0.15f, 0.0f, [f](double t) {
                    const float decay = static_cast<float>(std::exp(-t * 2.5));
                    return 0.22f * decay *
                           (oscillator(Wave::SINE, f * t) +
                            0.3f * oscillator(Wave::TRIANGLE, 2 * f * t));
                });
            }
            // Arpeggio in eighths, one octave up, bell-like, with a pattern that
            // changes on the repeat.
            const int pattern[2][8] = {{0, 1, 2, 3, 2, 1, 2, 3}, {0, 2, 1, 3, 0, 3, 2, 1}};
            for (int e = 0; e < 16; ++e) {
                // Sixteen eighths at half-beat steps fill the chord's eight beats, walking the
                // pattern twice.
                const int idx = pattern[rep][e % 8];
                const double f = note_hz(chords[c][idx] + 12);
                const float pan = (e % 2) ? 0.45f : -0.45f;
                play(ring, bar + e * 0.5, 0.45, 0.005f, 0.3f, pan, [f](double t) {
                    const float decay = static_cast<float>(std::exp(-t * 5.0));
                    return 0.06f * decay *
                           (oscillator(Wave::SINE, f * t) +
                            0.35f * oscillator(Wave::SINE, 3.0 * f * t) * decay);
                });
            }
            // A simple melody on the second pass.
            if (rep == 1) {
                const int melody[4][4] = {
                    {78, 76, 73, 76}, {74, 73, 71, 69}, {71, 74, 78, 76}, {73, 71, 69, 73}};
                for (int q = 0; q < 4; ++q) {
                    const double f = note_hz(melody[c][q]);
                    // One melody note every two beats, held for 1.8 beats; the vibrato depth ramps
                    // in over the first half second.
                    play(ring, bar + q * 2.0, 1.8, 0.03f, 0.4f, 0.1f, [f](double t) {
                        const double vib = 1.0 + 0.004 * std::sin(2 * std::numbers::pi * 5.0 * t) *
                                                     std::min(1.0, t * 2.0);
                        return 0.07f * (oscillator(Wave::TRIANGLE, f * t * vib) +
                                        0.3f * oscillator(Wave::SINE, 2 * f * t));
                    });
                }
            }
        }
    }
    // Soft drums: a kick on beats 1 and 3, a shaker on the off-beats.
    Rng rng(901);
    for (int beat = 0; beat < BEATS; ++beat) {
        if (beat % 2 == 0) {
            play(ring, beat, 0.3, 0.002f, 0.05f, 0.0f, [](double t) {
                // Phase in cycles, as the integral of a pitch falling from 110 Hz toward 45 Hz at
                // rate 30, so the pitch drop has no jumps in phase.
                const double phase = 45.0 * t + (110.0 - 45.0) * (1.0 - std::exp(-t * 30.0)) / 30.0;
                return 0.35f * static_cast<float>(std::exp(-t * 9.0)) *
                       oscillator(Wave::SINE, phase);
            });
        }
        // Each beat gets 3528 samples of fresh noise from the fixed-seed Rng, so the hits differ
        // from each other, yet every run produces identical output.
        std::vector<float> hiss(static_cast<std::size_t>(0.08 * RATE));
        for (float& h : hiss) h = rng.signed_unit();
        // A new filter for each hit, so no filter state carries from one hit to the next.
        Biquad hp = Biquad::high_pass(7000, 0.7f, RATE);
        for (float& h : hiss) h = hp.step(h);
        // The shaker sits half a beat late, on the off-beat, panned right when beat % 4 is 1 and
        // left otherwise.
        const auto start = static_cast<std::size_t>((beat + 0.5) * BEAT_SECONDS * RATE);
        for (std::size_t i = 0; i < hiss.size(); ++i) {
            const float env = std::exp(-static_cast<float>(i) / RATE * 40.0f);
            ring.add(start + i, 0.05f * env * hiss[i], beat % 4 == 1 ? 0.3f : -0.3f);
        }
    }
    // Ping-pong echo of three eighths, read around the ring so it stays seamless.
    const std::size_t delay = static_cast<std::size_t>(0.75 * RATE);
    // The taps read the dry ring and add into copies, so echoes never feed into later taps.
    std::vector<float> l = ring.left, r = ring.right;
    for (int tap = 1; tap <= 3; ++tap) {
        const float g = 0.22f * std::pow(0.55f, static_cast<float>(tap - 1));
        for (std::size_t i = 0; i < LENGTH; ++i) {
            // Adding 4 * LENGTH keeps the unsigned subtraction from going below zero; with the
            // 33075-sample delay, i = 0 on tap 1 reads sample 1,378,125 near the loop's end.
            const std::size_t from =
                (i + LENGTH * 4 - delay * static_cast<std::size_t>(tap)) % LENGTH;
            // Odd taps cross channels while tap 2 stays on its side, so the echo bounces left and
            // right; the gains are 0.22, 0.121 and about 0.067.
            const bool swap = tap % 2 == 1;
            l[i] += g * (swap ? ring.right[from] : ring.left[from]);
            r[i] += g * (swap ? ring.left[from] : ring.right[from]);
        }
    }
    float peak = 0.0f;
    for (std::size_t i = 0; i < LENGTH; ++i)
        peak = std::max({peak, std::fabs(l[i]), std::fabs(r[i])});
    // Scale so the loudest sample of either channel reaches 0.85; an all-silent mix is left
    // unscaled.
    if (peak > 0.0f) {
        for (std::size_t i = 0; i < LENGTH; ++i) {
            l[i] *= 0.85f / peak;
            r[i] *= 0.85f / peak;
        }
    }
    out.write("data/sounds/music_level5.ogg", encode_ogg(l, r, RATE, 0.2f));
}

}  // namespace content
