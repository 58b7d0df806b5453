#pragma once

#include "launcher/version_source.h"

namespace launcher {

// On this platform the graphics level is the one our gpu layer provides: the
// diagnostics answer 9.0c when it can create its device and nothing when it
// cannot. There is no folder of system libraries with version records, so the
// file probes find nothing.
class GpuVersionSource final : public VersionSource {
public:
    bool read_diagnostics(DiagnosticsInfo& info) override;
    bool get_system_directory(std::string& path) override;
    VersionResult read_file_version(const char* path, std::uint64_t* version) override;
};

}  // namespace launcher
