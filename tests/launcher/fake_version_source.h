#pragma once

#include <map>
#include <optional>
#include <string>

#include "launcher/version_source.h"

// Answers as configured: a diagnostics record or none, a system folder or
// none, and the versions of the files in it.
class FakeVersionSource final : public launcher::VersionSource {
public:
    std::optional<launcher::DiagnosticsInfo> diagnostics;
    std::optional<std::string> system_directory;
    std::map<std::string, std::uint64_t> files;

    bool read_diagnostics(launcher::DiagnosticsInfo& info) override {
        if (!diagnostics) return false;
        info = *diagnostics;
        return true;
    }
    bool get_system_directory(std::string& path) override {
        if (!system_directory) return false;
        path = *system_directory;
        return true;
    }
    launcher::VersionResult read_file_version(const char* path, std::uint64_t* version) override {
        if (!path || !version) return launcher::VersionResult::INVALID_ARGUMENT;
        auto it = files.find(path);
        if (it == files.end()) return launcher::VersionResult::FAIL;
        *version = it->second;
        return launcher::VersionResult::OK;
    }
};
