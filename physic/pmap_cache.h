#pragma once

#include <string>

namespace physics {
class TriangleMesh;
}

// "<model>.x.pmap": the cache of a mesh's precomputed collision data beside its model.
std::string pmap_file_name(const std::string& model);

// Gives the mesh its precomputed data: from the cache when it checks, otherwise computed in
// memory. Running from loose files, a missing or bad cache file is (re)written; the archive is
// never written.
void apply_pmap_cache(const std::string& model, physics::TriangleMesh& mesh);
