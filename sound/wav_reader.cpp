/*
 * Parses a WAVE file held in memory through a RIFF chunk walker. open loads the file's bytes, and
 * open_bytes finds the RIFF and "fmt " chunks, checks that the format is playable PCM, and has
 * reset find the "data" chunk. read copies from that chunk while data.size counts down what is
 * left, and reset starts the count again. Any failure calls make_empty, which leaves a reader
 * whose size is 0 and whose reads give 0.
 */
#include "sound/wav_reader.h"

#include <algorithm>

#include "kernel/data_file.h"
#include "kernel/log.h"

namespace {

constexpr std::uint32_t FOURCC_FMT = audio::make_fourcc('f', 'm', 't', ' ');
constexpr std::uint32_t FOURCC_DATA = audio::make_fourcc('d', 'a', 't', 'a');
constexpr std::uint32_t FORMAT_BYTES = 16;

// These read little-endian values, as RIFF stores its fields, whatever the host's byte order.
std::uint16_t u16_at(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::uint32_t u32_at(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Only what the mixer can play: 8- or 16-bit PCM, one or two channels.
bool playable(const audio::WaveFormat& f) {
    // block_align must equal the bytes in one frame: 16-bit stereo needs 4, and 8-bit mono needs
    // 1.
    return f.format_tag == audio::FORMAT_PCM && (f.channels == 1 || f.channels == 2) &&
           (f.bits_per_sample == 8 || f.bits_per_sample == 16) &&
           f.block_align == f.channels * f.bits_per_sample / 8 && f.samples_per_sec != 0;
}

}  // namespace

void WavReader::make_empty() {
    file.reset();
    riff = {};
    data = {};
    format = {};
    data_size = 0;
}

void WavReader::open(std::string name) {
    std::vector<std::uint8_t> bytes;
    if (!load_data_file(name, bytes)) {
        morvel::trace::error("Cannot read sound file \"%s\"", name.c_str());
        make_empty();
        return;
    }
    open_bytes(std::move(bytes), name);
}

bool WavReader::open_bytes(std::vector<std::uint8_t> bytes, const std::string& name) {
    make_empty();
    file = std::make_unique<audio::RiffFile>(std::move(bytes));
    if (!file->descend(riff, nullptr, 0) || riff.id != audio::FOURCC_RIFF) {
        morvel::trace::error("Sound file \"%s\" is no RIFF file", name.c_str());
        make_empty();
        return false;
    }
    audio::ChunkInfo fmt;
    if (!file->descend(fmt, &riff, FOURCC_FMT)) {
        morvel::trace::error("Sound file \"%s\" has no \"fmt \" chunk", name.c_str());
        make_empty();
        return false;
    }
    // A short "fmt " chunk gives what it holds; the rest reads as zero.
    std::uint8_t raw[FORMAT_BYTES] = {};
    file->read(raw, std::min(fmt.size, FORMAT_BYTES));
    file->ascend(fmt);
    format.format_tag = u16_at(raw);
    format.channels = u16_at(raw + 2);
    format.samples_per_sec = u32_at(raw + 4);
    format.avg_bytes_per_sec = u32_at(raw + 8);
    format.block_align = u16_at(raw + 12);
    format.bits_per_sample = u16_at(raw + 14);
    // Only the 16 base bytes are read, so no extra format bytes are ever described.
    format.extra_size = 0;
    if (!playable(format)) {
        morvel::trace::error("Sound file \"%s\" has an unsupported format", name.c_str());
        make_empty();
        return false;
    }
    // Buffer sizes are worked out from the byte rate; one that disagrees with
    // the format would size them wrongly.
    format.avg_bytes_per_sec = format.samples_per_sec * format.block_align;

    // reset both places the file at the data chunk and fills data, which is why data.id is checked
    // after it; the same walk runs again whenever a stream rewinds.
    reset();
    if (data.id != FOURCC_DATA) {
        morvel::trace::error("Sound file \"%s\" has no \"data\" chunk", name.c_str());
        make_empty();
        return false;
    }
    // The chunk walk already cut a size that claims more than the file holds.
    data_size = data.size;
    return true;
}

void WavReader::reset() {
    if (!file) {
        return;
    }
    // Skips the 4-byte form type after the RIFF chunk's header, so the search for "data" starts at
    // the first subchunk.
    file->seek(riff.data_offset + 4);
    if (!file->descend(data, &riff, FOURCC_DATA)) {
        // A failed search leaves data zeroed, so its id fails the check in open_bytes and reads
        // copy nothing.
        data = {};
    }
}

std::uint32_t WavReader::read(void* destination, std::uint32_t bytes) {
    if (!file || destination == nullptr) {
        return 0;
    }
    // Capped by data.size so that a read never runs past the data chunk; at the end it gives 0,
    // which fill_half takes as the sound's end.
    bytes = std::min(bytes, data.size);
    std::uint32_t got = file->read(destination, bytes);
    data.size -= got;
    return got;
}

void WavReader::close() { make_empty(); }
