#pragma once

#include <cstdint>
#include <string>

#include "backend/audio/audio_types.h"

// Turns one sound file into raw PCM bytes for a sound buffer. A reader that
// cannot use its file is empty: zero format, size 0, and reads that give 0.
class SoundReader {
public:
    virtual ~SoundReader() = default;

    virtual void open(std::string file) = 0;
    virtual void close() = 0;
    // Back to the first PCM byte.
    virtual void reset() = 0;
    // Copies up to `bytes` PCM bytes; returns how many were copied.
    virtual std::uint32_t read(void* destination, std::uint32_t bytes) = 0;
    virtual const audio::WaveFormat* get_format() = 0;
    // PCM bytes in the whole sound.
    virtual std::uint32_t get_size() = 0;
};

// An OggReader for names ending in ".ogg" (any case), a WavReader for any other;
// opened on the file and never null.
SoundReader* create_sound_reader(std::string file);
// Closes and deletes the reader.
void destroy_sound_reader(std::string file, SoundReader* reader);
