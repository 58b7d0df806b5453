#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "backend/audio/audio_types.h"

namespace audio {

class Mixer;

// A secondary buffer: a block of PCM memory that plays as a ring. The program
// writes parts of it through lock/unlock, also while it plays, and steers by the
// play and write cursors. Duplicates share the memory but have their own
// position, volume, frequency and 3D settings. Reference counted: the buffer
// ends at the release that brings its count to 0.
class Buffer {
public:
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
    ~Buffer();

    std::uint32_t add_ref();
    // Returns the count left; at 0 the buffer is gone.
    std::uint32_t release();

    // Up to two regions: the second when the range runs past the end of the ring.
    // The regions stay writable until unlock, which commits what was written.
    Result lock(std::uint32_t offset, std::uint32_t bytes, void** region1, std::uint32_t* bytes1,
                void** region2, std::uint32_t* bytes2, std::uint32_t flags);
    Result unlock(void* region1, std::uint32_t bytes1, void* region2, std::uint32_t bytes2);

    // Plays from the play cursor; a playing buffer takes the new looping flag.
    Result play(std::uint32_t flags);
    // Stops and keeps the position.
    Result stop();
    std::uint32_t get_status() const;
    Result get_current_position(std::uint32_t* play_cursor, std::uint32_t* write_cursor) const;
    Result set_current_position(std::uint32_t offset);
    Result set_volume(std::int32_t volume);
    std::int32_t get_volume() const;
    Result set_frequency(std::uint32_t hz);
    std::uint32_t get_frequency() const;
    std::uint32_t get_bytes() const { return bytes; }
    std::uint32_t get_flags() const { return flags; }
    const WaveFormat& get_format() const { return format; }
    // The memory is never lost in this mixer.
    Result restore() { return Result::ok; }

    // 3D: only for a buffer made with BUFFER_CTRL_3D.
    bool has_3d() const { return (flags & BUFFER_CTRL_3D) != 0; }
    Result set_position(const Vec3& position, std::uint32_t apply);
    Result set_velocity(const Vec3& velocity, std::uint32_t apply);
    Result set_min_distance(float distance, std::uint32_t apply);
    Result set_max_distance(float distance, std::uint32_t apply);
    Result set_mode(std::uint32_t mode, std::uint32_t apply);
    Params3D get_3d_params() const;

private:
    friend class Mixer;
    Buffer(Mixer& mixer, std::shared_ptr<std::vector<std::uint8_t>> memory,
           const WaveFormat& format, std::uint32_t flags);
    Result set_3d(std::uint32_t apply, void (*change)(Params3D&, const void*), const void* value);

    Mixer& mixer;
    std::shared_ptr<std::vector<std::uint8_t>> memory;
    WaveFormat format;
    std::uint32_t flags;
    std::uint32_t bytes;
    std::uint32_t frames;        // whole frames in the ring
    std::uint32_t references = 1;

    // Mixer-visible state, guarded by the mixer's lock.
    bool playing = false;
    bool looping = false;
    std::uint64_t position = 0;  // frames, 32.32 fixed point
    std::int32_t volume = VOLUME_MAX;
    std::uint32_t frequency = 0;
    Params3D active_3d;

    // Main-thread state.
    Params3D pending_3d;
    std::vector<std::uint8_t> staging;
    bool locked = false;
    std::uint32_t lock_offset = 0;
    std::uint32_t lock_bytes1 = 0;
    std::uint32_t lock_bytes2 = 0;
};

}  // namespace audio
