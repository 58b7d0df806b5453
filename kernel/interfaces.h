#pragma once

class Kernel;
class EngineInterface;
class TargetInterface;
class DebugGui;
class Repository;
class CoreInterface;
class PlatformInterface;
class GameInterface;
class ModuleInterface;
class InputInterface;
class SoundInterface;
class RenderInterface;
class PhysicInterface;

// Process-wide module pointers; null until bind_interfaces fills them.
extern Kernel* g_kernel;
extern EngineInterface* g_engine;
extern TargetInterface* g_target;
extern DebugGui* g_debug_gui;
extern Repository* g_repository;
extern CoreInterface* g_core;
extern PlatformInterface* g_platform;
extern GameInterface* g_game;
extern ModuleInterface* g_editor;
extern InputInterface* g_input;
extern SoundInterface* g_sound;
extern RenderInterface* g_render;
extern PhysicInterface* g_physic;
extern ModuleInterface* g_network;

// Fills every pointer that is still null from the Kernel's registry; the
// first call therefore creates every registered module.
void bind_interfaces(Kernel* kernel);

// Nulls the pointer filled from that name (and g_kernel when its Kernel
// goes); the Kernel calls it as it deletes each module, so no destructor
// that runs later reaches one that is gone.
void forget_interface(const char* name);

// Clears every pointer; for tests and for the end of a run, so nothing
// reaches a module after the Kernel that owned it is gone.
void unbind_interfaces();
