#include "backend/gpu/model_vertices.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <unordered_map>

#include "backend/gpu/fnv_hash.h"
#include "backend/gpu/vector_maths.h"

namespace gpu {
namespace {

bool is_special(Vector3 a) {
    return !std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(a.z);
}

// Corners whose normals point the same way (cosine at least this) share a smoothing group ...
constexpr float SAME_NORMAL = 0.9999f;
// ... when their texture directions differ by less than 45 degrees.
const float SMOOTH_LIMIT = std::cos(45.0f * 0.0174532925f);
// Corners closer than this share of the model's bounding diagonal are at the same place.
constexpr float SAME_PLACE = 1e-4f;
// The direction the corners are sorted along to find neighbours quickly.
constexpr double SORT_AXIS[3] = {0.8523, 0.0020, 0.5231};
// Neighbours looked at for one corner: a real model has a few dozen corners
// at one place (the pole of a sphere); the limit keeps a file with thousands
// at one place from costing quadratic time.
constexpr std::size_t SMOOTH_SCAN = 512;

// One triangle's texture directions at each corner: the tangent along +u,
// the binormal along +v, each made perpendicular to the corner's normal; the
// binormal then also leans away from the tangent by the tangent's
// unnormalised length. That last step is not a true orthogonalisation, but it
// is the shading every model of ours was made with, so it stays.
void face_tangents(ModelVertex* c) {
    const Vector3 v = sub(c[1].position, c[0].position), w = sub(c[2].position, c[0].position);
    float sx = c[1].u - c[0].u, sy = c[1].v - c[0].v;
    float tx = c[2].u - c[0].u, ty = c[2].v - c[0].v;
    const float direction = (tx * sy - ty * sx) < 0.0f ? -1.0f : 1.0f;
    // All three corners at one texture coordinate: take the texture's own axes.
    if (sx * ty == sy * tx) {
        sx = 0;
        sy = 1;
        tx = 1;
        ty = 0;
    }
    const Vector3 tangent{(w.x * sy - v.x * ty) * direction, (w.y * sy - v.y * ty) * direction,
                          (w.z * sy - v.z * ty) * direction};
    const Vector3 binormal{(-w.x * sx + v.x * tx) * direction, (-w.y * sx + v.y * tx) * direction,
                           (-w.z * sx + v.z * tx) * direction};
    for (int k = 0; k < 3; ++k) {
        const Vector3 n = c[k].normal;
        const Vector3 t_flat = sub(tangent, scale(n, dot(tangent, n)));
        const Vector3 b_flat =
            sub(sub(binormal, scale(n, dot(binormal, n))), scale(t_flat, dot(binormal, t_flat)));
        Vector3 t = normalized(t_flat);
        Vector3 b = normalized(b_flat);
        // One direction lost (a corner normal along it): rebuild it from the other.
        const bool bad_t = is_special(t), bad_b = is_special(b);
        if (bad_t && !bad_b) t = normalized(cross(n, b));
        if (bad_b && !bad_t) b = normalized(cross(t, n));
        c[k].tangent = t;
        c[k].binormal = b;
    }
}

}  // namespace

void compute_tangent_frames(std::vector<ModelVertex>& corners) {
    const std::size_t count = corners.size() - corners.size() % 3;
    if (count == 0) return;
    for (std::size_t f = 0; f < count; f += 3) face_tangents(&corners[f]);

    Vector3 lo = corners[0].position, hi = lo;
    for (std::size_t i = 0; i < count; ++i) {
        const Vector3 p = corners[i].position;
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    const float radius = length(sub(hi, lo)) * SAME_PLACE;
    const float radius_squared = radius * radius;

    // Corners sorted along one axis: neighbours of a corner lie in a window
    // around its own key (a little wider than the radius, so no rounding
    // drops one; the distance test decides).
    std::vector<std::pair<double, std::uint32_t>> sorted(count);
    for (std::size_t i = 0; i < count; ++i) {
        const Vector3 p = corners[i].position;
        sorted[i] = {p.x * SORT_AXIS[0] + p.y * SORT_AXIS[1] + p.z * SORT_AXIS[2],
                     std::uint32_t(i)};
    }
    std::sort(sorted.begin(), sorted.end());
    const double window = double(radius) * 1.01 + 1e-30;

    std::vector<bool> done(count, false);
    std::vector<std::uint32_t> group;
    for (std::size_t a = 0; a < count; ++a) {
        if (done[a]) continue;
        const ModelVertex& origin = corners[a];
        const double key = origin.position.x * SORT_AXIS[0] + origin.position.y * SORT_AXIS[1] +
                           origin.position.z * SORT_AXIS[2];
        group.assign(1, std::uint32_t(a));
        auto it = std::lower_bound(sorted.begin(), sorted.end(),
                                   std::pair<double, std::uint32_t>{key - window, 0});
        const auto scan_end =
            sorted.begin() + std::ptrdiff_t(std::min<std::size_t>(
                                 sorted.size(), std::size_t(it - sorted.begin()) + SMOOTH_SCAN));
        for (; it != scan_end && it->first <= key + window; ++it) {
            const std::uint32_t j = it->second;
            const ModelVertex& other = corners[j];
            const Vector3 d = sub(other.position, origin.position);
            if (done[j] || !(dot(d, d) < radius_squared)) continue;
            if (dot(other.normal, origin.normal) < SAME_NORMAL) continue;
            if (dot(other.tangent, origin.tangent) < SMOOTH_LIMIT) continue;
            if (dot(other.binormal, origin.binormal) < SMOOTH_LIMIT) continue;
            // The corner itself passes too, and so counts twice in its own group.
            group.push_back(j);
            done[j] = true;
        }
        Vector3 tangent, binormal;
        for (std::uint32_t i : group) {
            tangent = add(tangent, corners[i].tangent);
            binormal = add(binormal, corners[i].binormal);
        }
        tangent = normalized(tangent);
        binormal = normalized(binormal);
        for (std::uint32_t i : group) {
            corners[i].tangent = tangent;
            corners[i].binormal = binormal;
        }
    }
}

namespace {

// Corners this close in every value (normal, texture coordinate, tangent,
// binormal: the length of the difference) weld, so that rounding alone
// never splits a vertex.
constexpr float WELD_EPSILON = 1e-5f;
// Distinct vertices kept at one position before a corner stops looking for
// its twin among them: a real model has a few dozen at most (the pole of a
// sphere), and the limit keeps a hostile file from costing quadratic time.
constexpr std::size_t WELD_SCAN = 256;

bool close(Vector3 a, Vector3 b) {
    const Vector3 d = sub(a, b);
    return !(dot(d, d) > WELD_EPSILON * WELD_EPSILON);
}

bool same_vertex(const ModelVertex& a, const ModelVertex& b) {
    const float du = a.u - b.u, dv = a.v - b.v;
    return close(a.normal, b.normal) && !(du * du + dv * dv > WELD_EPSILON * WELD_EPSILON) &&
           close(a.tangent, b.tangent) && close(a.binormal, b.binormal);
}

// Positions weld only when equal; -0 and 0 are the same place.
struct PositionKey {
    std::uint32_t bits[3];
    bool operator==(const PositionKey& o) const {
        return bits[0] == o.bits[0] && bits[1] == o.bits[1] && bits[2] == o.bits[2];
    }
};

PositionKey key_of(Vector3 p) {
    auto bits = [](float f) { return f == 0.0f ? 0u : float_bits(f); };
    return {{bits(p.x), bits(p.y), bits(p.z)}};
}

struct PositionKeyHash {
    std::size_t operator()(const PositionKey& k) const {
        return fnv1a_words(k.bits, 3);
    }
};

}  // namespace

void weld_corners(const std::vector<ModelVertex>& corners, std::vector<ModelVertex>& vertices,
                  std::vector<std::uint32_t>& indices) {
    vertices.clear();
    indices.clear();
    indices.reserve(corners.size());
    // The vertices made so far at each position, in the order they were made.
    std::unordered_map<PositionKey, std::vector<std::uint32_t>, PositionKeyHash> at;
    at.reserve(corners.size());
    for (const ModelVertex& c : corners) {
        std::vector<std::uint32_t>& here = at[key_of(c.position)];
        // The newest twin wins where a corner is close to more than one.
        std::uint32_t match = std::uint32_t(-1);
        for (std::size_t i = here.size(); i > 0 && here.size() - i < WELD_SCAN; --i) {
            if (same_vertex(vertices[here[i - 1]], c)) {
                match = here[i - 1];
                break;
            }
        }
        if (match == std::uint32_t(-1)) {
            match = std::uint32_t(vertices.size());
            vertices.push_back(c);
            here.push_back(match);
        }
        indices.push_back(match);
    }
}

}  // namespace gpu
