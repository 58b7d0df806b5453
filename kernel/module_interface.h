#pragma once

#include <cstdint>

#include "kernel/results.h"

class Kernel;

// Root of every module (but the SoundInterface) and of scene objects, tasks,
// camera controllers, panel holders and renderers. Its operations come first
// in every derived class.
class ModuleInterface {
public:
    virtual ~ModuleInterface() = default;
    virtual std::uint32_t status() { return RESULT_OK; }
    virtual std::uint32_t release() { return RESULT_OK; }
    virtual void bind(Kernel* kernel) { (void)kernel; }
};
