#pragma once

#include <cstdint>

namespace audio {

// PCM format of a buffer: 8-bit unsigned or 16-bit signed little-endian
// samples, one or two interleaved channels.
struct WaveFormat {
    std::uint16_t format_tag = 0;  // FORMAT_PCM
    std::uint16_t channels = 0;
    std::uint32_t samples_per_sec = 0;
    std::uint32_t avg_bytes_per_sec = 0;
    std::uint16_t block_align = 0;
    std::uint16_t bits_per_sample = 0;
    std::uint16_t extra_size = 0;
};

constexpr std::uint16_t FORMAT_PCM = 1;

// A point or direction in the game's left-handed space (x right, y up, z forward).
struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// Buffer capabilities asked for at creation.
constexpr std::uint32_t BUFFER_PRIMARY = 0x1;
constexpr std::uint32_t BUFFER_CTRL_3D = 0x10;
constexpr std::uint32_t BUFFER_CTRL_FREQUENCY = 0x20;
constexpr std::uint32_t BUFFER_CTRL_VOLUME = 0x80;
constexpr std::uint32_t BUFFER_GET_CURRENT_POSITION2 = 0x10000;
constexpr std::uint32_t BUFFER_MUTE_3D_AT_MAX_DISTANCE = 0x20000;

constexpr std::uint32_t BUFFER_SIZE_MIN = 4;
constexpr std::uint32_t BUFFER_SIZE_MAX = 0x0FFFFFFF;

constexpr std::uint32_t PLAY_LOOPING = 1;
constexpr std::uint32_t STATUS_PLAYING = 1;
constexpr std::uint32_t STATUS_LOOPING = 4;

constexpr std::uint32_t LOCK_ENTIRE_BUFFER = 2;

// Volume in hundredths of a decibel; VOLUME_MIN is silence.
constexpr std::int32_t VOLUME_MIN = -10000;
constexpr std::int32_t VOLUME_MAX = 0;

constexpr std::uint32_t FREQUENCY_ORIGINAL = 0;
constexpr std::uint32_t FREQUENCY_MIN = 100;
constexpr std::uint32_t FREQUENCY_MAX = 200000;

// 3D settings either take effect at once or wait for Listener::commit_deferred_settings.
constexpr std::uint32_t APPLY_IMMEDIATE = 0;
constexpr std::uint32_t APPLY_DEFERRED = 1;

constexpr std::uint32_t MODE_3D_NORMAL = 0;
constexpr std::uint32_t MODE_3D_DISABLE = 2;

constexpr float DEFAULT_MIN_DISTANCE = 1.0f;
constexpr float DEFAULT_MAX_DISTANCE = 1.0e9f;
constexpr float FACTOR_MAX = 10.0f;  // rolloff and Doppler factors are accepted in 0..10
constexpr float SPEED_OF_SOUND = 343.3f;

enum class Result {
    ok,
    invalid_param,
    invalid_call,
    bad_format,
    buffer_lost,
};

struct BufferDesc {
    std::uint32_t flags = 0;
    std::uint32_t bytes = 0;
    const WaveFormat* format = nullptr;
};

// The 3D settings of one buffer.
struct Params3D {
    Vec3 position;
    Vec3 velocity;
    float min_distance = DEFAULT_MIN_DISTANCE;
    float max_distance = DEFAULT_MAX_DISTANCE;
    std::uint32_t mode = MODE_3D_NORMAL;
};

// The listener's settings.
struct ListenerParams {
    Vec3 position;
    Vec3 velocity;
    Vec3 front{0.0f, 0.0f, 1.0f};
    Vec3 up{0.0f, 1.0f, 0.0f};
    float doppler_factor = 1.0f;
    float rolloff_factor = 1.0f;
};

}  // namespace audio
