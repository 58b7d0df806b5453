#pragma once

#include <cstdint>

// Flag bits of SoundInterface::create_buffer, kept by every SoundBuffer.
constexpr std::uint32_t SOUND_STREAMING = 1;
constexpr std::uint32_t SOUND_3D = 2;
