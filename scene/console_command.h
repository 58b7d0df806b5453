#pragma once
// The console commands and engine messages the engine understands.

#include <cstdint>

constexpr std::uint32_t COMMAND_CREATE_MATERIAL = 1;
constexpr std::uint32_t COMMAND_FULLSCREEN = 2;
constexpr std::uint32_t COMMAND_WINDOWED = 3;
constexpr std::uint32_t COMMAND_TOGGLE_CONSOLE = 4;
constexpr std::uint32_t COMMAND_LOAD_LEVEL = 5;
constexpr std::uint32_t COMMAND_DEBUG_PHYSIC = 6;
constexpr std::uint32_t COMMAND_DEBUG_RENDER = 7;
constexpr std::uint32_t COMMAND_PAUSE_PHYSIC = 8;

using EngineCommand = std::uint32_t;

// Every name and alias ends with a blank, so "fullscreen" alone matches nothing.
struct ConsoleCommand {
    std::uint32_t id;
    char name[128];
    char alias[128];
};

extern const ConsoleCommand console_command_table[8];
