/*
 * Provides the shared audio pieces: WAV and Ogg Vorbis encoders, biquad filters and table-lookup
 * oscillators. encode_wav writes a fixed 44-byte header followed by 16-bit samples. encode_ogg
 * drives libvorbis from header packets through analysis blocks to Ogg pages, appended to one byte
 * vector. A Biquad holds its coefficients together with its last two inputs and outputs, so a copy
 * carries its filter state with it.
 */
#include "tools/content/wave.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace content {

namespace {

// Appends v least significant byte first, as RIFF fields are laid out.
void put(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
}

// Entries per cycle; each table holds TABLE + 1 values so the last repeats the first and
// interpolation can read one past index TABLE - 1.
constexpr int TABLE = 2048;

std::array<float, TABLE + 1> make_table(Wave wave) {
    std::array<float, TABLE + 1> t{};
    const double pi = std::numbers::pi;
    for (int i = 0; i <= TABLE; ++i) {
        const double ph = 2.0 * pi * i / TABLE;
        double v = 0.0;
        // Twelve partials keep the tables free of aliasing at the pitches we use.
        for (int n = 1; n <= 12; ++n) {
            // Saw sums every harmonic at 1/n, square only the odd ones at 1/n, and triangle the
            // odd ones at 1/n² with alternating sign; sine sets one value and leaves the loop at
            // once.
            switch (wave) {
                case Wave::SINE:
                    v = std::sin(ph);
                    break;
                case Wave::SAW:
                    v += std::sin(n * ph) / n * 0.55;
                    break;
                case Wave::SQUARE:
                    if (n % 2) v += std::sin(n * ph) / n * 0.9;
                    break;
                case Wave::TRIANGLE:
                    if (n % 2) v += ((n / 2) % 2 ? -1.0 : 1.0) * std::sin(n * ph) / (n * n) * 0.8;
                    break;
            }
            if (wave == Wave::SINE) break;
        }
        t[static_cast<std::size_t>(i)] = static_cast<float>(v);
    }
    return t;
}

}  // namespace

std::vector<std::uint8_t> encode_wav(const std::vector<float>& samples, int sample_rate) {
    // Two bytes per mono sample: 6615 samples give a 13230-byte data chunk and a 13274-byte file.
    const auto data_size = static_cast<std::uint32_t>(samples.size() * 2);
    std::vector<std::uint8_t> out;
    out.reserve(44 + data_size);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size counts everything after these eight bytes: the remaining 36 header bytes plus
    // the data.
    put(out, 36 + data_size, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put(out, 16, 4);
    put(out, 1, 2);  // PCM
    put(out, 1, 2);  // mono: 3D sources must be mono to be placed
    put(out, static_cast<std::uint32_t>(sample_rate), 4);
    put(out, static_cast<std::uint32_t>(sample_rate) * 2, 4);
    put(out, 2, 2);
    put(out, 16, 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put(out, data_size, 4);
    for (float s : samples) {
        // Clamps, scales by 32767 and rounds half away from zero: 0.5 becomes 16384 and -1.0
        // becomes -32767.
        const auto v =
            static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
        put(out, static_cast<std::uint16_t>(v), 2);
    }
    return out;
}

std::vector<std::uint8_t> encode_ogg(const std::vector<float>& left,
                                     const std::vector<float>& right, int sample_rate,
                                     float quality) {
    std::vector<std::uint8_t> out;
    vorbis_info vi;
    vorbis_info_init(&vi);
    // An unsupported rate or quality returns an empty vector before any other libvorbis state is
    // set up.
    if (vorbis_encode_init_vbr(&vi, 2, sample_rate, quality) != 0) {
        vorbis_info_clear(&vi);
        return out;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "TITLE", "Zorels level 5");
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    // A fixed stream serial keeps the file identical from build to build.
    ogg_stream_init(&os, 0x5A4F5245);
    ogg_page og;
    ogg_packet op;
    auto flush_page = [&](const ogg_page& page) {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    };
    {
        // The three header packets are flushed onto their own pages, so audio starts on a fresh
        // page.
        ogg_packet header, header_comm, header_code;
        vorbis_analysis_headerout(&vd, &vc, &header, &header_comm, &header_code);
        ogg_stream_packetin(&os, &header);
        ogg_stream_packetin(&os, &header_comm);
        ogg_stream_packetin(&os, &header_code);
        while (ogg_stream_flush(&os, &og) != 0) flush_page(og);
    }
    // Only as many frames as the shorter channel holds are encoded.
    const std::size_t total = std::min(left.size(), right.size());
    std::size_t pos = 0;
    bool eos = false;
    while (!eos) {
        // At most 4096 frames are fed per pass; once none remain, writing 0 frames tells the
        // encoder that input has ended, so it emits its last blocks and marks end of stream.
        const std::size_t chunk = std::min<std::size_t>(4096, total - pos);
        if (chunk == 0) {
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(chunk));
            for (std::size_t i = 0; i < chunk; ++i) {
                buffer[0][i] = left[pos + i];
                buffer[1][i] = right[pos + i];
            }
            vorbis_analysis_wrote(&vd, static_cast<int>(chunk));
            pos += chunk;
        }
        // Drains each ready block into packets and each full page into bytes; page output stops at
        // the page flagged as end of stream.
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (!eos && ogg_stream_pageout(&os, &og) != 0) {
                    flush_page(og);
                    if (ogg_page_eos(&og)) eos = true;
                }
            }
        }
        // Ends the loop after the final drain even if no page carried the end flag.
        if (chunk == 0 && !eos) {
            // Everything is analysed; push out what the stream still holds.
            while (ogg_stream_flush(&os, &og) != 0) flush_page(og);
            eos = true;
        }
    }
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

Biquad Biquad::low_pass(float freq, float q, float rate) {
    // w is the frequency in radians per sample (3000 Hz at 22050 gives about 0.855) and a sets the
    // bandwidth from q. Dividing every coefficient by n = 1 + a leaves step with no leading
    // coefficient.
    const float w = 2.0f * std::numbers::pi_v<float> * freq / rate, c = std::cos(w),
                a = std::sin(w) / (2 * q);
    const float n = 1 + a;
    return {(1 - c) / 2 / n, (1 - c) / n, (1 - c) / 2 / n, -2 * c / n, (1 - a) / n};
}

Biquad Biquad::high_pass(float freq, float q, float rate) {
    const float w = 2.0f * std::numbers::pi_v<float> * freq / rate, c = std::cos(w),
                a = std::sin(w) / (2 * q);
    const float n = 1 + a;
    return {(1 + c) / 2 / n, -(1 + c) / n, (1 + c) / 2 / n, -2 * c / n, (1 - a) / n};
}

Biquad Biquad::band_pass(float freq, float q, float rate) {
    const float w = 2.0f * std::numbers::pi_v<float> * freq / rate, c = std::cos(w),
                a = std::sin(w) / (2 * q);
    const float n = 1 + a;
    // Band-pass with unity gain at the centre: b1 is zero and b2 = -b0.
    return {a / n, 0, -a / n, -2 * c / n, (1 - a) / n};
}

float Biquad::step(float x) {
    // Direct form I: the output mixes the new input, the last two inputs and the last two outputs,
    // then the history shifts one step.
    const float y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
}

void filter_loop(std::vector<float>& samples, Biquad filter) {
    // The first pass only warms the state on the loop's own samples; filter is a local copy, so
    // the caller's Biquad is unchanged.
    for (float s : samples) filter.step(s);
    for (float& s : samples) s = filter.step(s);
}

float oscillator(Wave wave, double phase) {
    // Built on the first call and reused by every later one.
    static const auto sine = make_table(Wave::SINE);
    static const auto saw = make_table(Wave::SAW);
    static const auto square = make_table(Wave::SQUARE);
    static const auto triangle = make_table(Wave::TRIANGLE);
    const auto& t = wave == Wave::SINE     ? sine
                    : wave == Wave::SAW    ? saw
                    : wave == Wave::SQUARE ? square
                                           : triangle;
    // Wraps the phase into [0, 1), so any count of cycles, negative included, maps into the table;
    // phase 2.25 reads position 512.
    const double p = (phase - std::floor(phase)) * TABLE;
    const auto i = static_cast<std::size_t>(p);
    const float f = static_cast<float>(p - static_cast<double>(i));
    // Linear interpolation between neighbours; i is at most TABLE - 1, so i + 1 stays inside the
    // TABLE + 1 array.
    return t[i] + (t[i + 1] - t[i]) * f;
}

}  // namespace content
