/*
 * Decodes an Ogg Vorbis file held wholly in memory to 16-bit PCM. open_bytes moves the file bytes
 * into a MemoryDataSource and opens the decoder on it through the callbacks below. It checks the
 * stream, then fills the wave format and a byte length capped to whole frames. read pulls decoded
 * bytes, skipping holes, until the request is met or the stream ends. close clears the decoder
 * before dropping the source it reads from, and empties the format and size.
 */
#include "sound/ogg_reader.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include "kernel/data_file.h"
#include "kernel/log.h"

namespace {

constexpr std::uint16_t SAMPLE_BYTES = 2;
// A stream of nothing but holes must not keep a read going for ever.
constexpr int MAX_HOLES_IN_A_ROW = 64;

// These wrappers only adapt the library's callback signatures to the exported functions.
std::size_t read_callback(void* destination, std::size_t size, std::size_t count, void* source) {
    return VorbisRead(destination, size, count, source);
}
int seek_callback(void* source, ogg_int64_t offset, int whence) {
    return VorbisSeek(source, offset, whence);
}
int close_callback(void* source) { return VorbisClose(source); }
long tell_callback(void* source) { return VorbisTell(source); }

}  // namespace

std::size_t VorbisRead(void* destination, std::size_t size, std::size_t count, void* source) {
    auto* s = static_cast<MemoryDataSource*>(source);
    if (s == nullptr || destination == nullptr || size == 0) {
        return 0;
    }
    // A product that would overflow is held at SIZE_MAX, which the bytes left then cut down.
    std::size_t wanted = count > SIZE_MAX / size ? SIZE_MAX : size * count;
    // A position at or past the end reads nothing and returns 0, which the decoder takes as end of
    // file.
    std::size_t left = s->position < s->size ? s->size - s->position : 0;
    std::size_t n = std::min(wanted, left);
    if (n != 0) {
        std::memcpy(destination, s->bytes.data() + s->position, n);
        // n is at most size minus position, so the new position still fits in 32 bits.
        s->position += static_cast<std::uint32_t>(n);
    }
    return n;
}

int VorbisSeek(void* source, std::int64_t offset, int whence) {
    auto* s = static_cast<MemoryDataSource*>(source);
    if (s == nullptr) {
        return 0;
    }
    // For example, with 1000 bytes, a SEEK_CUR of +500 from 900 stops at 1000 and a seek to -5
    // stops at 0.
    auto clamp = [s](std::int64_t at) {
        return static_cast<std::uint32_t>(std::clamp<std::int64_t>(at, 0, s->size));
    };
    switch (whence) {
        case SEEK_SET:
            s->position = clamp(offset);
            break;
        case SEEK_CUR:
            s->position = clamp(static_cast<std::int64_t>(s->position) + offset);
            break;
        case SEEK_END:
            // The decoder only ever asks for the very end.
            s->position = s->size;
            break;
        // An unknown origin leaves the position where it was.
        default:
            std::printf("*** ERROR *** Unknown seek command in VorbisSeek\n");
            break;
    }
    return 0;
}

int VorbisClose(void* /*source*/) { return 1; }

long VorbisTell(void* source) {
    auto* s = static_cast<MemoryDataSource*>(source);
    return s == nullptr ? 0 : static_cast<long>(s->position);
}

struct OggReader::Decoder {
    OggVorbis_File file{};
};

OggReader::OggReader() = default;

OggReader::~OggReader() { close(); }

void OggReader::open(std::string name) {
    std::vector<std::uint8_t> bytes;
    if (!load_data_file(name, bytes)) {
        morvel::trace::error("Cannot read sound file \"%s\"", name.c_str());
        close();
        return;
    }
    open_bytes(std::move(bytes), name);
}

bool OggReader::open_bytes(std::vector<std::uint8_t> bytes, const std::string& name) {
    // A reader opened again first drops its previous stream.
    close();
    if (bytes.size() > UINT32_MAX) {
        morvel::trace::error("Sound file \"%s\" is too large", name.c_str());
        return false;
    }
    source = std::make_unique<MemoryDataSource>();
    source->size = static_cast<std::uint32_t>(bytes.size());
    source->bytes = std::move(bytes);
    decoder = std::make_unique<Decoder>();
    ov_callbacks callbacks{read_callback, seek_callback, close_callback, tell_callback};
    // The source pointer becomes the decoder's data handle, so the source must outlive the
    // decoder.
    if (ov_open_callbacks(source.get(), &decoder->file, nullptr, 0, callbacks) < 0) {
        morvel::trace::error("Sound file \"%s\" is no Ogg Vorbis stream", name.c_str());
        decoder.reset();  // a failed open leaves nothing to clear
        source.reset();
        return false;
    }
    vorbis_info* info = ov_info(&decoder->file, -1);
    ogg_int64_t frames = ov_pcm_total(&decoder->file, -1);
    // Only mono or stereo at 1 to 200000 Hz is accepted, and the total length must be known.
    if (info == nullptr || info->channels < 1 || info->channels > 2 || info->rate < 1 ||
        info->rate > 200000 || frames < 0) {
        morvel::trace::error("Sound file \"%s\" has an unsupported Vorbis stream", name.c_str());
        close();
        return false;
    }
    format.format_tag = audio::FORMAT_PCM;
    format.channels = static_cast<std::uint16_t>(info->channels);
    format.samples_per_sec = static_cast<std::uint32_t>(info->rate);
    format.bits_per_sample = 16;
    format.block_align = static_cast<std::uint16_t>(SAMPLE_BYTES * format.channels);
    // For stereo at 44100 Hz, block_align is 4 and the rate is 176400 bytes per second.
    format.avg_bytes_per_sec = format.block_align * format.samples_per_sec;
    format.extra_size = 0;
    // A length past 32 bits is cut to whole frames, never wrapped round.
    std::uint64_t bytes_total = static_cast<std::uint64_t>(frames) * format.block_align;
    // With a block_align of 4, UINT32_MAX % 4 is 3, so the limit is 4294967292 bytes.
    std::uint64_t limit = UINT32_MAX - UINT32_MAX % format.block_align;
    data_size = static_cast<std::uint32_t>(std::min(bytes_total, limit));
    return true;
}

std::uint32_t OggReader::read(void* destination, std::uint32_t bytes) {
    if (!decoder || destination == nullptr) {
        return 0;
    }
    auto* out = static_cast<char*>(destination);
    std::uint32_t got = 0;
    int holes = 0;
    // ov_read returns at most about one packet per call, so this loops until the request is met.
    while (got < bytes) {
        // ov_read takes an int length, so a larger request is split over several calls.
        int want = static_cast<int>(std::min<std::uint32_t>(bytes - got, INT_MAX));
        // The arguments ask for little-endian, 2-byte, signed samples, and no link number is
        // reported.
        long result = ov_read(&decoder->file, out + got, want, 0, SAMPLE_BYTES, 1, nullptr);
        if (result == 0) {
            break;
        }
        if (result == OV_HOLE) {
            // Data was lost between pages; decoding goes on behind the gap.
            if (++holes > MAX_HOLES_IN_A_ROW) {
                break;
            }
            continue;
        }
        if (result < 0) {
            break;  // a bad link or a broken stream: keep what was decoded
        }
        holes = 0;
        got += static_cast<std::uint32_t>(std::min<long>(result, bytes - got));
    }
    return got;
}

void OggReader::reset() {
    if (decoder) {
        // The result of the seek is not checked.
        ov_time_seek(&decoder->file, 0.0);
    }
}

void OggReader::close() {
    if (decoder) {
        // The decoder is cleared while the source its callbacks use still exists; the source is
        // dropped afterwards.
        ov_clear(&decoder->file);
        decoder.reset();
    }
    source.reset();
    format = {};
    data_size = 0;
}
