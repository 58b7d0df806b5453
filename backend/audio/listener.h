#pragma once

#include <cstdint>

#include "backend/audio/audio_types.h"

namespace audio {

class Mixer;

// The one 3D listener. Deferred settings wait in a pending copy until
// commit_deferred_settings, which also commits the buffers' deferred 3D settings,
// so changes made during a frame are heard together.
class Listener {
public:
    explicit Listener(Mixer& mixer) : mixer(mixer) {}
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    Result set_position(const Vec3& position, std::uint32_t apply);
    Result set_velocity(const Vec3& velocity, std::uint32_t apply);
    // Front first, then up; left-handed (right = up x front).
    Result set_orientation(const Vec3& front, const Vec3& up, std::uint32_t apply);
    Result set_doppler_factor(float factor, std::uint32_t apply);
    Result set_rolloff_factor(float factor, std::uint32_t apply);
    Result commit_deferred_settings();

    ListenerParams get_active() const;
    const ListenerParams& get_pending() const { return pending; }

private:
    friend class Mixer;
    void apply_change(std::uint32_t apply);

    Mixer& mixer;
    ListenerParams pending;
    ListenerParams active;  // guarded by the mixer's lock
};

}  // namespace audio
