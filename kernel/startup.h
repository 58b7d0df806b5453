#pragma once
// The program's start-up and shutdown sequence.

class Kernel;

// Registers every module, brings them up, runs the main loop and tears the
// Kernel down. Answers the process's exit status: 0 after a normal end,
// non-zero when the archive is missing or init failed.
int run_application(Kernel* kernel, void* instance, const char* mode);

// Registers the module factories after the core services, in their order.
void register_modules(Kernel* kernel);

// Deletes the Kernel (and with it every module) and clears the module
// pointers.
void destroy_kernel();
