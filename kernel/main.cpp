// The game's entry: runs the engine in game mode whatever the command line
// says.

#include <cstdio>
#include <exception>

#include "backend/window/window_system.h"
#include "kernel/kernel.h"
#include "kernel/log.h"
#include "kernel/standard_streams.h"
#include "kernel/startup.h"

namespace {

// Stands for the program's instance handle: never dereferenced, only
// required to be non-null by the platform.
char g_application_instance;

}  // namespace

int main(int argc, char** argv) {
    (void)argc;
    (void)argv;
    protect_standard_streams();
    // Closing by signal takes the same path as closing the window.
    window::install_quit_signals();
    int status = 1;
    try {
        status = run_application(Kernel::instance(), &g_application_instance, "game");
    } catch (const morvel::trace::error&) {
        // Already reported when it was made; the display is restored below.
        destroy_kernel();
        status = 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zorels: %s\n", e.what());
        destroy_kernel();
        status = 1;
    }
    window::shutdown();
    return status;
}
