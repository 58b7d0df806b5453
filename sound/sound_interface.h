#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "sound/sound_flags.h"
#include "sound/sound_interface_base.h"

namespace audio {
class Mixer;
class Buffer;
class Listener;
}  // namespace audio

// The sound module: owns the output device and its 3D listener, every sound
// buffer under a numeric handle, a cache of loaded static sounds that later
// requests share as duplicates, the buffers waiting to be deleted once silent,
// and the one scratch block through which every buffer is filled.
//
// `window` is the platform's handle of the game window; the mixer does not need it.
class SoundInterface : public SoundInterfaceBase {
public:
    SoundInterface();
    ~SoundInterface() override;

    std::uint32_t init(void* window) override;
    void shutdown() override;
    void update() override;
    void commit_listener() override;
    // Never fails: a sound that cannot be loaded gives a live handle to an inert buffer.
    std::uint32_t create_buffer(std::string file, std::uint32_t flags,
                                std::uint32_t stream_seconds) override;
    void release_buffer(std::uint32_t handle) override;
    // Null for a handle that is not live.
    SoundBuffer* get_buffer(std::uint32_t handle) override;
    void set_listener_position(const Vector3* position) override;
    void set_listener_orientation(const Vector3* up, const Vector3* front) override;
    void set_listener_velocity(const Vector3* velocity) override;
    void set_doppler_factor(float factor) override;
    void set_rolloff_factor(float factor) override;

    // Starts the module on a given output (tests hand it a manual sink).
    std::uint32_t init_device(std::unique_ptr<audio::Mixer> device);
    audio::Mixer* get_device() { return device.get(); }
    std::size_t cache_size() const { return cache.size(); }

private:
    struct ReleaseEntry {
        std::uint32_t handle;
        SoundBuffer* buffer;
    };

    void drop_buffer(SoundBuffer* buffer);

    std::unique_ptr<audio::Mixer> device;
    audio::Listener* listener = nullptr;
    std::uint8_t* scratch = nullptr;
    std::uint32_t scratch_size = 0;
    std::map<std::uint32_t, SoundBuffer*> buffers;
    std::list<ReleaseEntry> release_list;
    std::map<std::pair<std::string, std::uint32_t>, audio::Buffer*> cache;
    std::uint32_t last_handle = 0;
};
