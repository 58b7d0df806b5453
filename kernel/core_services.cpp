/*
 * Creates and registers the Repository and Debug GUI through the kernel, switches the Repository
 * to the archive and opens it, and adds the default variables; *out is set before any check, so
 * the caller holds the Repository even when the archive fails to open.
 */
#include "kernel/core_services.h"

#include "kernel/debug_gui.h"
#include "kernel/factory.h"
#include "kernel/kernel.h"
#include "kernel/repository.h"

bool create_core_services(Kernel* kernel, Repository** out, void* instance) {
    if (kernel == nullptr) return false;
    kernel->register_interface("Repository", new ObjectFactory<Repository>(), true);
    kernel->register_interface("Debug GUI", new ObjectFactory<DebugGui>(), true);
    auto* repository = static_cast<Repository*>(kernel->acquire_interface("Repository"));
    if (out != nullptr) *out = repository;
    if (repository == nullptr) return false;
    repository->USE_BOD = true;
    repository->archive_name = ARCHIVE_FILE_NAME;
    if (repository->USE_BOD && repository->archive.open(repository->archive_name) < 0) return false;
    repository->add_default_variables(instance);
    return true;
}
