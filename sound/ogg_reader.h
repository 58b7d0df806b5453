#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sound/sound_reader.h"

// The bytes of an Ogg file that the decoder reads through the callbacks below.
struct MemoryDataSource {
    std::vector<std::uint8_t> bytes;
    std::uint32_t size = 0;
    std::uint32_t position = 0;
};

// The decoder's callbacks over a MemoryDataSource. Reads return bytes copied;
// seeks stay within [0, size] and always report success; close frees nothing.
std::size_t VorbisRead(void* destination, std::size_t size, std::size_t count, void* source);
int VorbisSeek(void* source, std::int64_t offset, int whence);
int VorbisClose(void* source);
long VorbisTell(void* source);

// Decodes an Ogg Vorbis file to signed 16-bit little-endian PCM, channels interleaved.
class OggReader : public SoundReader {
public:
    OggReader();
    ~OggReader() override;

    void open(std::string file) override;
    void close() override;
    void reset() override;
    std::uint32_t read(void* destination, std::uint32_t bytes) override;
    const audio::WaveFormat* get_format() override { return &format; }
    std::uint32_t get_size() override { return data_size; }

    // Opens the bytes of a whole file; `name` is for the log. False (and an
    // empty reader) when they hold no Vorbis stream that can be played.
    bool open_bytes(std::vector<std::uint8_t> bytes, const std::string& name);

private:
    struct Decoder;

    std::unique_ptr<Decoder> decoder;  // null while the reader is empty
    audio::WaveFormat format;
    std::uint32_t data_size = 0;
    std::unique_ptr<MemoryDataSource> source;
};
