#pragma once
// Where the game sound manager gets its buffers: the sound module in the
// game, a recording stand-in in tests.

#include <cstdint>
#include <string>

class SoundBufferInterface;

class GameSoundOutput {
public:
    virtual ~GameSoundOutput() = default;
    // A buffer for the data file, or null when there is none to be had.
    virtual SoundBufferInterface* create_buffer(const std::string& file, std::uint32_t flags,
                                                std::uint32_t stream_seconds) = 0;
    virtual void set_rolloff_factor(float factor) = 0;
};

// Forwards to the sound module behind g_sound; gives nothing without one.
class ModuleSoundOutput : public GameSoundOutput {
public:
    SoundBufferInterface* create_buffer(const std::string& file, std::uint32_t flags,
                                        std::uint32_t stream_seconds) override;
    void set_rolloff_factor(float factor) override;
};
