#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "backend/audio/riff_file.h"
#include "sound/sound_reader.h"

// Reads the PCM bytes of a RIFF WAVE file's "data" chunk in the file's own
// format, wherever "fmt " and "data" sit among the other chunks.
class WavReader : public SoundReader {
public:
    void open(std::string file) override;
    void close() override;
    void reset() override;
    std::uint32_t read(void* destination, std::uint32_t bytes) override;
    const audio::WaveFormat* get_format() override { return &format; }
    std::uint32_t get_size() override { return data_size; }

    // Opens the bytes of a whole file; `name` is for the log. False (and an
    // empty reader) when they are no playable WAVE sound.
    bool open_bytes(std::vector<std::uint8_t> bytes, const std::string& name);

private:
    void make_empty();

    std::unique_ptr<audio::RiffFile> file;
    audio::ChunkInfo riff;
    audio::ChunkInfo data;  // data.size is the count of bytes not yet read
    audio::WaveFormat format;
    std::uint32_t data_size = 0;
};
