/*
 * Stands in for the sound module so tests can see what the game asked of it. FakeSoundOutput makes
 * a FakeBuffer on each create_buffer call, keeps ownership in buffers and returns a raw pointer,
 * so every buffer lives as long as its output. Each FakeBuffer records calls in public fields
 * (play, stop and reset counts, the last volume, frequency, position and velocity) that a test
 * reads back after driving the game code. find looks a buffer up by the file it was made for.
 */
#pragma once
// Sound buffers and an output that record what the game does with them.

#include <memory>
#include <string>
#include <vector>

#include "game/game_sound_output.h"
#include "scene/vector3.h"
#include "sound/sound_buffer_interface.h"
#include "sound/sound_flags.h"

class FakeBuffer : public SoundBufferInterface {
public:
    void play(bool loop) override {
        playing = true;
        looping = loop;
        ++plays;
    }
    void stop() override {
        playing = false;
        ++stops;
    }
    void pause() override {}
    bool is_playing() override { return playing; }
    bool is_looping() override { return looping; }
    void set_volume(float v) override { volume = v; }
    float get_volume() override { return volume; }
    void set_frequency(std::uint32_t hz) override { frequency = hz; }
    std::uint32_t get_frequency() override { return frequency; }
    // Fixed, so a test can predict a frequency derived from it, such as 22050 * 0.55 truncated to
    // 12127.
    std::uint32_t get_sample_rate() override { return 22050; }
    // Copies through the pointer, so callers must pass a non-null vector.
    void set_position(const Vector3* p) override { position = *p; }
    void set_velocity(const Vector3* v) override { velocity = *v; }
    void set_min_distance(float) override {}
    void set_max_distance(float) override {}
    void set_3d_enabled(bool) override {}
    bool is_3d() override { return (flags & SOUND_3D) != 0; }
    void reset() override {
        volume = 1.0f;
        frequency = 0;
        ++resets;
    }
    std::uint32_t get_handle() override { return 0; }

    std::string file;
    std::uint32_t flags = 0;
    std::uint32_t seconds = 0;
    bool playing = false;
    bool looping = false;
    int plays = 0;
    int stops = 0;
    int resets = 0;
    // Starts at -1 so a test can tell a volume that was set from one never touched; reset puts it
    // to 1.
    float volume = -1.0f;
    std::uint32_t frequency = 0;
    // Sentinel start values: a z of 3 later shows set_position ran.
    Vector3 position{-9, -9, -9};
    Vector3 velocity{-9, -9, -9};
};

class FakeSoundOutput : public GameSoundOutput {
public:
    SoundBufferInterface* create_buffer(const std::string& file, std::uint32_t flags,
                                        std::uint32_t seconds) override {
        auto buffer = std::make_unique<FakeBuffer>();
        buffer->file = file;
        buffer->flags = flags;
        buffer->seconds = seconds;
        buffers.push_back(std::move(buffer));
        return buffers.back().get();
    }
    void set_rolloff_factor(float factor) override { rolloff = factor; }

    // Returns the first buffer made for the file, or null; later buffers for the same file are
    // reached only by walking buffers.
    FakeBuffer* find(const std::string& file) {
        for (auto& buffer : buffers)
            if (buffer->file == file) return buffer.get();
        return nullptr;
    }

    std::vector<std::unique_ptr<FakeBuffer>> buffers;
    // Stays -1 until set_rolloff_factor runs, so a test can see whether the game set one.
    float rolloff = -1.0f;
};
