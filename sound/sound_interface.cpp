/*
 * Runs the sound module: one mixer output and its listener, a map from handles to SoundBuffer
 * objects, a cache of static mixer buffers keyed by file and flags, and a list of released
 * buffers. create_buffer loads or duplicates a buffer and gives it the next handle. release_buffer
 * only queues a buffer; update polls every stream and then deletes each queued buffer once it has
 * stopped playing. drop_buffer keeps the cache's extra reference in step with the buffers that use
 * it. Listener settings are deferred and applied together by commit_listener at the end of update.
 */
#include "sound/sound_interface.h"

#include "backend/audio/mixer.h"
#include "scene/vector3.h"
#include "sound/sound_buffer.h"

namespace {

constexpr std::uint32_t COOPERATIVE_NORMAL = 1;

audio::Vec3 to_vec3(const Vector3& v) { return {v.x, v.y, v.z}; }

}  // namespace

SoundInterface::SoundInterface() = default;

SoundInterface::~SoundInterface() {
    // Normally shut down already; this only makes sure nothing outlives the module.
    shutdown();
}

std::uint32_t SoundInterface::init(void* window) {
    std::uint32_t count = init_device(audio::Mixer::open_output());
    device->set_cooperative_level(window, COOPERATIVE_NORMAL);
    return count;
}

std::uint32_t SoundInterface::init_device(std::unique_ptr<audio::Mixer> output) {
    // Starting again on a new output first tears down every buffer and the cache made on the old
    // one.
    if (device) {
        shutdown();
    }
    device = std::move(output);
    listener = device ? device->get_listener() : nullptr;
    return 1;  // the listener's hold on the primary output
}

std::uint32_t SoundInterface::create_buffer(std::string file, std::uint32_t flags,
                                            std::uint32_t stream_seconds) {
    auto* buffer = new SoundBuffer();
    // Streams are never cached, because each one has its own reader position and refills its own
    // memory.
    if ((flags & SOUND_STREAMING) != 0) {
        buffer->load(device.get(), file, flags, &scratch, &scratch_size, stream_seconds);
    } else {
        auto key = std::make_pair(file, flags);
        auto cached = cache.find(key);
        if (cached == cache.end()) {
            // Only a sound that really loaded is shared; a failed one is tried
            // afresh at the next request.
            if (buffer->load(device.get(), file, flags, &scratch, &scratch_size, stream_seconds)) {
                audio::Buffer* own = buffer->get_device_buffer();
                // The cache takes its own reference so that the shared memory outlives the buffer
                // that loaded it; drop_buffer relies on this extra count.
                own->add_ref();
                cache.emplace(key, own);
            }
        } else {
            buffer->init_duplicate(device.get(), cached->second, file, flags, &scratch,
                                   &scratch_size);
        }
    }
    // Handles start at 1 and go up by one for each request, whether or not the load succeeded.
    std::uint32_t handle = ++last_handle;
    buffers[handle] = buffer;
    buffer->set_handle(handle);
    return handle;
}

void SoundInterface::release_buffer(std::uint32_t handle) {
    auto found = buffers.find(handle);
    if (found == buffers.end()) {
        return;
    }
    // A handle that is already queued is ignored, so a second release cannot queue the same buffer
    // twice and delete it twice.
    for (const ReleaseEntry& entry : release_list) {
        if (entry.handle == handle) {
            return;  // released once already
        }
    }
    SoundBuffer* buffer = found->second;
    // A looping static sound would never go quiet, so it is stopped now. A stream instead loses
    // its loop and is stopped by its own play count at the end of its data.
    if (buffer->is_looping()) {
        if (!buffer->is_streaming()) {
            buffer->stop();
        }
        // A looping stream plays on to the end of its data and stops there.
        buffer->clear_loop();
    }
    release_list.push_back({handle, buffer});
}

SoundBuffer* SoundInterface::get_buffer(std::uint32_t handle) {
    auto found = buffers.find(handle);
    return found == buffers.end() ? nullptr : found->second;
}

void SoundInterface::update() {
    for (auto& [handle, buffer] : buffers) {
        buffer->update_stream();
    }
    // Streams are updated before the list is swept, so a stream that reaches its end this frame is
    // deleted in this same frame.
    for (auto entry = release_list.begin(); entry != release_list.end();) {
        if (entry->buffer->is_playing()) {
            ++entry;
            continue;
        }
        // The handle leaves the map before the buffer is deleted, so from now on get_buffer
        // returns null for it.
        buffers.erase(entry->handle);
        drop_buffer(entry->buffer);
        delete entry->buffer;
        entry = release_list.erase(entry);
    }
    commit_listener();
}

void SoundInterface::drop_buffer(SoundBuffer* buffer) {
    audio::Buffer* own = buffer->get_device_buffer();
    std::uint32_t count = buffer->release();
    // One reference left means only the cache holds it: this buffer made the
    // cache entry. Its duplicates play on; the next request loads anew.
    if (count == 1 && !buffer->is_streaming()) {
        auto cached = cache.find(std::make_pair(buffer->get_file(), buffer->get_flags()));
        // Comparing the pointer makes sure the entry belongs to this buffer and was not made later
        // for the same file and flags.
        if (cached != cache.end() && cached->second == own) {
            cached->second->release();
            cache.erase(cached);
        }
    }
}

void SoundInterface::shutdown() {
    // Buffers that are still playing are dropped as well; the release list only holds pointers
    // that are also in buffers, so clearing it afterwards frees nothing twice.
    for (auto& [handle, buffer] : buffers) {
        drop_buffer(buffer);
        delete buffer;
    }
    buffers.clear();
    release_list.clear();
    // Releases the cache's own reference that create_buffer added.
    for (auto& [key, own] : cache) {
        own->release();
    }
    cache.clear();
    delete[] scratch;
    scratch = nullptr;
    scratch_size = 0;
    // The listener comes from the device, so it is cleared before the device goes.
    listener = nullptr;
    device.reset();
}

void SoundInterface::commit_listener() {
    if (listener != nullptr) {
        listener->commit_deferred_settings();
    }
}

void SoundInterface::set_listener_position(const Vector3* position) {
    if (listener != nullptr && position != nullptr) {
        // Deferred: the setting waits for commit_listener, which update calls once a frame.
        listener->set_position(to_vec3(*position), audio::APPLY_DEFERRED);
    }
}

void SoundInterface::set_listener_orientation(const Vector3* up, const Vector3* front) {
    if (listener != nullptr && up != nullptr && front != nullptr) {
        // The mixer takes front before up, the reverse of this method's parameter order.
        listener->set_orientation(to_vec3(*front), to_vec3(*up), audio::APPLY_DEFERRED);
    }
}

void SoundInterface::set_listener_velocity(const Vector3* velocity) {
    if (listener != nullptr && velocity != nullptr) {
        listener->set_velocity(to_vec3(*velocity), audio::APPLY_DEFERRED);
    }
}

void SoundInterface::set_doppler_factor(float factor) {
    if (listener != nullptr) {
        listener->set_doppler_factor(factor, audio::APPLY_DEFERRED);
    }
}

void SoundInterface::set_rolloff_factor(float factor) {
    if (listener != nullptr) {
        listener->set_rolloff_factor(factor, audio::APPLY_DEFERRED);
    }
}
