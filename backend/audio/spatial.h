#pragma once

#include "backend/audio/audio_types.h"

namespace audio {

// How one 3D source is heard: the gain of each output channel and the factor by
// which Doppler shifts its frequency.
struct Spatial {
    float left = 1.0f;
    float right = 1.0f;
    float pitch = 1.0f;
};

// Plain stereo panning from the source's direction against the listener's right
// axis (right = up x front, left-handed), distance falloff that halves the
// amplitude per doubling of distance beyond the minimum distance (raised to the
// rolloff factor), silence beyond the maximum distance when asked, and Doppler
// along the line between source and listener.
Spatial spatialise(const ListenerParams& listener, const Params3D& source,
                   bool mute_at_max_distance);

// Amplitude of a volume in hundredths of a decibel.
float volume_gain(std::int32_t volume);

}  // namespace audio
