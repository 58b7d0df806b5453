/*
 * Wraps one mixer buffer and the reader that supplies its PCM bytes. load makes a buffer sized for
 * the whole sound, or for stream_seconds of it when streaming, while init_duplicate shares a
 * cached buffer's memory; both leave the buffer null on failure, and every method then returns
 * early. A static sound is filled in both halves at its first play; a stream gets its first half,
 * and update_stream then refills whichever half the write cursor has left, going through a scratch
 * block shared with other buffers. advance_play_position counts the bytes played against the
 * sound's length to loop or stop a stream.
 */
#include "sound/sound_buffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "backend/audio/mixer.h"
#include "kernel/log.h"
#include "scene/vector3.h"
#include "sound/sound_reader.h"

namespace {

// Every buffer can change rate and volume and report its cursors; 3D buffers add positioning on
// top of these.
constexpr std::uint32_t BUFFER_FLAGS = audio::BUFFER_CTRL_FREQUENCY | audio::BUFFER_CTRL_VOLUME |
                                       audio::BUFFER_GET_CURRENT_POSITION2;
constexpr std::uint32_t BUFFER_FLAGS_3D =
    BUFFER_FLAGS | audio::BUFFER_CTRL_3D | audio::BUFFER_MUTE_3D_AT_MAX_DISTANCE;
// Volumes below this go straight to the mixer's minimum, so the logarithm in set_volume never sees
// zero.
constexpr float VOLUME_FLOOR = 0.0001f;

audio::Vec3 to_vec3(const Vector3& v) { return {v.x, v.y, v.z}; }

}  // namespace

SoundBuffer::SoundBuffer() = default;

SoundBuffer::~SoundBuffer() = default;

bool SoundBuffer::load(audio::Mixer* device, std::string name, std::uint32_t buffer_flags,
                       std::uint8_t** scratch_block, std::uint32_t* scratch_bytes,
                       std::uint32_t stream_seconds) {
    file = std::move(name);
    flags = buffer_flags;
    scratch = scratch_block;
    scratch_size = scratch_bytes;
    reader = create_sound_reader(file);
    data_bytes = reader->get_size();
    const audio::WaveFormat* format = reader->get_format();

    // A stream's buffer holds only stream_seconds of data: for example, 16-bit stereo at 44100 Hz
    // is 176400 bytes a second, so 2 seconds make a 352800-byte buffer.
    std::uint64_t size = data_bytes;
    if (is_streaming()) {
        size = static_cast<std::uint64_t>(format->avg_bytes_per_sec) * stream_seconds;
    }
    if (data_bytes == 0) {
        return false;  // the reader has said why
    }
    // The size is checked in 64 bits before it is narrowed, so a long stream time cannot wrap
    // round to a small size.
    if (device == nullptr || size > audio::BUFFER_SIZE_MAX) {
        morvel::trace::error("Cannot make a sound buffer for \"%s\"", file.c_str());
        return false;
    }
    audio::BufferDesc desc;
    desc.flags = (flags & SOUND_3D) != 0 ? BUFFER_FLAGS_3D : BUFFER_FLAGS;
    desc.bytes = static_cast<std::uint32_t>(size);
    desc.format = format;
    audio::Buffer* made = nullptr;
    if (device->create_buffer(desc, &made) != audio::Result::ok) {
        morvel::trace::error("Cannot make a sound buffer for \"%s\"", file.c_str());
        return false;
    }
    buffer = made;
    buffer_bytes = desc.bytes;
    // The scratch block must hold half a buffer because fill_half reads half a buffer at a time;
    // this only grows it, so the largest buffer loaded sets its size.
    if (scratch != nullptr && scratch_size != nullptr && *scratch_size < buffer_bytes / 2) {
        delete[] *scratch;
        *scratch = new std::uint8_t[buffer_bytes / 2];
        *scratch_size = buffer_bytes / 2;
    }
    // Starts from silence, so a half not yet filled plays as quiet.
    clear();
    return true;
}

bool SoundBuffer::init_duplicate(audio::Mixer* device, audio::Buffer* cached, std::string name,
                                 std::uint32_t buffer_flags, std::uint8_t** scratch_block,
                                 std::uint32_t* scratch_bytes) {
    file = std::move(name);
    flags = buffer_flags;
    scratch = scratch_block;
    scratch_size = scratch_bytes;
    reader = create_sound_reader(file);
    audio::Buffer* made = nullptr;
    if (device == nullptr || device->duplicate_buffer(cached, &made) != audio::Result::ok) {
        morvel::trace::error("Cannot make a sound buffer for \"%s\"", file.c_str());
        return false;
    }
    buffer = made;
    // For a static buffer, the buffer's size is the sound's whole length.
    buffer_bytes = data_bytes = buffer->get_bytes();
    return true;
}

// Returns what the mixer buffer's release reports; the sound module reads this to tell whether
// only its cache still holds the memory.
std::uint32_t SoundBuffer::release() {
    destroy_sound_reader(file, reader);
    reader = nullptr;
    std::uint32_t count = 0;
    if (buffer != nullptr) {
        count = buffer->release();
        buffer = nullptr;
    }
    return count;
}

std::uint8_t SoundBuffer::silence() const {
    // 8-bit samples are unsigned: their silence is the middle value.
    return buffer != nullptr && buffer->get_format().bits_per_sample == 8 ? 0x80 : 0x00;
}

void SoundBuffer::clear() {
    if (buffer == nullptr) {
        return;
    }
    void* region = nullptr;
    std::uint32_t bytes = 0;
    // If the lock fails, the contents stay as they were, and nothing is retried.
    if (buffer->lock(0, buffer_bytes, &region, &bytes, nullptr, nullptr, 0) == audio::Result::ok) {
        std::memset(region, silence(), bytes);
        buffer->unlock(region, bytes, nullptr, 0);
    }
}

void SoundBuffer::fill_half(std::uint32_t half) {
    if (buffer == nullptr || reader == nullptr || scratch == nullptr || *scratch == nullptr) {
        return;
    }
    // Recorded first so that update_stream knows which half was filled last and refills the other
    // one.
    last_half = half;
    std::uint32_t h = buffer_bytes / 2;
    // Half 0 starts at byte 0 and half 1 at the midpoint: a 352800-byte buffer has halves of
    // 176400 bytes at offsets 0 and 176400.
    std::uint32_t offset = half == 0 ? 0 : h;
    // A scratch block smaller than a half could not take the read, so the fill is skipped and the
    // half keeps its old bytes.
    if (scratch_size != nullptr && *scratch_size < h) {
        return;
    }
    std::uint8_t* block = *scratch;
    std::uint32_t n = reader->read(block, h);
    // A short read means the sound's end fell inside this half. When the play count has wrapped,
    // the reader restarts and the rest is read from the beginning; otherwise the tail is padded
    // with silence. For example, with h 1000 and n 300, up to 700 more bytes come from the start.
    if (n < h) {
        if (wrapped != 0) {
            reader->reset();
            std::uint32_t m = reader->read(block + n, h - n);
            // Whatever the second read could not supply becomes silence, and wrapped is cleared so
            // that the next short read pads unless the count wraps again.
            std::memset(block + n + m, silence(), h - n - m);
            wrapped = 0;
        } else {
            std::memset(block + n, silence(), h - n);
        }
    }
    write_half(offset, h, block);
}

void SoundBuffer::write_half(std::uint32_t offset, std::uint32_t bytes, const std::uint8_t* source) {
    if (bytes == 0 || buffer == nullptr) {
        return;
    }
    void* region1 = nullptr;
    void* region2 = nullptr;
    std::uint32_t bytes1 = 0;
    std::uint32_t bytes2 = 0;
    // The mixer buffer is circular, so a locked span may come back as two regions, the second one
    // continuing from the buffer's start; the source is copied across both in order.
    if (buffer->lock(offset, bytes, &region1, &bytes1, &region2, &bytes2, 0) != audio::Result::ok) {
        return;
    }
    std::memcpy(region1, source, bytes1);
    if (region2 != nullptr) {
        std::memcpy(region2, source + bytes1, bytes2);
    }
    buffer->unlock(region1, bytes1, region2, bytes2);
}

void SoundBuffer::play(bool looped) {
    if (buffer == nullptr) {
        return;
    }
    loop = looped ? 1 : 0;
    // filled makes the first fill happen only once: a static buffer gets all its data, and a
    // stream gets only its first half, with the second coming from update_stream.
    if (filled == 0) {
        fill_half(0);
        if (!is_streaming()) {
            fill_half(1);
        }
        filled = 1;
    }
    // stop sets rewind, so a play after stop starts again from byte 0 and resets the play count; a
    // stream also rereads its first half from the start of the sound. pause leaves rewind clear,
    // so a play after pause resumes where it was.
    if (rewind != 0) {
        bytes_played = 0;
        last_play_cursor = 0;
        buffer->set_current_position(0);
        if (is_streaming()) {
            reader->reset();
            fill_half(0);
        }
        rewind = 0;
    }
    // A stream always loops in the mixer; its end is found by counting.
    std::uint32_t play_flags = is_streaming() || loop != 0 ? audio::PLAY_LOOPING : 0;
    // A lost buffer has lost its contents. After a successful restore it is refilled, both halves
    // for a static sound and the first half for a stream, and then played again; if the restore
    // fails, the sound stays silent.
    if (buffer->play(play_flags) == audio::Result::buffer_lost) {
        if (buffer->restore() == audio::Result::ok) {
            if (!is_streaming()) {
                reader->reset();
                fill_half(0);
                fill_half(1);
            } else {
                fill_half(0);
            }
            buffer->play(play_flags);
        }
    }
}

void SoundBuffer::stop() {
    if (buffer == nullptr) {
        return;
    }
    buffer->stop();
    // Makes the next play start from the beginning.
    rewind = 1;
    loop = 0;
}

void SoundBuffer::pause() {
    if (buffer != nullptr) {
        buffer->stop();
    }
}

bool SoundBuffer::is_playing() {
    return buffer != nullptr && (buffer->get_status() & audio::STATUS_PLAYING) != 0;
}

bool SoundBuffer::is_looping() { return loop != 0; }

void SoundBuffer::set_volume(float volume) {
    if (buffer == nullptr) {
        return;
    }
    if (!(volume >= VOLUME_FLOOR)) {  // also catches NaN
        buffer->set_volume(audio::VOLUME_MIN);
        return;
    }
    volume = std::min(volume, 1.0f);
    // The volume is stored as 1000·ln(volume), which get_volume inverts with exp. For example, 0.5
    // becomes -693 and 0.0001 becomes -9210, and any value above 1 is capped to 0.
    buffer->set_volume(static_cast<std::int32_t>(1000.0f * std::log(volume)));
}

float SoundBuffer::get_volume() {
    if (buffer == nullptr) {
        return 1.0f;
    }
    // Rounding to whole units makes the result only close to what was set: 0.5 reads back as about
    // 0.50007.
    return std::exp(static_cast<float>(buffer->get_volume()) * 0.001f);
}

void SoundBuffer::set_frequency(std::uint32_t hz) {
    if (buffer == nullptr) {
        return;
    }
    if (hz == 0) {
        buffer->set_frequency(audio::FREQUENCY_ORIGINAL);
        return;
    }
    // Out-of-range rates are pulled to the mixer's limits instead of being refused.
    buffer->set_frequency(std::clamp(hz, audio::FREQUENCY_MIN, audio::FREQUENCY_MAX));
}

std::uint32_t SoundBuffer::get_frequency() { return buffer != nullptr ? buffer->get_frequency() : 0; }

std::uint32_t SoundBuffer::get_sample_rate() {
    if (buffer == nullptr || reader == nullptr) {
        return 0;
    }
    // This is the sound's own rate from its file format, not the rate the mixer is playing at (see
    // get_frequency).
    return reader->get_format()->samples_per_sec;
}

void SoundBuffer::set_position(const Vector3* position) {
    if (buffer != nullptr && is_3d() && position != nullptr) {
        buffer->set_position(to_vec3(*position), audio::APPLY_IMMEDIATE);
    }
}

void SoundBuffer::set_velocity(const Vector3* velocity) {
    if (buffer != nullptr && is_3d() && velocity != nullptr) {
        buffer->set_velocity(to_vec3(*velocity), audio::APPLY_IMMEDIATE);
    }
}

void SoundBuffer::set_min_distance(float distance) {
    if (buffer != nullptr && is_3d()) {
        buffer->set_min_distance(distance, audio::APPLY_IMMEDIATE);
    }
}

void SoundBuffer::set_max_distance(float distance) {
    if (buffer != nullptr && is_3d()) {
        buffer->set_max_distance(distance, audio::APPLY_IMMEDIATE);
    }
}

void SoundBuffer::set_3d_enabled(bool enabled) {
    if (buffer != nullptr && is_3d()) {
        buffer->set_mode(enabled ? audio::MODE_3D_NORMAL : audio::MODE_3D_DISABLE,
                         audio::APPLY_IMMEDIATE);
    }
}

bool SoundBuffer::is_3d() { return (flags & SOUND_3D) != 0; }

void SoundBuffer::reset() {
    set_volume(1.0f);
    // When the reader has a zero format, this gives 0, which set_frequency turns into the original
    // rate.
    set_frequency(get_sample_rate());
    if (is_3d()) {
        Vector3 zero;
        set_position(&zero);
        set_velocity(&zero);
    }
}

std::uint32_t SoundBuffer::get_handle() { return handle; }

void SoundBuffer::update_stream() {
    if (buffer == nullptr || !is_streaming() || !is_playing()) {
        return;
    }
    std::uint32_t play_cursor = 0;
    std::uint32_t write_cursor = 0;
    buffer->get_current_position(&play_cursor, &write_cursor);
    std::uint32_t b = buffer_bytes;
    // A half is refilled while the write cursor is in the second quarter of the half filled last,
    // so the other half is idle. For example, with b 400000, half 1 is refilled when the cursor is
    // in 100000..199999, and half 0 when it is in 300000..399999.
    if (last_half == 0 && write_cursor >= b / 4 && write_cursor < b / 2) {
        fill_half(1);
    } else if (last_half == 1 && write_cursor >= b / 4 + b / 2 && write_cursor < b) {
        fill_half(0);
    }
    // The count is updated on every poll, not only when a half is refilled, so it keeps up with
    // the cursor.
    advance_play_position(play_cursor);
}

void SoundBuffer::advance_play_position(std::uint32_t play_cursor) {
    // The play cursor wraps at the buffer's end, so a smaller cursor means it went round: with a
    // buffer of 1000, a last cursor of 900 and a cursor now of 100, 200 bytes were played.
    std::uint32_t moved = play_cursor >= last_play_cursor
                              ? play_cursor - last_play_cursor
                              : buffer_bytes - last_play_cursor + play_cursor;
    bytes_played += moved;
    last_play_cursor = play_cursor;
    // A looping stream carries the excess into its next pass and sets wrapped, so that fill_half
    // reads on from the start at the sound's end. A non-looping stream stops here, which also
    // makes its next play rewind.
    if (bytes_played >= data_bytes) {
        if (loop != 0) {
            bytes_played -= data_bytes;
            wrapped = 1;
        } else {
            stop();
        }
    }
}
