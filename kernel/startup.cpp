/*
 * Drives the program from start to exit. run_application creates the core services and repository,
 * registers the module factories with the Kernel, then acquires the core module to init it, run it
 * and shut it down. destroy_kernel deletes the global Kernel instance and then unbinds the
 * interfaces, so it ends every path, including the early return when the core services cannot be
 * created.
 */
#include "kernel/startup.h"

#include "backend/window/window_system.h"
#include "game/target_interface.h"
#include "input/input_interface.h"
#include "kernel/core_interface.h"
#include "kernel/core_services.h"
#include "kernel/debug_gui.h"
#include "kernel/factory.h"
#include "kernel/game_interface.h"
#include "kernel/interfaces.h"
#include "kernel/kernel.h"
#include "kernel/repository.h"
#include "physic/physic_interface.h"
#include "platform/platform_interface.h"
#include "render/render_interface.h"
#include "scene/engine_interface.h"
#include "sound/sound_interface.h"

// Every factory is registered with the same trailing flag, and each string name is the key that
// acquire_interface later looks up, as run_application does with "CoreInterface".
void register_modules(Kernel* kernel) {
    // Registration results are not looked at: the second "Debug GUI" is
    // refused, and its factory deleted, by design.
    kernel->register_interface("Debug GUI", new ObjectFactory<DebugGui>(), true);
    kernel->register_interface("CoreInterface", new ObjectFactory<CoreInterface>(), true);
    kernel->register_interface("PlatformInterface", new ObjectFactory<PlatformInterface>(), true);
    kernel->register_interface("InputInterface", new ObjectFactory<InputInterface>(), true);
    kernel->register_interface("SoundInterface", new ObjectFactory<SoundInterface>(), true);
    kernel->register_interface("RenderInterface", new ObjectFactory<RenderInterface>(), true);
    kernel->register_interface("PhysicInterface", new ObjectFactory<PhysicInterface>(), true);
    kernel->register_interface("GameInterface", new ObjectFactory<GameInterface>(), true);
    kernel->register_interface("TargetInterface", new ObjectFactory<TargetInterface>(), true);
    kernel->register_interface("Zorel Engine", new ObjectFactory<EngineInterface>(), true);
}

void destroy_kernel() {
    delete g_kernel_instance;
    g_kernel_instance = nullptr;
    // The module pointers are cleared only after the Kernel, and with it every module, has been
    // deleted.
    unbind_interfaces();
}

// The status is 1 when the core services fail or init fails. When "CoreInterface" cannot be
// acquired, nothing runs and the status stays 0.
int run_application(Kernel* kernel, void* instance, const char* mode) {
    Repository* repository = nullptr;
    // On failure no module is registered; the message box comes before teardown, and the Kernel is
    // still destroyed before the process answers 1.
    if (!create_core_services(kernel, &repository, instance)) {
        window::message_box(ARCHIVE_MISSING_CAPTION, ARCHIVE_MISSING_TEXT);
        destroy_kernel();
        return 1;
    }
    register_modules(kernel);
    const RunMode run_mode = run_mode_from_string(mode);

    int status = 0;
    auto* core = static_cast<CoreInterface*>(kernel->acquire_interface("CoreInterface"));
    if (core != nullptr) {
        // A loop after a failed init would drive modules that never came up.
        if (core->init(kernel, run_mode) == RESULT_OK)
            core->run();
        else
            status = 1;
        // shutdown is called whether init succeeded or not, so a partial bring-up is wound down as
        // well.
        core->shutdown();
    }
    destroy_kernel();
    return status;
}
