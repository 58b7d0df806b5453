#pragma once

#include <cstdint>

struct Vector3;

// What the game may do with one playable sound. The sound module owns every
// buffer; callers keep pointers and never delete them.
class SoundBufferInterface {
public:
    virtual ~SoundBufferInterface() = default;

    virtual void play(bool loop) = 0;
    virtual void stop() = 0;
    virtual void pause() = 0;
    virtual bool is_playing() = 0;
    virtual bool is_looping() = 0;
    // 1.0 is full volume; the curve is logarithmic (hundredths of a decibel).
    virtual void set_volume(float volume) = 0;
    virtual float get_volume() = 0;
    // 0 restores the sound's own rate; other values are limited to 100..200000 Hz.
    virtual void set_frequency(std::uint32_t hz) = 0;
    virtual std::uint32_t get_frequency() = 0;
    virtual std::uint32_t get_sample_rate() = 0;
    // The 3D operations act only on a buffer made with SOUND_3D.
    virtual void set_position(const Vector3* position) = 0;
    virtual void set_velocity(const Vector3* velocity) = 0;
    virtual void set_min_distance(float distance) = 0;
    virtual void set_max_distance(float distance) = 0;
    virtual void set_3d_enabled(bool enabled) = 0;
    virtual bool is_3d() = 0;
    // Full volume, own rate, and for a 3D buffer position and velocity at zero.
    virtual void reset() = 0;
    virtual std::uint32_t get_handle() = 0;
};
