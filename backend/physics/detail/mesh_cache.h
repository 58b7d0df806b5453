#pragma once
// Our cache format for the seam information of a cooked triangle mesh. Little-endian:
//   "ZPMC", u32 version, u32 vertex count, u32 triangle count, u64 hash of the cooked input,
//   6 f32 tolerances, u32 entry count, entries {i32 key, i32 flags, f32 angle x3},
//   u64 checksum of every byte before it.
// Anything that does not check (size, version, counts, hash, checksum) is refused.

#include <cstdint>
#include <span>
#include <vector>

#include "backend/physics/math.h"

struct btTriangleInfoMap;

namespace physics {

class TriangleMesh;

constexpr std::uint32_t MESH_CACHE_VERSION = 1;

std::uint64_t mesh_source_hash(std::span<const Vec3> points,
                               std::span<const std::uint32_t> indices);
std::vector<std::uint8_t> encode_mesh_cache(const TriangleMesh& mesh,
                                            const btTriangleInfoMap& info);
bool decode_mesh_cache(const TriangleMesh& mesh, std::span<const std::uint8_t> bytes,
                       btTriangleInfoMap& out);

}  // namespace physics
