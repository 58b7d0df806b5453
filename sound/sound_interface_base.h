#pragma once

#include <cstdint>
#include <string>

class SoundBuffer;
struct Vector3;

// The sound module's own abstract base (it is not a ModuleInterface); the
// factory deletes the module through this destructor.
class SoundInterfaceBase {
public:
    virtual ~SoundInterfaceBase() = default;

    virtual std::uint32_t init(void* window) = 0;
    virtual void shutdown() = 0;
    virtual void update() = 0;
    virtual void commit_listener() = 0;
    virtual std::uint32_t create_buffer(std::string file, std::uint32_t flags,
                                        std::uint32_t stream_seconds) = 0;
    virtual void release_buffer(std::uint32_t handle) = 0;
    virtual SoundBuffer* get_buffer(std::uint32_t handle) = 0;
    virtual void set_listener_position(const Vector3* position) = 0;
    virtual void set_listener_orientation(const Vector3* up, const Vector3* front) = 0;
    virtual void set_listener_velocity(const Vector3* velocity) = 0;
    virtual void set_doppler_factor(float factor) = 0;
    virtual void set_rolloff_factor(float factor) = 0;
};
