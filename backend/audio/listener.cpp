/*
 * Validates and stores the single listener's settings. Each setter writes the pending copy. An
 * immediate change, or commit_deferred_settings, then copies all of pending into the active copy
 * that the mixer reads under its lock.
 */
#include "backend/audio/listener.h"

#include <cmath>

#include "backend/audio/mixer.h"

namespace audio {
namespace {

bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool valid_apply(std::uint32_t apply) { return apply == APPLY_IMMEDIATE || apply == APPLY_DEFERRED; }

}  // namespace

// The whole pending set is copied, so an immediate change also brings in any deferred listener
// change made before it.
void Listener::apply_change(std::uint32_t apply) {
    if (apply == APPLY_IMMEDIATE) {
        std::lock_guard<std::mutex> guard(mixer.lock);
        active = pending;
    }
}

Result Listener::set_position(const Vec3& position, std::uint32_t apply) {
    if (!valid_apply(apply) || !finite(position)) {
        return Result::invalid_param;
    }
    pending.position = position;
    apply_change(apply);
    return Result::ok;
}

Result Listener::set_velocity(const Vec3& velocity, std::uint32_t apply) {
    if (!valid_apply(apply) || !finite(velocity)) {
        return Result::invalid_param;
    }
    pending.velocity = velocity;
    apply_change(apply);
    return Result::ok;
}

Result Listener::set_orientation(const Vec3& front, const Vec3& up, std::uint32_t apply) {
    if (!valid_apply(apply) || !finite(front) || !finite(up)) {
        return Result::invalid_param;
    }
    pending.front = front;
    pending.up = up;
    apply_change(apply);
    return Result::ok;
}

Result Listener::set_doppler_factor(float factor, std::uint32_t apply) {
    // The range test is negated, so NaN fails too. 0 is accepted.
    if (!valid_apply(apply) || !(factor >= 0.0f && factor <= FACTOR_MAX)) {
        return Result::invalid_param;
    }
    pending.doppler_factor = factor;
    apply_change(apply);
    return Result::ok;
}

Result Listener::set_rolloff_factor(float factor, std::uint32_t apply) {
    if (!valid_apply(apply) || !(factor >= 0.0f && factor <= FACTOR_MAX)) {
        return Result::invalid_param;
    }
    pending.rolloff_factor = factor;
    apply_change(apply);
    return Result::ok;
}

Result Listener::commit_deferred_settings() {
    // Buffers and listener change in one step, so no mixed period hears half of it.
    std::lock_guard<std::mutex> guard(mixer.lock);
    // commit_buffers takes no lock itself and relies on the one held here.
    mixer.commit_buffers();
    active = pending;
    return Result::ok;
}

ListenerParams Listener::get_active() const {
    std::lock_guard<std::mutex> guard(mixer.lock);
    return active;
}

}  // namespace audio
