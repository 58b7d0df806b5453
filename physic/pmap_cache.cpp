/*
 * Gives a triangle mesh its precomputed collision data, reading it from a cache file named after
 * the model, or computing it and, when running from loose files, writing that cache.
 */
#include "physic/pmap_cache.h"

#include <vector>

#include "backend/physics/cooking.h"
#include "kernel/data_file.h"
#include "kernel/file_write.h"
#include "kernel/interfaces.h"
#include "kernel/log.h"
#include "kernel/repository.h"

// For example, "rock" gives "rock.x.pmap".
std::string pmap_file_name(const std::string& model) { return model + ".x.pmap"; }

void apply_pmap_cache(const std::string& model, physics::TriangleMesh& mesh) {
    const std::string name = pmap_file_name(model);
    const bool from_archive = g_repository && g_repository->USE_BOD;
    std::vector<std::uint8_t> bytes;
    const bool found = load_data_file(name, bytes);
    // Returns only when a file was found and the mesh accepted its bytes.
    if (found && mesh.load_cache(bytes)) return;

    if (found)
        morvel::trace::error("Physics cache \"%s\" does not match its model; rebuilt",
                             name.c_str());
    else if (from_archive)
        morvel::trace::error("Physics cache \"%s\" is missing; computed", name.c_str());
    mesh.build_edge_info();
    // When reading from the archive, the computed data stays in memory only.
    if (from_archive) return;

    const std::string path = data_loose_path(name);
    // When there is no loose path, nothing is written.
    if (path.empty()) return;
    const std::vector<std::uint8_t> cache = mesh.save_cache();
    if (!write_whole_file(path, cache.data(), cache.size()))
        morvel::trace::error("Could not write physics cache \"%s\"", name.c_str());
}
