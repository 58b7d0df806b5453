/*
 * Holds the process-wide module pointers and the three routines that set and clear them.
 * bind_interfaces sets g_kernel once and fills each null pointer by name from the Kernel.
 * forget_interface clears one pointer by the same name, and unbind_interfaces clears them all, so
 * a later bind acquires them again.
 */
#include "kernel/interfaces.h"

#include <string_view>

#include "kernel/kernel.h"

Kernel* g_kernel = nullptr;
EngineInterface* g_engine = nullptr;
TargetInterface* g_target = nullptr;
DebugGui* g_debug_gui = nullptr;
Repository* g_repository = nullptr;
CoreInterface* g_core = nullptr;
PlatformInterface* g_platform = nullptr;
GameInterface* g_game = nullptr;
ModuleInterface* g_editor = nullptr;
InputInterface* g_input = nullptr;
SoundInterface* g_sound = nullptr;
RenderInterface* g_render = nullptr;
PhysicInterface* g_physic = nullptr;
ModuleInterface* g_network = nullptr;

namespace {

// Only a null pointer is filled, so a repeated bind keeps the pointers it has and asks again only
// for those still null. Needs g_kernel set, which bind_interfaces checks before any call.
template <class T>
void fill(T*& pointer, const char* name) {
    if (pointer == nullptr) pointer = static_cast<T*>(g_kernel->acquire_interface(name));
}

}  // namespace

void bind_interfaces(Kernel* kernel) {
    // A kernel passed once g_kernel is set is ignored; g_kernel_instance is set only while it is
    // still null.
    if (g_kernel == nullptr) {
        g_kernel = kernel;
        if (g_kernel_instance == nullptr) g_kernel_instance = kernel;
    }
    // With no kernel passed and none bound before, nothing is acquired.
    if (g_kernel == nullptr) return;
    // These names must match those in forget_interface, or the pointer filled here is never
    // cleared by name.
    fill(g_engine, "Zorel Engine");
    fill(g_target, "TargetInterface");
    fill(g_debug_gui, "Debug GUI");
    fill(g_repository, "Repository");
    fill(g_core, "CoreInterface");
    fill(g_platform, "PlatformInterface");
    fill(g_game, "GameInterface");
    fill(g_editor, "EditorInterface");
    fill(g_input, "InputInterface");
    fill(g_sound, "SoundInterface");
    fill(g_render, "RenderInterface");
    fill(g_physic, "PhysicInterface");
    fill(g_network, "NetworkInterface");
}

void forget_interface(const char* name) {
    if (name == nullptr) return;
    // An exact, case-sensitive match; an unknown name changes nothing.
    const std::string_view n = name;
    if (n == "Zorel Engine") g_engine = nullptr;
    else if (n == "TargetInterface") g_target = nullptr;
    else if (n == "Debug GUI") g_debug_gui = nullptr;
    else if (n == "Repository") g_repository = nullptr;
    else if (n == "CoreInterface") g_core = nullptr;
    else if (n == "PlatformInterface") g_platform = nullptr;
    else if (n == "GameInterface") g_game = nullptr;
    else if (n == "EditorInterface") g_editor = nullptr;
    else if (n == "InputInterface") g_input = nullptr;
    else if (n == "SoundInterface") g_sound = nullptr;
    else if (n == "RenderInterface") g_render = nullptr;
    else if (n == "PhysicInterface") g_physic = nullptr;
    else if (n == "NetworkInterface") g_network = nullptr;
}

void unbind_interfaces() {
    g_kernel = nullptr;
    g_engine = nullptr;
    g_target = nullptr;
    g_debug_gui = nullptr;
    g_repository = nullptr;
    g_core = nullptr;
    g_platform = nullptr;
    g_game = nullptr;
    g_editor = nullptr;
    g_input = nullptr;
    g_sound = nullptr;
    g_render = nullptr;
    g_physic = nullptr;
    g_network = nullptr;
}
