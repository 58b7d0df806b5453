/*
 * Creates, owns and mixes buffers, kept in a list of owning pointers under one mutex that buffers
 * and the listener also take. render holds that mutex across the whole period. For each playing
 * buffer, mix_buffer turns volume, 3D gains and pitch into a VoiceRun, and mix_run adds it to the
 * stereo output. The new position and playing state are then written back, and the sum is clamped.
 */
#include "backend/audio/mixer.h"

#include <algorithm>
#include <cstring>

#include "backend/audio/output.h"
#include "backend/audio/spatial.h"

namespace audio {
namespace {

constexpr std::uint32_t DEVICE_RATE = 44100;
constexpr std::uint32_t DEVICE_PERIOD_FRAMES = 1024;
constexpr double FIXED_ONE = 4294967296.0;  // 1.0 in 32.32 fixed point

bool valid_format(const WaveFormat& f) {
    if (f.format_tag != FORMAT_PCM || f.channels < 1 || f.channels > 2) {
        return false;
    }
    if (f.bits_per_sample != 8 && f.bits_per_sample != 16) {
        return false;
    }
    // block_align must match the layout exactly: stereo 16-bit needs 4 and mono 8-bit needs 1.
    // This also guarantees it is never zero.
    if (f.block_align != f.channels * f.bits_per_sample / 8) {
        return false;
    }
    return f.samples_per_sec >= FREQUENCY_MIN && f.samples_per_sec <= FREQUENCY_MAX;
}

template <int BITS>
inline float sample_at(const std::uint8_t* p) {
    // 8-bit samples are unsigned around 128, giving -1 to 127/128. 16-bit samples are assembled
    // little-endian whatever the host order.
    if constexpr (BITS == 8) {
        return (static_cast<float>(*p) - 128.0f) * (1.0f / 128.0f);
    } else {
        std::int16_t v = static_cast<std::int16_t>(p[0] | (p[1] << 8));
        return static_cast<float>(v) * (1.0f / 32768.0f);
    }
}

struct VoiceRun {
    const std::uint8_t* data;
    std::uint32_t frames;
    std::uint64_t position;
    std::uint64_t step;
    bool looping;
    bool playing;
    float gain_left;
    float gain_right;
};

// Linear interpolation between neighbouring frames; the loop point wraps to the
// first frame, the end of a one-shot holds its last frame.
template <int BITS, int CHANNELS>
void mix_run(VoiceRun& run, float* out, std::uint32_t count) {
    constexpr std::uint32_t stride = CHANNELS * BITS / 8;
    // For mono the right offset is 0, so both sides read the same sample and only the gains
    // differ.
    constexpr std::uint32_t right_offset = CHANNELS == 2 ? BITS / 8 : 0;
    const std::uint64_t total = static_cast<std::uint64_t>(run.frames) << 32;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t index = static_cast<std::uint32_t>(run.position >> 32);
        // The low 32 bits are the fraction towards the next frame. For example, position 5.5 mixes
        // frames 5 and 6 half and half.
        float fraction = static_cast<float>(run.position & 0xFFFFFFFFu) * (1.0f / 4294967296.0f);
        std::uint32_t next = index + 1;
        if (next >= run.frames) {
            next = run.looping ? 0 : index;
        }
        const std::uint8_t* a = run.data + static_cast<std::size_t>(index) * stride;
        const std::uint8_t* b = run.data + static_cast<std::size_t>(next) * stride;
        float la = sample_at<BITS>(a);
        float lb = sample_at<BITS>(b);
        float ra = sample_at<BITS>(a + right_offset);
        float rb = sample_at<BITS>(b + right_offset);
        out[2 * i] += (la + (lb - la) * fraction) * run.gain_left;
        out[2 * i + 1] += (ra + (rb - ra) * fraction) * run.gain_right;
        run.position += run.step;
        // A looping voice keeps its overshoot: with 100 frames, position 100.25 continues at 0.25.
        // A one-shot stops, rewinds to 0, and leaves the rest of the period to other voices.
        if (run.position >= total) {
            if (run.looping) {
                run.position %= total;
            } else {
                run.playing = false;
                run.position = 0;
                return;
            }
        }
    }
}

}  // namespace

Mixer::Mixer(std::uint32_t rate, std::uint32_t lead_frames)
    : rate(rate == 0 ? DEVICE_RATE : rate), lead_frames(lead_frames) {}

Mixer::~Mixer() {
    output.reset();  // the output thread stops before the buffers go
}

std::unique_ptr<Mixer> Mixer::open_output() {
    std::unique_ptr<Mixer> mixer(new Mixer(DEVICE_RATE, DEVICE_PERIOD_FRAMES));
    mixer->output = Output::open(*mixer, DEVICE_RATE, DEVICE_PERIOD_FRAMES);
    return mixer;
}

std::unique_ptr<Mixer> Mixer::create_manual(std::uint32_t rate, std::uint32_t lead_frames) {
    return std::unique_ptr<Mixer>(new Mixer(rate, lead_frames));
}

Result Mixer::create_buffer(const BufferDesc& desc, Buffer** out) {
    if (out == nullptr) {
        return Result::invalid_param;
    }
    *out = nullptr;
    if ((desc.flags & BUFFER_PRIMARY) != 0) {
        return Result::invalid_call;  // the listener is reached directly
    }
    if (desc.format == nullptr || !valid_format(*desc.format)) {
        return Result::bad_format;
    }
    if (desc.bytes < BUFFER_SIZE_MIN || desc.bytes > BUFFER_SIZE_MAX ||
        desc.bytes < desc.format->block_align) {
        return Result::invalid_param;
    }
    // Spatial sound comes from a point: only mono sources can be placed.
    if ((desc.flags & BUFFER_CTRL_3D) != 0 && desc.format->channels != 1) {
        return Result::invalid_param;
    }
    auto memory = std::make_shared<std::vector<std::uint8_t>>(desc.bytes);
    // The new buffer starts with one reference, held by the caller. It is added under the lock
    // because the output thread walks the list.
    std::unique_ptr<Buffer> buffer(new Buffer(*this, std::move(memory), *desc.format, desc.flags));
    *out = buffer.get();
    std::lock_guard<std::mutex> guard(lock);
    buffers.push_back(std::move(buffer));
    ++created;
    return Result::ok;
}

Result Mixer::duplicate_buffer(Buffer* original, Buffer** out) {
    if (out == nullptr) {
        return Result::invalid_param;
    }
    *out = nullptr;
    if (original == nullptr || &original->mixer != this) {
        return Result::invalid_param;
    }
    // The duplicate shares memory, format and flags but starts stopped at frame 0, at full volume,
    // at the format's own frequency and with default 3D settings.
    std::unique_ptr<Buffer> buffer(
        new Buffer(*this, original->memory, original->format, original->flags));
    *out = buffer.get();
    std::lock_guard<std::mutex> guard(lock);
    buffers.push_back(std::move(buffer));
    ++duplicated;
    return Result::ok;
}

std::size_t Mixer::live_buffer_count() const {
    std::lock_guard<std::mutex> guard(lock);
    return buffers.size();
}

void Mixer::remove(Buffer* buffer) {
    // The buffer leaves the list under the lock, and doomed deletes it when this function returns,
    // after the lock is released.
    std::unique_ptr<Buffer> doomed;
    {
        std::lock_guard<std::mutex> guard(lock);
        auto it = std::find_if(buffers.begin(), buffers.end(),
                               [buffer](const std::unique_ptr<Buffer>& b) { return b.get() == buffer; });
        if (it != buffers.end()) {
            doomed = std::move(*it);
            buffers.erase(it);
        }
    }
}

void Mixer::commit_buffers() {
    // The caller must already hold the lock.
    for (auto& buffer : buffers) {
        buffer->active_3d = buffer->pending_3d;
    }
}

void Mixer::render(float* out, std::uint32_t frames) {
    // Voices add into the output, so it starts at zero.
    std::memset(out, 0, sizeof(float) * 2 * frames);
    std::lock_guard<std::mutex> guard(lock);
    for (auto& buffer : buffers) {
        if (buffer->playing) {
            mix_buffer(*buffer, out, frames);
        }
    }
    for (std::uint32_t i = 0; i < 2 * frames; ++i) {
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
    }
}

void Mixer::mix_buffer(Buffer& buffer, float* out, std::uint32_t frames) {
    if (buffer.frames == 0) {
        buffer.playing = false;
        return;
    }
    float gain = volume_gain(buffer.volume);
    VoiceRun run{buffer.memory->data(), buffer.frames, buffer.position, 0, buffer.looping, true,
                 gain, gain};
    float pitch = 1.0f;
    if (buffer.has_3d()) {
        Spatial spatial = spatialise(listener.active, buffer.active_3d,
                                     (buffer.flags & BUFFER_MUTE_3D_AT_MAX_DISTANCE) != 0);
        run.gain_left *= spatial.left;
        run.gain_right *= spatial.right;
        pitch = spatial.pitch;
    }
    // The step is source frames per output frame in 32.32. A 22050 Hz buffer on a 44100 Hz mixer
    // at pitch 1 gives 0.5, or 2^31. The floor of 1 keeps every playing voice moving.
    double step = static_cast<double>(buffer.frequency) * pitch / rate * FIXED_ONE;
    run.step = std::max<std::uint64_t>(1, static_cast<std::uint64_t>(step));

    if (run.gain_left == 0.0f && run.gain_right == 0.0f) {
        // Silent voices still move on, so they stay in time and one-shots end.
        const std::uint64_t total = static_cast<std::uint64_t>(run.frames) << 32;
        // The product is taken in 128 bits because step times frames can exceed 64 bits.
        unsigned __int128 next = static_cast<unsigned __int128>(run.step) * frames + run.position;
        if (next >= total) {
            if (run.looping) {
                run.position = static_cast<std::uint64_t>(next % total);
            } else {
                run.playing = false;
                run.position = 0;
            }
        } else {
            run.position = static_cast<std::uint64_t>(next);
        }
    } else if (buffer.format.bits_per_sample == 8) {
        if (buffer.format.channels == 1) {
            mix_run<8, 1>(run, out, frames);
        } else {
            mix_run<8, 2>(run, out, frames);
        }
    } else if (buffer.format.channels == 1) {
        mix_run<16, 1>(run, out, frames);
    } else {
        mix_run<16, 2>(run, out, frames);
    }
    // Writing back lets cursors and status show where the period ended.
    buffer.position = run.position;
    buffer.playing = run.playing;
}

}  // namespace audio
