#pragma once
// Shared pieces of the render tests: a scratch working folder, a Repository
// with the engine's defaults, and small data files written on the spot.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kernel/interfaces.h"
#include "kernel/repository.h"
#include "launcher/settings_file.h"

namespace render_test {

// Runs the test inside a fresh folder, since the render module reads and
// writes files in the working folder.
class ScratchFolder {
public:
    ScratchFolder() {
        saved = std::filesystem::current_path();
        static int serial = 0;
        path = std::filesystem::temp_directory_path() /
               ("zorels_render_" + std::to_string(::getpid()) + "_" + std::to_string(serial++));
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
        std::filesystem::current_path(path);
    }
    ~ScratchFolder() {
        std::filesystem::current_path(saved);
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path;

private:
    std::filesystem::path saved;
};

// A Repository with every default variable, installed as g_repository.
class RepositoryScope {
public:
    RepositoryScope() {
        repository.add_default_variables(nullptr);
        previous = g_repository;
        g_repository = &repository;
    }
    ~RepositoryScope() { g_repository = previous; }
    Repository repository;

private:
    Repository* previous = nullptr;
};

inline void write_file(const std::string& name, const std::string& bytes) {
    std::filesystem::path p(name);
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
    std::ofstream(name, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

inline void write_file(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    write_file(name, std::string(bytes.begin(), bytes.end()));
}

// A "settings.cfg" that asks for `path`, the other fields at their defaults.
inline void write_settings(std::int32_t path) {
    launcher::SettingsFile s;
    s.render_path = path;
    auto bytes = launcher::encode_settings(s);
    write_file("settings.cfg", std::string(bytes.begin(), bytes.end()));
}

// A unit cube centred on the origin whose twelve faces use three materials,
// four faces each, in the text .X form our tools write.
inline std::string cube_model_x() {
    return R"(xof 0302txt 0032
Mesh cube {
 8;
 -0.5;-0.5;-0.5;,
 0.5;-0.5;-0.5;,
 0.5;0.5;-0.5;,
 -0.5;0.5;-0.5;,
 -0.5;-0.5;0.5;,
 0.5;-0.5;0.5;,
 0.5;0.5;0.5;,
 -0.5;0.5;0.5;;
 12;
 3;0,3,2;,
 3;0,2,1;,
 3;4,5,6;,
 3;4,6,7;,
 3;0,1,5;,
 3;0,5,4;,
 3;3,7,6;,
 3;3,6,2;,
 3;0,4,7;,
 3;0,7,3;,
 3;1,2,6;,
 3;1,6,5;;
 MeshMaterialList {
  3;
  12;
  0,0,0,0,1,1,1,1,2,2,2,2;;
  Material {
   1.0;0.0;0.0;1.0;;
   8.0;
   0.0;0.0;0.0;;
   0.0;0.0;0.0;;
   TextureFilename { "red.png"; }
  }
  Material {
   0.0;1.0;0.0;1.0;;
   8.0;
   0.0;0.0;0.0;;
   0.0;0.0;0.0;;
  }
  Material {
   0.0;0.0;1.0;1.0;;
   8.0;
   0.0;0.0;0.0;;
   0.0;0.0;0.0;;
  }
 }
}
)";
}

}  // namespace render_test
