/*
 * Builds in memory the byte images the sound tests open: RIFF/WAVE files from chunk lists, 16-bit
 * PCM WAVE files from samples, and Ogg Vorbis streams encoded with libvorbis, plus a helper that
 * writes bytes to disk. Every integer goes out little-endian through put_u16 and put_u32. riff
 * lays the chunks out in exactly the order given, so a test can place odd, oversized or missing
 * chunks where it needs them.
 */
#include "sound_fixtures.h"

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdlib>
#include <fstream>

namespace fixtures {
namespace {

// Writes only the low 16 bits, low byte first: 0x1234 becomes 34 12.
void put_u16(std::vector<std::uint8_t>& b, std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
// Low half first, so 8000 (0x1F40) becomes 40 1F 00 00.
void put_u32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    put_u16(b, v & 0xFFFF);
    put_u16(b, v >> 16);
}

}  // namespace

// Produces the 16-byte fmt body: tag 1, channels, rate, bytes per second, block align and bits.
// Two channels of 16 bits give an align of 4 and, at 44100 Hz, 176400 bytes per second; zero
// channels give an align of 0.
std::vector<std::uint8_t> fmt_data(std::uint16_t channels, std::uint32_t rate,
                                   std::uint16_t bits) {
    std::vector<std::uint8_t> b;
    std::uint16_t align = static_cast<std::uint16_t>(channels * bits / 8);
    put_u16(b, 1);
    put_u16(b, channels);
    put_u32(b, rate);
    put_u32(b, rate * align);
    put_u16(b, align);
    put_u16(b, bits);
    return b;
}

// Each chunk is its id, its size field, its data, and one zero pad byte after odd-length data that
// the size field does not count. With declared left at all ones the field is the data size, so
// {"odd ", {1, 2, 3}} writes size 3 followed by 4 bytes. The RIFF size counts everything from
// "WAVE" onward.
std::vector<std::uint8_t> riff(const std::vector<Chunk>& chunks) {
    std::vector<std::uint8_t> body = {'W', 'A', 'V', 'E'};
    for (const Chunk& c : chunks) {
        body.insert(body.end(), c.id.begin(), c.id.end());
        put_u32(body, c.declared == 0xFFFFFFFF ? static_cast<std::uint32_t>(c.data.size())
                                               : c.declared);
        body.insert(body.end(), c.data.begin(), c.data.end());
        if (c.data.size() % 2 != 0) body.push_back(0);
    }
    std::vector<std::uint8_t> file = {'R', 'I', 'F', 'F'};
    put_u32(file, static_cast<std::uint32_t>(body.size()));
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

std::vector<std::uint8_t> wav16(std::uint16_t channels, std::uint32_t rate,
                                const std::vector<std::int16_t>& samples) {
    std::vector<std::uint8_t> data;
    // Samples are stored as two's complement, so 16384 becomes 00 40.
    for (std::int16_t s : samples) put_u16(data, static_cast<std::uint16_t>(s));
    return riff({{"fmt ", fmt_data(channels, rate, 16)}, {"data", data}});
}

// Encodes with variable bit rate at quality 0.3 under stream serial 1234. The three header packets
// are flushed to their own pages before any audio is added.
std::vector<std::uint8_t> ogg(int channels, long rate, int frames) {
    std::vector<std::uint8_t> out;
    vorbis_info info;
    vorbis_info_init(&info);
    vorbis_encode_init_vbr(&info, channels, rate, 0.3f);
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1234);
    ogg_packet header, header_comment, header_code;
    vorbis_analysis_headerout(&dsp, &comment, &header, &header_comment, &header_code);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &header_comment);
    ogg_stream_packetin(&stream, &header_code);
    ogg_page page;
    auto append = [&out](const ogg_page& p) {
        out.insert(out.end(), p.header, p.header + p.header_len);
        out.insert(out.end(), p.body, p.body + p.body_len);
    };
    while (ogg_stream_flush(&stream, &page) != 0) append(page);

    float** buffer = vorbis_analysis_buffer(&dsp, frames);
    for (int i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) {
            // Each channel carries a sine at 0.05 * (c + 1) radians per frame with amplitude 0.25.
            buffer[c][i] = 0.25f * std::sin(static_cast<float>(i) * 0.05f * static_cast<float>(c + 1));
        }
    }
    vorbis_analysis_wrote(&dsp, frames);
    // Writing zero frames marks the end of input, so the blockout loop also drains the final
    // blocks.
    vorbis_analysis_wrote(&dsp, 0);
    ogg_packet packet;
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
        vorbis_analysis(&block, nullptr);
        vorbis_bitrate_addblock(&block);
        while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
            ogg_stream_packetin(&stream, &packet);
            while (ogg_stream_pageout(&stream, &page) != 0) append(page);
        }
    }
    while (ogg_stream_flush(&stream, &page) != 0) append(page);
    // The encoder state is cleared in the reverse order of its setup.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

// Creates or truncates the file and writes the bytes in binary mode.
void write_file(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    std::ofstream file(name, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace fixtures
