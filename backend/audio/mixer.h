#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>

#include "backend/audio/audio_types.h"
#include "backend/audio/buffer.h"
#include "backend/audio/listener.h"

namespace audio {

class Output;

// Our stand-in for a sound device: mixes every playing buffer, with volume,
// resampling, 3D pan, distance falloff and Doppler, into stereo float frames.
// Either an SDL audio device pulls the frames on its own thread, or (the manual
// sink) the caller pulls them with render(), which makes the output exact and
// independent of the clock.
class Mixer {
public:
    // Frames the write cursor runs ahead of the play cursor on the manual sink.
    static constexpr std::uint32_t MANUAL_LEAD_FRAMES = 512;

    // Opens the default SDL audio device, or SDL's dummy driver when none opens.
    // Never null: without any device the mixer runs with no output (nothing plays on).
    static std::unique_ptr<Mixer> open_output();
    static std::unique_ptr<Mixer> create_manual(std::uint32_t rate = 44100,
                                                std::uint32_t lead_frames = MANUAL_LEAD_FRAMES);
    ~Mixer();

    Result create_buffer(const BufferDesc& desc, Buffer** out);
    Result duplicate_buffer(Buffer* original, Buffer** out);
    Listener* get_listener() { return &listener; }
    // Output keeps playing whichever window has the focus.
    void set_cooperative_level(void* /*window*/, std::uint32_t /*level*/) {}

    // Mixes the next `frames` stereo frames (left, right interleaved) and moves
    // every playing buffer on. Called by the output thread, or by tests.
    void render(float* out, std::uint32_t frames);

    std::uint32_t get_rate() const { return rate; }
    bool has_output() const { return output != nullptr; }
    std::uint32_t created_count() const { return created; }
    std::uint32_t duplicated_count() const { return duplicated; }
    std::size_t live_buffer_count() const;

private:
    friend class Buffer;
    friend class Listener;
    Mixer(std::uint32_t rate, std::uint32_t lead_frames);
    void remove(Buffer* buffer);
    void mix_buffer(Buffer& buffer, float* out, std::uint32_t frames);
    void commit_buffers();

    mutable std::mutex lock;
    std::uint32_t rate;
    std::uint32_t lead_frames;
    std::list<std::unique_ptr<Buffer>> buffers;
    Listener listener{*this};
    std::unique_ptr<Output> output;
    std::uint32_t created = 0;
    std::uint32_t duplicated = 0;
};

}  // namespace audio
