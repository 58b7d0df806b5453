#pragma once
// Object messages sent through EngineObject::on_message, with param 0.

#include <cstdint>

constexpr std::uint32_t MSG_LEVEL_START = 307;  // once per level start, not on restarts
constexpr std::uint32_t MSG_ACTIVATE = 311;
constexpr std::uint32_t MSG_DEACTIVATE = 312;
