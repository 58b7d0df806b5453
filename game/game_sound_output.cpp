/*
 * Hands out sound buffers and sets the rolloff factor through the sound module behind g_sound;
 * while that module is absent it gives null and does nothing.
 */
#include "game/game_sound_output.h"

#include "kernel/interfaces.h"
#include "sound/sound_buffer.h"
#include "sound/sound_interface.h"

SoundBufferInterface* ModuleSoundOutput::create_buffer(const std::string& file, std::uint32_t flags,
                                                       std::uint32_t stream_seconds) {
    SoundInterfaceBase* sound = g_sound;
    if (sound == nullptr) return nullptr;
    // The handle that create_buffer returns is turned straight into its buffer through get_buffer.
    SoundBuffer* buffer = sound->get_buffer(sound->create_buffer(file, flags, stream_seconds));
    return buffer;
}

void ModuleSoundOutput::set_rolloff_factor(float factor) {
    SoundInterfaceBase* sound = g_sound;
    if (sound != nullptr) sound->set_rolloff_factor(factor);
}
