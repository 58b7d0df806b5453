/*
 * Lists each console command with its name and short alias; the toggle-console row has neither, so
 * no typed line ever matches it.
 */
#include "scene/console_command.h"

const ConsoleCommand console_command_table[8] = {
    {COMMAND_CREATE_MATERIAL, "create material ", ""},
    {COMMAND_FULLSCREEN, "fullscreen ", ""},
    {COMMAND_WINDOWED, "windowed ", ""},
    {COMMAND_TOGGLE_CONSOLE, "", ""},
    {COMMAND_LOAD_LEVEL, "load level ", "ll "},
    {COMMAND_DEBUG_PHYSIC, "debug physic ", "dp "},
    {COMMAND_DEBUG_RENDER, "debug render ", "dr "},
    {COMMAND_PAUSE_PHYSIC, "pause physic ", "pp "},
};
