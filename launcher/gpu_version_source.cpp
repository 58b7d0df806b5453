/*
 * Answers the version check from the gpu layer alone. The diagnostics report 9.0c whenever the
 * device probe succeeds, and the fallback finds no folder and no file versions.
 */
#include "launcher/gpu_version_source.h"

#include "backend/gpu/device_probe.h"

namespace launcher {

bool GpuVersionSource::read_diagnostics(DiagnosticsInfo& info) {
    if (!gpu::probe_device()) return false;
    // The Direct3D level that the gpu layer implements.
    info.major = 9;
    info.minor = 0;
    info.letter = "c";
    return true;
}

bool GpuVersionSource::get_system_directory(std::string&) { return false; }

VersionResult GpuVersionSource::read_file_version(const char* path, std::uint64_t* version) {
    if (!path || !version) return VersionResult::INVALID_ARGUMENT;
    return VersionResult::FAIL;
}

}  // namespace launcher
