/*
 * Writes the collision library's per-triangle edge info for a mesh to bytes and reads it back.
 * encode_mesh_cache writes a header, one fixed-size entry per info record and an FNV-1a checksum
 * of all preceding bytes. decode_mesh_cache checks that checksum first, then every header field
 * against the given mesh, and only then fills the map. Writer and Reader store every value least
 * significant byte first.
 */
#include "backend/physics/detail/mesh_cache.h"

#include <cmath>
#include <cstring>

#include "backend/physics/detail/bullet_types.h"

namespace physics {

namespace {

constexpr std::uint8_t MAGIC[4] = {'Z', 'P', 'M', 'C'};
// Magic, version, vertex count, triangle count, 64-bit source hash, six float tolerances and entry
// count: 52 bytes.
constexpr std::size_t HEADER_SIZE = 4 + 4 + 4 + 4 + 8 + 6 * 4 + 4;
// Each entry holds key, flags and three edge angles, 4 bytes each.
constexpr std::size_t ENTRY_SIZE = 5 * 4;
constexpr std::size_t CHECKSUM_SIZE = 8;

constexpr std::uint64_t FNV_OFFSET = 0xcbf29ce484222325ull;
constexpr std::uint64_t FNV_PRIME = 0x100000001b3ull;

// FNV-1a over n bytes, continuing from h.
std::uint64_t fnv1a(std::uint64_t h, const std::uint8_t* data, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        h ^= data[i];
        h *= FNV_PRIME;
    }
    return h;
}

class Writer {
public:
    void u32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void u64(std::uint64_t v) {
        for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void f32(float f) {
        // memcpy carries the float's exact bit pattern, so NaN and -0.0 round-trip unchanged.
        std::uint32_t v;
        std::memcpy(&v, &f, 4);
        u32(v);
    }
    std::vector<std::uint8_t> bytes;
};

// Reads within the span only; after the first short read every value is 0 and ok() is false.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> b) : bytes(b) {}
    std::uint32_t u32() {
        if (!take(4)) return 0;
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= std::uint32_t(bytes[pos - 4 + i]) << (8 * i);
        return v;
    }
    std::uint64_t u64() {
        const std::uint64_t lo = u32();
        const std::uint64_t hi = u32();
        return lo | (hi << 32);
    }
    float f32() {
        const std::uint32_t v = u32();
        float f;
        std::memcpy(&f, &v, 4);
        return f;
    }
    bool ok() const { return good; }
    std::size_t position() const { return pos; }

private:
    bool take(std::size_t n) {
        // pos never exceeds the size, so the subtraction cannot wrap; a failed take leaves pos
        // where it was.
        if (!good || bytes.size() - pos < n) {
            good = false;
            return false;
        }
        pos += n;
        return true;
    }
    std::span<const std::uint8_t> bytes;
    std::size_t pos = 0;
    bool good = true;
};

}  // namespace

std::uint64_t mesh_source_hash(std::span<const Vec3> points,
                               std::span<const std::uint32_t> indices) {
    // Hashes the raw bits of every coordinate and then every index, so 0.0 and -0.0 hash
    // differently.
    std::uint64_t h = FNV_OFFSET;
    Writer w;
    for (const Vec3& p : points) {
        w.f32(p.x);
        w.f32(p.y);
        w.f32(p.z);
    }
    for (std::uint32_t i : indices) w.u32(i);
    return fnv1a(h, w.bytes.data(), w.bytes.size());
}

std::vector<std::uint8_t> encode_mesh_cache(const TriangleMesh& mesh,
                                            const btTriangleInfoMap& info) {
    Writer w;
    w.bytes.insert(w.bytes.end(), std::begin(MAGIC), std::end(MAGIC));
    w.u32(MESH_CACHE_VERSION);
    w.u32(mesh.vertex_count());
    w.u32(mesh.triangle_count());
    w.u64(mesh.source_hash());
    w.f32(info.m_convexEpsilon);
    w.f32(info.m_planarEpsilon);
    w.f32(info.m_equalVertexThreshold);
    w.f32(info.m_edgeDistanceThreshold);
    w.f32(info.m_maxEdgeAngleThreshold);
    w.f32(info.m_zeroAreaThreshold);
    w.u32(static_cast<std::uint32_t>(info.size()));
    for (int i = 0; i < info.size(); ++i) {
        const btTriangleInfo* t = info.getAtIndex(i);
        // Only the key's uid is stored; decoding rebuilds the key from it with btHashInt.
        w.u32(static_cast<std::uint32_t>(info.getKeyAtIndex(i).getUid1()));
        w.u32(static_cast<std::uint32_t>(t->m_flags));
        w.f32(t->m_edgeV0V1Angle);
        w.f32(t->m_edgeV1V2Angle);
        w.f32(t->m_edgeV2V0Angle);
    }
    // The checksum covers everything from the magic through the last entry.
    w.u64(fnv1a(FNV_OFFSET, w.bytes.data(), w.bytes.size()));
    return std::move(w.bytes);
}

bool decode_mesh_cache(const TriangleMesh& mesh, std::span<const std::uint8_t> bytes,
                       btTriangleInfoMap& out) {
    // Anything shorter cannot hold a header and a checksum, even with no entries.
    if (bytes.size() < HEADER_SIZE + CHECKSUM_SIZE) return false;
    if (std::memcmp(bytes.data(), MAGIC, 4) != 0) return false;
    // The checksum first: nothing of a damaged file is interpreted.
    const std::size_t body = bytes.size() - CHECKSUM_SIZE;
    Reader tail(bytes.subspan(body));
    if (tail.u64() != fnv1a(FNV_OFFSET, bytes.data(), body)) return false;

    Reader r(bytes.first(body));
    r.u32();  // magic, checked above
    // A header field that disagrees with the mesh rejects the blob before out is written.
    if (r.u32() != MESH_CACHE_VERSION) return false;
    if (r.u32() != mesh.vertex_count()) return false;
    const std::uint32_t triangles = r.u32();
    if (triangles != mesh.triangle_count()) return false;
    if (r.u64() != mesh.source_hash()) return false;
    float tol[6];
    for (float& t : tol) {
        t = r.f32();
        if (!std::isfinite(t)) return false;
    }
    const std::uint32_t n = r.u32();
    // More entries than triangles is rejected, which also bounds the product on the next line.
    if (!r.ok() || n > triangles) return false;
    // The remaining bytes must be exactly n entries; n = 3 needs 60 bytes between the header and
    // the checksum.
    if (body - r.position() != std::size_t(n) * ENTRY_SIZE) return false;

    out.m_convexEpsilon = tol[0];
    out.m_planarEpsilon = tol[1];
    out.m_equalVertexThreshold = tol[2];
    out.m_edgeDistanceThreshold = tol[3];
    out.m_maxEdgeAngleThreshold = tol[4];
    out.m_zeroAreaThreshold = tol[5];
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::int32_t key = static_cast<std::int32_t>(r.u32());
        btTriangleInfo t;
        t.m_flags = static_cast<int>(r.u32());
        t.m_edgeV0V1Angle = r.f32();
        t.m_edgeV1V2Angle = r.f32();
        t.m_edgeV2V0Angle = r.f32();
        if (!std::isfinite(t.m_edgeV0V1Angle) || !std::isfinite(t.m_edgeV1V2Angle) ||
            !std::isfinite(t.m_edgeV2V0Angle))
            return false;
        out.insert(btHashInt(key), t);
    }
    // The size check above fixed how many bytes remain, so every read succeeds on this path.
    return r.ok();
}

}  // namespace physics
