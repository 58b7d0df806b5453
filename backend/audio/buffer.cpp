/*
 * Implements a buffer whose PCM memory the mixer reads as a ring. Every field the output thread
 * reads (playing, looping, position, volume, frequency, the active 3D settings and the ring bytes)
 * changes only under the mixer's lock. lock and unlock work through a private staging copy, and
 * the 3D setters write a pending copy first. Duplicates share the memory vector, so bytes
 * committed through one buffer are heard from all of them.
 */
#include "backend/audio/buffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "backend/audio/mixer.h"

namespace audio {

// Frames counts whole frames only. For example, 10 bytes of 16-bit stereo (block_align 4) give 2
// frames, and the last 2 bytes never play. The mixer checks that bytes is at least block_align, so
// frames is at least 1.
Buffer::Buffer(Mixer& mixer, std::shared_ptr<std::vector<std::uint8_t>> memory,
               const WaveFormat& format, std::uint32_t flags)
    : mixer(mixer),
      memory(std::move(memory)),
      format(format),
      flags(flags),
      bytes(static_cast<std::uint32_t>(this->memory->size())),
      frames(bytes / format.block_align),
      frequency(format.samples_per_sec) {}

Buffer::~Buffer() = default;

std::uint32_t Buffer::add_ref() {
    std::lock_guard<std::mutex> guard(mixer.lock);
    return ++references;
}

// The count drops under the mixer's lock, but removal runs after that lock is released, because
// Mixer::remove takes the same lock. left is a local, so it can still be returned once the object
// is gone.
std::uint32_t Buffer::release() {
    std::uint32_t left;
    {
        std::lock_guard<std::mutex> guard(mixer.lock);
        left = --references;
    }
    if (left == 0) {
        mixer.remove(this);  // deletes this
    }
    return left;
}

Result Buffer::lock(std::uint32_t offset, std::uint32_t count, void** region1,
                    std::uint32_t* bytes1, void** region2, std::uint32_t* bytes2,
                    std::uint32_t lock_flags) {
    if (region1 == nullptr || bytes1 == nullptr) {
        return Result::invalid_param;
    }
    if ((lock_flags & LOCK_ENTIRE_BUFFER) != 0) {
        offset = 0;
        count = bytes;
    }
    // Only one lock may be open at a time. A range may wrap but not exceed the ring: with bytes
    // 1000, offset 900 and count 200, the first region is 100 bytes from 900 and the second is 100
    // bytes from 0.
    if (locked || offset >= bytes || count == 0 || count > bytes) {
        return Result::invalid_param;
    }
    std::uint32_t first = std::min(count, bytes - offset);
    std::uint32_t second = count - first;
    if (second != 0 && (region2 == nullptr || bytes2 == nullptr)) {
        return Result::invalid_param;
    }
    // The caller writes into a staging copy; unlock moves it into the ring under
    // the mixer's lock, so the output thread never sees a half-written region.
    if (staging.size() < count) {
        staging.resize(count);
    }
    {
        // The staging copy starts with the ring's current bytes, so any part the caller leaves
        // unwritten is committed unchanged.
        std::lock_guard<std::mutex> guard(mixer.lock);
        std::memcpy(staging.data(), memory->data() + offset, first);
        if (second != 0) {
            std::memcpy(staging.data() + first, memory->data(), second);
        }
    }
    locked = true;
    lock_offset = offset;
    lock_bytes1 = first;
    lock_bytes2 = second;
    *region1 = staging.data();
    *bytes1 = first;
    if (region2 != nullptr) {
        *region2 = second != 0 ? staging.data() + first : nullptr;
    }
    if (bytes2 != nullptr) {
        *bytes2 = second;
    }
    return Result::ok;
}

Result Buffer::unlock(void* region1, std::uint32_t bytes1, void* region2, std::uint32_t bytes2) {
    // Unlock needs the exact pointers lock handed out; any other pointer, or an unlock without a
    // lock, fails and commits nothing.
    if (!locked || region1 != staging.data()) {
        return Result::invalid_param;
    }
    if (bytes2 != 0 && region2 != staging.data() + lock_bytes1) {
        return Result::invalid_param;
    }
    // Larger sizes are cut to the locked ones. Smaller sizes commit only the start of each region.
    std::uint32_t first = std::min(bytes1, lock_bytes1);
    std::uint32_t second = std::min(bytes2, lock_bytes2);
    {
        std::lock_guard<std::mutex> guard(mixer.lock);
        std::memcpy(memory->data() + lock_offset, staging.data(), first);
        if (second != 0) {
            std::memcpy(memory->data(), staging.data() + lock_bytes1, second);
        }
    }
    locked = false;
    return Result::ok;
}

Result Buffer::play(std::uint32_t play_flags) {
    std::lock_guard<std::mutex> guard(mixer.lock);
    // The position is left alone, so a stopped buffer resumes where it stopped.
    playing = true;
    looping = (play_flags & PLAY_LOOPING) != 0;
    return Result::ok;
}

Result Buffer::stop() {
    std::lock_guard<std::mutex> guard(mixer.lock);
    playing = false;
    return Result::ok;
}

std::uint32_t Buffer::get_status() const {
    std::lock_guard<std::mutex> guard(mixer.lock);
    std::uint32_t status = 0;
    if (playing) {
        status |= STATUS_PLAYING;
        if (looping) {
            status |= STATUS_LOOPING;
        }
    }
    return status;
}

Result Buffer::get_current_position(std::uint32_t* play_cursor,
                                    std::uint32_t* write_cursor) const {
    std::lock_guard<std::mutex> guard(mixer.lock);
    std::uint32_t frame = static_cast<std::uint32_t>(position >> 32);
    std::uint32_t play_byte = frame * format.block_align;
    if (play_cursor != nullptr) {
        *play_cursor = play_byte;
    }
    if (write_cursor != nullptr) {
        std::uint32_t write_byte = play_byte;
        if (playing && frames != 0) {
            // The output has taken up to one period ahead of the play cursor, at
            // this buffer's own pace; writes behind that point come too late.
            std::uint64_t lead = (static_cast<std::uint64_t>(mixer.lead_frames) * frequency +
                                  mixer.rate - 1) /
                                 mixer.rate;
            // The lead is capped at frames - 1 so the write cursor cannot wrap onto the play
            // cursor. Example: lead_frames 1024 on a 44100 Hz mixer for a 22050 Hz buffer gives
            // ceil(1024*22050/44100) = 512 frames; with block_align 2 that puts the cursor 1024
            // bytes ahead, modulo the ring.
            lead = std::min<std::uint64_t>(lead, frames - 1);
            write_byte = static_cast<std::uint32_t>((frame + lead) % frames) * format.block_align;
        }
        *write_cursor = write_byte;
    }
    return Result::ok;
}

Result Buffer::set_current_position(std::uint32_t offset) {
    if (offset >= bytes) {
        return Result::invalid_param;
    }
    std::lock_guard<std::mutex> guard(mixer.lock);
    // The offset is rounded down to a frame and the fraction is cleared. An offset inside a
    // trailing partial frame resets the position to 0.
    std::uint32_t frame = offset / format.block_align;
    position = frame < frames ? static_cast<std::uint64_t>(frame) << 32 : 0;
    return Result::ok;
}

Result Buffer::set_volume(std::int32_t value) {
    if (value < VOLUME_MIN || value > VOLUME_MAX) {
        return Result::invalid_param;
    }
    std::lock_guard<std::mutex> guard(mixer.lock);
    volume = value;
    return Result::ok;
}

std::int32_t Buffer::get_volume() const {
    std::lock_guard<std::mutex> guard(mixer.lock);
    return volume;
}

Result Buffer::set_frequency(std::uint32_t hz) {
    // FREQUENCY_ORIGINAL (0) restores the format's own rate.
    if (hz == FREQUENCY_ORIGINAL) {
        hz = format.samples_per_sec;
    } else if (hz < FREQUENCY_MIN || hz > FREQUENCY_MAX) {
        return Result::invalid_param;
    }
    std::lock_guard<std::mutex> guard(mixer.lock);
    frequency = hz;
    return Result::ok;
}

std::uint32_t Buffer::get_frequency() const {
    std::lock_guard<std::mutex> guard(mixer.lock);
    return frequency;
}

Result Buffer::set_3d(std::uint32_t apply, void (*change)(Params3D&, const void*),
                      const void* value) {
    // A buffer without BUFFER_CTRL_3D, or a bad apply value, gives invalid_call rather than
    // invalid_param.
    if (!has_3d() || (apply != APPLY_IMMEDIATE && apply != APPLY_DEFERRED)) {
        return Result::invalid_call;
    }
    // The pending copy is main-thread state and changes without the lock. A deferred change
    // reaches the active copy only when Listener::commit_deferred_settings copies every buffer's
    // pending settings.
    change(pending_3d, value);
    if (apply == APPLY_IMMEDIATE) {
        std::lock_guard<std::mutex> guard(mixer.lock);
        change(active_3d, value);
    }
    return Result::ok;
}

Result Buffer::set_position(const Vec3& value, std::uint32_t apply) {
    return set_3d(
        apply, [](Params3D& p, const void* v) { p.position = *static_cast<const Vec3*>(v); },
        &value);
}

Result Buffer::set_velocity(const Vec3& value, std::uint32_t apply) {
    return set_3d(
        apply, [](Params3D& p, const void* v) { p.velocity = *static_cast<const Vec3*>(v); },
        &value);
}

Result Buffer::set_min_distance(float distance, std::uint32_t apply) {
    if (!(distance > 0.0f) || !std::isfinite(distance)) {
        return Result::invalid_param;
    }
    return set_3d(
        apply, [](Params3D& p, const void* v) { p.min_distance = *static_cast<const float*>(v); },
        &distance);
}

Result Buffer::set_max_distance(float distance, std::uint32_t apply) {
    // Unlike the minimum, the maximum may be positive infinity. The two distances are never
    // checked against each other.
    if (!(distance > 0.0f) || std::isnan(distance)) {
        return Result::invalid_param;
    }
    return set_3d(
        apply, [](Params3D& p, const void* v) { p.max_distance = *static_cast<const float*>(v); },
        &distance);
}

Result Buffer::set_mode(std::uint32_t mode, std::uint32_t apply) {
    if (mode != MODE_3D_NORMAL && mode != MODE_3D_DISABLE) {
        return Result::invalid_param;
    }
    return set_3d(
        apply, [](Params3D& p, const void* v) { p.mode = *static_cast<const std::uint32_t*>(v); },
        &mode);
}

Params3D Buffer::get_3d_params() const {
    // This returns what the mixer hears, so deferred changes show only after a commit.
    std::lock_guard<std::mutex> guard(mixer.lock);
    return active_3d;
}

}  // namespace audio
