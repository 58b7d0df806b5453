/*
 * Works out how one 3D source is heard by the listener: a gain for each channel from distance and
 * direction, and a Doppler pitch factor. It also turns volumes in hundredths of a decibel into
 * amplitudes. spatialise works in a fixed order: it finds the distance to the listener, then the
 * rolloff gain (with the distance held at the maximum), then the pan against the listener's right
 * axis, then the pitch when Doppler is on.
 */
#include "backend/audio/spatial.h"

#include <algorithm>
#include <cmath>

namespace audio {
namespace {

// How far a source fully to one side is taken out of the other channel; a
// little stays so a sound at the side is not lost to one ear.
constexpr float PAN_DEPTH = 0.8f;
constexpr float PITCH_MIN = 0.25f;
constexpr float PITCH_MAX = 4.0f;

Vec3 sub(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float length(const Vec3& a) { return std::sqrt(dot(a, a)); }

}  // namespace

// The amplitude is 10^(volume/2000). For example, -600 gives 10^-0.3 ≈ 0.50. VOLUME_MIN and
// anything below it gives exactly 0 rather than a tiny amplitude.
float volume_gain(std::int32_t volume) {
    if (volume <= VOLUME_MIN) {
        return 0.0f;
    }
    return std::pow(10.0f, static_cast<float>(volume) / 2000.0f);
}

Spatial spatialise(const ListenerParams& listener, const Params3D& source,
                   bool mute_at_max_distance) {
    Spatial result;
    // A disabled source keeps the defaults of Spatial: both gains 1 and pitch 1.
    if (source.mode == MODE_3D_DISABLE) {
        return result;
    }
    Vec3 offset = sub(source.position, listener.position);
    float distance = length(offset);
    // A NaN or infinite position makes the distance non-finite. Both gains are then 0 and the
    // pitch stays 1.
    if (!std::isfinite(distance)) {
        result.left = result.right = 0.0f;
        return result;
    }

    float gain = 1.0f;
    // Past the maximum distance the source is silenced only when the caller asks. Otherwise
    // `clamped` holds the gain at its value at the maximum distance.
    if (distance > source.max_distance) {
        if (mute_at_max_distance) {
            result.left = result.right = 0.0f;
            return result;
        }
    }
    float clamped = std::min(distance, source.max_distance);
    // Inside the minimum distance the gain stays 1. For example, min 1, clamped 4 and rolloff 1
    // give (1/4)^1 = 0.25, which is two halvings for two doublings.
    if (clamped > source.min_distance && listener.rolloff_factor > 0.0f) {
        gain = std::pow(source.min_distance / clamped, listener.rolloff_factor);
    }

    float pan = 0.0f;
    Vec3 right = cross(listener.up, listener.front);
    float right_length = length(right);
    // The pan is the cosine of the angle between the offset and the right axis: +1 is fully right
    // and -1 fully left. A source at the listener or a degenerate up/front pair leaves it centred.
    // The clamp catches rounding just past ±1.
    if (distance > 1e-6f && right_length > 1e-6f) {
        pan = dot(offset, right) / (distance * right_length);
        pan = std::clamp(pan, -1.0f, 1.0f);
    }
    // For example, pan 1 gives left = 0.2 × gain and right = gain, so each channel only loses gain
    // for sources on the far side.
    result.left = gain * (1.0f - PAN_DEPTH * std::max(pan, 0.0f));
    result.right = gain * (1.0f - PAN_DEPTH * std::max(-pan, 0.0f));

    if (listener.doppler_factor > 0.0f && distance > 1e-6f) {
        // Unit vector from the source towards the listener.
        Vec3 toward{-offset.x / distance, -offset.y / distance, -offset.z / distance};
        // Each speed along the line is held within half of SPEED_OF_SOUND, so the denominator
        // cannot reach zero for a positive speed of sound. A source moving towards the listener
        // raises the pitch.
        float limit = SPEED_OF_SOUND * 0.5f;
        float source_speed =
            std::clamp(dot(source.velocity, toward) * listener.doppler_factor, -limit, limit);
        float listener_speed =
            std::clamp(-dot(listener.velocity, toward) * listener.doppler_factor, -limit, limit);
        float pitch = (SPEED_OF_SOUND + listener_speed) / (SPEED_OF_SOUND - source_speed);
        // A non-finite ratio leaves the pitch at 1.
        if (std::isfinite(pitch)) {
            result.pitch = std::clamp(pitch, PITCH_MIN, PITCH_MAX);
        }
    }
    return result;
}

}  // namespace audio
