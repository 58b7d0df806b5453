#pragma once

#include <cstdint>
#include <string>

#include "sound/sound_buffer_interface.h"
#include "sound/sound_flags.h"

namespace audio {
class Mixer;
class Buffer;
}  // namespace audio

class SoundReader;

// One playable sound: a mixer buffer and the reader that fills it. A static
// buffer holds the whole sound and is filled at its first play; a streaming
// buffer holds a few seconds and is refilled half by half as the sound module
// polls it each frame. A buffer whose sound could not be read or made is inert:
// every operation is a harmless no-op and it never plays.
class SoundBuffer : public SoundBufferInterface {
public:
    SoundBuffer();
    ~SoundBuffer() override;

    void play(bool loop) override;
    void stop() override;
    void pause() override;
    bool is_playing() override;
    bool is_looping() override;
    void set_volume(float volume) override;
    float get_volume() override;
    void set_frequency(std::uint32_t hz) override;
    std::uint32_t get_frequency() override;
    std::uint32_t get_sample_rate() override;
    void set_position(const Vector3* position) override;
    void set_velocity(const Vector3* velocity) override;
    void set_min_distance(float distance) override;
    void set_max_distance(float distance) override;
    void set_3d_enabled(bool enabled) override;
    bool is_3d() override;
    void reset() override;
    std::uint32_t get_handle() override;

    // Makes a buffer of its own. The scratch block is shared by every buffer and
    // grown here when this one needs more. False when the buffer is inert.
    bool load(audio::Mixer* device, std::string file, std::uint32_t flags,
              std::uint8_t** scratch, std::uint32_t* scratch_size, std::uint32_t stream_seconds);
    // Makes the buffer as a duplicate of a cached one, sharing its memory.
    bool init_duplicate(audio::Mixer* device, audio::Buffer* cached, std::string file,
                        std::uint32_t flags, std::uint8_t** scratch, std::uint32_t* scratch_size);
    // Refills a playing stream and counts what it played; once a frame.
    void update_stream();
    // Lets go of the reader and the mixer buffer; returns the mixer buffer's
    // references left (0 for an inert buffer).
    std::uint32_t release();

    void set_handle(std::uint32_t value) { handle = value; }
    void clear_loop() { loop = 0; }
    bool is_streaming() const { return (flags & SOUND_STREAMING) != 0; }
    bool is_inert() const { return buffer == nullptr; }
    audio::Buffer* get_device_buffer() { return buffer; }
    const std::string& get_file() const { return file; }
    std::uint32_t get_flags() const { return flags; }
    std::uint32_t get_buffer_bytes() const { return buffer_bytes; }
    std::uint32_t get_data_bytes() const { return data_bytes; }
    std::uint32_t get_bytes_played() const { return bytes_played; }

private:
    void fill_half(std::uint32_t half);
    void write_half(std::uint32_t offset, std::uint32_t bytes, const std::uint8_t* source);
    void clear();
    void advance_play_position(std::uint32_t play_cursor);
    std::uint8_t silence() const;

    audio::Buffer* buffer = nullptr;
    std::uint8_t** scratch = nullptr;
    std::uint32_t* scratch_size = nullptr;
    std::uint32_t buffer_bytes = 0;
    std::uint32_t data_bytes = 0;
    SoundReader* reader = nullptr;
    std::string file;
    std::uint32_t flags = 0;
    std::uint8_t loop = 0;
    std::uint8_t wrapped = 0;
    std::uint8_t rewind = 0;
    std::uint8_t filled = 0;
    std::uint32_t bytes_played = 0;
    std::uint32_t last_play_cursor = 0;
    std::uint32_t last_half = 0;
    std::uint32_t handle = 0;
};
