/*
 * Synthesises every sound effect as float sample buffers at 22050 Hz and writes each one as a WAV
 * through emit_sound_effects. One-shots add layers into a zeroed buffer: decaying partials, pitch
 * glides and filtered noise bursts. normalise then sets their peak and tail fades their end, and
 * it must run in that order so rescaling cannot undo the fade. Machine loops instead keep every
 * periodic part at a whole number of cycles per loop and filter their noise with filter_loop, so
 * the last sample runs into the first. They skip tail, which would put a dip at the loop point.
 */
#include <cmath>
#include <functional>
#include <numbers>
#include <string>

#include "tools/content/noise.h"
#include "tools/content/sounds.h"
#include "tools/content/wave.h"

namespace content {

namespace {

constexpr int RATE = 22050;
constexpr float TAU = 2.0f * std::numbers::pi_v<float>;

// Truncates toward zero: 0.3 s gives 6615 samples, while 1.0 s and 2.0 s give exactly 22050 and
// 44100, so the loops span whole periods.
std::size_t sample_count(float seconds) { return static_cast<std::size_t>(seconds * RATE); }

std::vector<float> samples_for(float seconds) {
    return std::vector<float>(sample_count(seconds), 0.0f);
}

std::vector<float> noise(std::size_t n, std::uint32_t seed) {
    Rng rng(seed);
    std::vector<float> v(n);
    for (float& s : v) s = rng.signed_unit();
    return v;
}

// Filtered noise that repeats without a seam, the bed of the machine loops.
std::vector<float> loop_noise(std::size_t n, std::uint32_t seed, Biquad filter) {
    std::vector<float> v = noise(n, seed);
    filter_loop(v, filter);
    return v;
}

// Adds a decaying partial: amplitude * exp(-t / decay) * sin(2 pi f t).
void partial(std::vector<float>& s, float freq, float amplitude, float decay, float start = 0.0f) {
    // Writing starts at the onset sample (0.18 s starts at index 3969) and t counts from the
    // onset, so each partial begins at zero phase and full amplitude; earlier samples are
    // untouched.
    for (std::size_t i = static_cast<std::size_t>(start * RATE); i < s.size(); ++i) {
        const float t = static_cast<float>(i) / RATE - start;
        s[i] += amplitude * std::exp(-t / decay) * std::sin(TAU * freq * t);
    }
}

// Adds a tone whose pitch glides from f0 to f1 over its length, under an envelope.
void glide(std::vector<float>& s, float f0, float f1, float amplitude, Wave wave,
           const std::function<float(float)>& envelope) {
    // Phase is kept in cycles and accumulated per sample rather than computed as f * t, so a
    // changing frequency never makes the waveform jump.
    double phase = 0.0;
    const float len = static_cast<float>(s.size()) / RATE;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = static_cast<float>(i) / RATE;
        // Frequency moves linearly with the fraction of the buffer elapsed, and the envelope also
        // receives that fraction rather than seconds.
        const float f = f0 + (f1 - f0) * (t / len);
        phase += f / RATE;
        s[i] += amplitude * envelope(t / len) * oscillator(wave, phase);
    }
}

// Adds filtered noise under an envelope.
void noise_burst(std::vector<float>& s, Biquad filter, float amplitude, std::uint32_t seed,
                 const std::function<float(float)>& envelope) {
    // The filter arrives by value with fresh state; unlike glide, this envelope receives time in
    // seconds.
    const std::vector<float> n = noise(s.size(), seed);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = static_cast<float>(i) / RATE;
        s[i] += amplitude * envelope(t) * filter.step(n[i]);
    }
}

// Scales so the largest magnitude equals peak; an empty or silent buffer is left as it is rather
// than divided by zero.
void normalise(std::vector<float>& s, float peak) {
    float m = 0.0f;
    for (float v : s) m = std::max(m, std::fabs(v));
    if (m > 0.0f)
        for (float& v : s) v *= peak / m;
}

// Fades the last few milliseconds of a one-shot so it never ends in a click.
void tail(std::vector<float>& s) {
    // RATE / 100 is 220 samples (10 ms), capped at the buffer length; the final sample is
    // multiplied by 0 and the gain rises linearly going backwards.
    const std::size_t fade = std::min<std::size_t>(s.size(), RATE / 100);
    for (std::size_t i = 0; i < fade; ++i) s[s.size() - 1 - i] *= static_cast<float>(i) / fade;
}

// Loops: every periodic part completes a whole number of cycles in the loop.
float whole_cycles(float freq, float seconds) { return std::round(freq * seconds) / seconds; }

// The overtones decay faster than the body (0.35 against 0.6 of decay), so the ring settles onto
// the body pitch, and a 4 ms burst of 3 kHz noise scaled by click gives the attack.
std::vector<float> hit(float body_freq, std::initializer_list<std::pair<float, float>> partials,
                       float decay, float click, std::uint32_t seed, float seconds) {
    std::vector<float> s = samples_for(seconds);
    partial(s, body_freq, 0.8f, decay * 0.6f);
    for (const auto& [f, a] : partials) partial(s, f, a, decay * 0.35f);
    noise_burst(s, Biquad::band_pass(3000, 0.8f, RATE), click, seed,
                [](float t) { return std::exp(-t / 0.004f); });
    normalise(s, 0.9f);
    tail(s);
    return s;
}

// Band-passed noise swells twice per loop with its gain swinging between 0.1 and 1.0; 2 / seconds
// completes exactly two cycles, so the swell carries across the loop point.
std::vector<float> air_loop(float seconds) {
    std::vector<float> s =
        loop_noise(sample_count(seconds), 601, Biquad::band_pass(1400, 0.7f, RATE));
    // Two surges per loop.
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = static_cast<float>(i) / RATE;
        s[i] *= 0.55f + 0.45f * std::sin(TAU * (2.0f / seconds) * t - 1.2f);
    }
    const std::vector<float> low = loop_noise(s.size(), 602, Biquad::low_pass(300, 0.7f, RATE));
    for (std::size_t i = 0; i < s.size(); ++i) s[i] += 1.5f * low[i];
    normalise(s, 0.7f);
    return s;
}

// Harmonics 1, 2, 3 and 5 of a 100 Hz hum, a two-cycle gain wobble between 0.6 and 1.0, and a
// narrow band of buzz noise.
std::vector<float> hum_loop(float seconds) {
    std::vector<float> s = samples_for(seconds);
    // whole_cycles rounds the count of cycles in the loop: at 1 s, 100 Hz stays 100 Hz, but 26 Hz
    // over 0.7 s would become round(18.2) / 0.7 ≈ 25.71 Hz.
    const float f = whole_cycles(100.0f, seconds);
    const float wobble = 2.0f / seconds;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = static_cast<float>(i) / RATE;
        const float w = 0.8f + 0.2f * std::sin(TAU * wobble * t);
        s[i] = w * (0.6f * std::sin(TAU * f * t) + 0.3f * std::sin(TAU * 2 * f * t) +
                    0.15f * std::sin(TAU * 3 * f * t) + 0.08f * std::sin(TAU * 5 * f * t));
    }
    const std::vector<float> buzz =
        loop_noise(s.size(), 611, Biquad::band_pass(whole_cycles(2400.0f, seconds), 4.0f, RATE));
    for (std::size_t i = 0; i < s.size(); ++i) s[i] += 0.3f * buzz[i];
    normalise(s, 0.7f);
    return s;
}

std::vector<float> fan_loop(float seconds) {
    std::vector<float> s =
        loop_noise(sample_count(seconds), 621, Biquad::band_pass(900, 0.6f, RATE));
    // The squared blade beat gates the noise between 0.35 and 1.0 gain, 26 times per 1 s loop,
    // over a faint 130 Hz motor tone.
    const float blades = whole_cycles(26.0f, seconds);
    const float motor = whole_cycles(130.0f, seconds);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = static_cast<float>(i) / RATE;
        const float beat = 0.5f + 0.5f * std::sin(TAU * blades * t);
        s[i] = s[i] * (0.35f + 0.65f * beat * beat) + 0.12f * std::sin(TAU * motor * t);
    }
    normalise(s, 0.7f);
    return s;
}

std::vector<float> engine_loop(float seconds) {
    std::vector<float> s =
        loop_noise(sample_count(seconds), 631, Biquad::low_pass(420, 0.9f, RATE));
    const float chug = whole_cycles(9.0f, seconds);
    const float base = whole_cycles(48.0f, seconds);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = static_cast<float>(i) / RATE;
        // Cubing the raised sine narrows each chug into a pulse near its peak. The noise gain then
        // runs from 0.4 to 1.3 and the saw's from 0.6 to 1.0, and base * t is the saw's phase in
        // cycles.
        const float pulse = std::pow(0.5f + 0.5f * std::sin(TAU * chug * t), 3.0f);
        s[i] = s[i] * (0.4f + 0.9f * pulse) +
               0.35f * oscillator(Wave::SAW, base * t) * (0.6f + 0.4f * pulse);
    }
    std::vector<float> smooth = s;
    filter_loop(smooth, Biquad::low_pass(900, 0.7f, RATE));
    normalise(smooth, 0.75f);
    return smooth;
}

std::vector<float> creak() {
    std::vector<float> s = samples_for(0.9f);
    // Stick-slip: a train of clicks whose rate rises and falls, through a wooden resonance.
    Rng rng(641);
    // Spacing is 4 ms plus up to 12 ms from |sin(3 * phase)| plus a small random term. With phase
    // running 0 to 1, clicks bunch at the start, spread to about 16 ms near phase 0.52 and close
    // to about 6 ms by the end.
    float next = 0.0f;
    while (next < 0.85f) {
        const auto i = static_cast<std::size_t>(next * RATE);
        if (i < s.size()) s[i] += 0.8f + 0.2f * rng.unit();
        const float phase = next / 0.85f;
        next += 0.004f + 0.012f * std::fabs(std::sin(phase * 3.0f)) + 0.002f * rng.unit();
    }
    // Two resonant band-passes ring at each single-sample impulse, turning the clicks into knocks;
    // the 1250 Hz one is mixed at half level.
    Biquad body = Biquad::band_pass(520, 6.0f, RATE);
    Biquad body2 = Biquad::band_pass(1250, 5.0f, RATE);
    for (float& v : s) v = body.step(v) + 0.5f * body2.step(v);
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Here t is the fraction of the buffer, so the half-sine swell starts and ends at zero.
        const float t = static_cast<float>(i) / s.size();
        s[i] *= std::sin(std::numbers::pi_v<float> * t);
    }
    normalise(s, 0.8f);
    tail(s);
    return s;
}

std::vector<float> cannon() {
    std::vector<float> s = samples_for(1.4f);
    noise_burst(s, Biquad::low_pass(900, 0.7f, RATE), 1.0f, 651,
                [](float t) { return std::exp(-t / 0.18f); });
    noise_burst(s, Biquad::band_pass(2500, 0.7f, RATE), 0.6f, 652,
                [](float t) { return std::exp(-t / 0.02f); });
    double phase = 0.0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = static_cast<float>(i) / RATE;
        // The thump starts at 125 Hz (45 + 80) and falls toward 45 Hz with an 80 ms time constant,
        // while its level decays over 0.35 s.
        phase += (45.0f + 80.0f * std::exp(-t / 0.08f)) / RATE;
        s[i] += 0.9f * std::exp(-t / 0.35f) * std::sin(TAU * static_cast<float>(phase));
    }
    normalise(s, 0.95f);
    tail(s);
    return s;
}

std::vector<float> charge() {
    std::vector<float> s = samples_for(1.1f);
    // The min holds the envelope's argument at 1, so the saw's envelope reaches zero at x ≈ 0.87
    // and stays silent after that. The square an octave above follows 4x(1 - x), peaking at 1
    // halfway through.
    glide(s, 180.0f, 900.0f, 0.5f, Wave::SAW,
          [](float x) { return std::sin(std::numbers::pi_v<float> * std::min(1.0f, x * 1.15f)); });
    glide(s, 360.0f, 1800.0f, 0.2f, Wave::SQUARE, [](float x) { return x * (1.0f - x) * 4.0f; });
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = static_cast<float>(i) / RATE;
        s[i] *= 0.75f + 0.25f * std::sin(TAU * 30.0f * t);  // electric flutter
    }
    normalise(s, 0.75f);
    tail(s);
    return s;
}

// Bell-like note: a few inharmonic partials.
void bell(std::vector<float>& s, float f, float start, float amplitude) {
    // Partials sit at 1, 2, 2.76 and 5.4 times f; the higher ones are quieter and shorter, so the
    // strike is bright and the ring mellows.
    partial(s, f, amplitude, 0.45f, start);
    partial(s, f * 2.0f, amplitude * 0.4f, 0.25f, start);
    partial(s, f * 2.76f, amplitude * 0.25f, 0.15f, start);
    partial(s, f * 5.4f, amplitude * 0.1f, 0.06f, start);
}

std::vector<float> chime() {
    std::vector<float> s = samples_for(1.5f);
    const float notes[] = {523.25f, 659.25f, 783.99f, 1046.5f};
    // The four ascending notes enter 0.09 s apart, at 0, 0.09, 0.18 and 0.27 s.
    for (int k = 0; k < 4; ++k) bell(s, notes[k], 0.09f * static_cast<float>(k), 0.6f);
    normalise(s, 0.8f);
    tail(s);
    return s;
}

std::vector<float> morph() {
    std::vector<float> s = samples_for(1.2f);
    // A shimmering sweep: a tone warbling up and back, with sparkle on top.
    double phase = 0.0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = static_cast<float>(i) / RATE, x = t / 1.2f;
        // Pitch arcs from 300 Hz up to 1200 Hz at the middle and back down, warbling 40 Hz either
        // way at 11 Hz; the amplitude follows the same half-sine arc.
        const float f = 300.0f + 900.0f * std::sin(std::numbers::pi_v<float> * x) +
                        40.0f * std::sin(TAU * 11.0f * t);
        phase += f / RATE;
        const float env = std::sin(std::numbers::pi_v<float> * x);
        s[i] = 0.5f * env * oscillator(Wave::TRIANGLE, phase);
    }
    Rng rng(661);
    for (int k = 0; k < 14; ++k)
        bell(s, 1500.0f + 1500.0f * rng.unit(), 0.05f + 0.9f * rng.unit(), 0.15f);
    normalise(s, 0.8f);
    tail(s);
    return s;
}

std::vector<float> click_beep(float f0, float f1) {
    std::vector<float> s = samples_for(0.3f);
    noise_burst(s, Biquad::band_pass(2800, 1.0f, RATE), 0.9f, 671,
                [](float t) { return std::exp(-t / 0.003f); });
    // The beep gets its own 0.16 s buffer (3528 samples), so glide's envelope fraction spans only
    // the beep. It is mixed in 661 samples after the click, and the offset + i bound keeps it
    // inside the 0.3 s buffer.
    std::vector<float> beep(static_cast<std::size_t>(0.16f * RATE), 0.0f);
    glide(beep, f0, f1, 0.45f, Wave::SQUARE,
          [](float x) { return std::min(1.0f, x * 20.0f) * (1.0f - x); });
    const std::size_t offset = static_cast<std::size_t>(0.03f * RATE);
    for (std::size_t i = 0; i < beep.size() && offset + i < s.size(); ++i) s[offset + i] += beep[i];
    Biquad soften = Biquad::low_pass(3500, 0.7f, RATE);
    for (float& v : s) v = soften.step(v);
    normalise(s, 0.7f);
    tail(s);
    return s;
}

std::vector<float> boost() {
    std::vector<float> s = samples_for(0.9f);
    std::vector<float> n = noise(s.size(), 681);
    // A whoosh: noise through a band-pass whose centre rises.
    Biquad f;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float x = static_cast<float>(i) / s.size();
        // The filter starts as a pass-through and is replaced at i = 0. Every 64 samples the
        // coefficients are rebuilt as the centre climbs from 400 Hz to 3400 Hz along x squared,
        // and copying x1, x2, y1 and y2 across keeps the sweep free of clicks.
        if (i % 64 == 0) {
            Biquad g = Biquad::band_pass(400.0f + 3000.0f * x * x, 1.2f, RATE);
            g.x1 = f.x1, g.x2 = f.x2, g.y1 = f.y1, g.y2 = f.y2;
            f = g;
        }
        // The envelope reaches zero at x ≈ 0.77 and stays silent after that.
        s[i] = f.step(n[i]) * std::sin(std::numbers::pi_v<float> * std::min(1.0f, x * 1.3f));
    }
    glide(s, 220.0f, 880.0f, 0.12f, Wave::SAW,
          [](float x) { return std::sin(std::numbers::pi_v<float> * x); });
    normalise(s, 0.85f);
    tail(s);
    return s;
}

}  // namespace

void emit_sound_effects(OutputTree& out) {
    const std::string folder = "data/sounds/";
    auto save = [&](const char* name, const std::vector<float>& s) {
        out.write(folder + name, encode_wav(s, RATE));
    };
    save("hit_marble_floor.wav",
         hit(180.0f, {{1250.0f, 0.35f}, {2830.0f, 0.2f}}, 0.08f, 0.5f, 701, 0.3f));
    save("hit_metal_floor.wav",
         hit(140.0f, {{540.0f, 0.5f}, {1320.0f, 0.4f}, {2150.0f, 0.3f}, {3410.0f, 0.2f}}, 0.5f,
             0.6f, 702, 0.7f));
    // hit has already normalised and faded its output, but adding the zap changes the peak and the
    // ending, so both steps run again.
    save("hit_power_floor.wav", [] {
        std::vector<float> s = hit(160.0f, {{980.0f, 0.3f}}, 0.08f, 0.4f, 703, 0.35f);
        std::vector<float> zap(s.size(), 0.0f);
        glide(zap, 440.0f, 220.0f, 0.25f, Wave::SQUARE,
              [](float x) { return std::exp(-x * 6.0f); });
        for (std::size_t i = 0; i < s.size(); ++i) s[i] += zap[i];
        normalise(s, 0.9f);
        tail(s);
        return s;
    }());
    save("hit_wood.wav",
         hit(220.0f, {{610.0f, 0.5f}, {1180.0f, 0.3f}, {1930.0f, 0.15f}}, 0.06f, 0.7f, 704, 0.25f));
    save("hit_soft.wav", [] {
        std::vector<float> s = samples_for(0.3f);
        // A sine thump falling from 210 Hz to 110 Hz, with an attack over the first 2.5% and an
        // exponential fall, plus a dull low-passed noise puff.
        glide(s, 210.0f, 110.0f, 0.8f, Wave::SINE,
              [](float x) { return std::min(1.0f, x * 40.0f) * std::exp(-x * 7.0f); });
        noise_burst(s, Biquad::low_pass(700, 0.7f, RATE), 0.3f, 705,
                    [](float t) { return std::exp(-t / 0.03f); });
        normalise(s, 0.8f);
        tail(s);
        return s;
    }());
    save("powerball_boost.wav", boost());
    save("pump_airsurge.wav", air_loop(2.0f));
    save("magnet_pull.wav", hum_loop(1.0f));
    save("fan_propeller.wav", fan_loop(1.0f));
    save("engine_exhaust.wav", engine_loop(1.0f));
    save("wood_creak.wav", creak());
    save("cannon_fire.wav", cannon());
    save("generator_charge.wav", charge());
    save("checkpoint_active.wav", chime());
    save("morph.wav", morph());
    save("switch_on.wav", click_beep(660.0f, 990.0f));
    save("switch_off.wav", click_beep(880.0f, 520.0f));
}

}  // namespace content
