/*
 * Computes volume, centre of mass and inertia tensor at unit density, so mass equals volume and a
 * caller scales both by its density. Sphere, box and capsule sit centred on their own origin,
 * leave the centre at zero and fill only the diagonal through set_diagonal. The surface case sums
 * signed tetrahedra from a reference point and then moves the moments to the centre of mass.
 */
#include "backend/physics/mass_properties.h"

#include <cmath>
#include <numbers>

namespace physics {

namespace {

// Indices 0, 4 and 8 are the diagonal of the row-major tensor; the off-diagonal entries keep their
// initial zero.
void set_diagonal(MassProperties& mp, double xx, double yy, double zz) {
    mp.inertia[0] = xx;
    mp.inertia[4] = yy;
    mp.inertia[8] = zz;
}

}  // namespace

MassProperties sphere_mass_properties(float radius) {
    MassProperties mp;
    const double r = radius;
    const double v = 4.0 / 3.0 * std::numbers::pi * r * r * r;
    mp.volume = static_cast<float>(v);
    // Solid sphere, 2/5 m r²: r = 1 gives v ≈ 4.18879 and i ≈ 1.67552 about every axis.
    const double i = 0.4 * v * r * r;
    set_diagonal(mp, i, i, i);
    return mp;
}

MassProperties box_mass_properties(const Vec3& h) {
    MassProperties mp;
    const double x = h.x, y = h.y, z = h.z;
    // h holds half extents, so h = (1, 1, 1) is a 2 by 2 by 2 box with v = 8 and 16/3 about each
    // axis.
    const double v = 8.0 * x * y * z;
    mp.volume = static_cast<float>(v);
    // (m / 12) * (a^2 + b^2) with full lengths a = 2x, b = 2y.
    set_diagonal(mp, v / 3.0 * (y * y + z * z), v / 3.0 * (x * x + z * z),
                 v / 3.0 * (x * x + y * y));
    return mp;
}

MassProperties capsule_mass_properties(float radius, float height) {
    MassProperties mp;
    const double r = radius, h = height;
    const double pi = std::numbers::pi;
    const double vc = pi * r * r * h;              // cylinder
    const double vs = 4.0 / 3.0 * pi * r * r * r;  // both caps
    mp.volume = static_cast<float>(vc + vs);
    // About the long axis the two caps together act as one whole sphere, 2/5 m r².
    const double iy = vc * r * r / 2.0 + vs * 0.4 * r * r;
    // Caps: each hemisphere's own inertia plus its centre offset (3r/8 beyond the cylinder end).
    const double cyl_x = vc * (3.0 * r * r + h * h) / 12.0;
    const double hemi = vs / 2.0;
    const double d = h / 2.0 + 3.0 * r / 8.0;
    // A hemisphere has 2/5 m r² about a diameter of its flat face; subtracting m (3r/8)² moves
    // that to its own centroid before the shift by d.
    const double hemi_own = hemi * (0.4 * r * r - (3.0 * r / 8.0) * (3.0 * r / 8.0));
    const double ix = cyl_x + 2.0 * (hemi_own + hemi * d * d);
    set_diagonal(mp, ix, iy, ix);
    return mp;
}

MassProperties surface_mass_properties(std::span<const Vec3> points,
                                       std::span<const std::uint32_t> triangles) {
    MassProperties mp;
    if (points.empty()) return mp;
    // Reference point inside the cloud keeps the signed tetrahedra small and accurate.
    double ox = 0, oy = 0, oz = 0;
    for (const Vec3& p : points) {
        ox += p.x;
        oy += p.y;
        oz += p.z;
    }
    // A vertex average rather than the true centroid; the signed tetrahedra give the same totals
    // from any reference point.
    ox /= points.size();
    oy /= points.size();
    oz /= points.size();

    double volume = 0, cx = 0, cy = 0, cz = 0;
    double cov[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};  // second moments about the reference point
    // A trailing incomplete triple is ignored and a triangle indexing past the points is skipped.
    // Each triangle with the reference point spans a tetrahedron of signed volume det/6 whose
    // centroid is (a + b + c)/4, the fourth vertex being zero.
    for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
        if (triangles[t] >= points.size() || triangles[t + 1] >= points.size() ||
            triangles[t + 2] >= points.size())
            continue;
        const Vec3& pa = points[triangles[t]];
        const Vec3& pb = points[triangles[t + 1]];
        const Vec3& pc = points[triangles[t + 2]];
        const double a[3] = {pa.x - ox, pa.y - oy, pa.z - oz};
        const double b[3] = {pb.x - ox, pb.y - oy, pb.z - oz};
        const double c[3] = {pc.x - ox, pc.y - oy, pc.z - oz};
        const double det = a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
                           a[2] * (b[0] * c[1] - b[1] * c[0]);
        const double v = det / 6.0;
        volume += v;
        cx += v * (a[0] + b[0] + c[0]) / 4.0;
        cy += v * (a[1] + b[1] + c[1]) / 4.0;
        cz += v * (a[2] + b[2] + c[2]) / 4.0;
        // Covariance of a tetrahedron with one vertex at the origin.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                const double s = a[i] * a[j] + b[i] * b[j] + c[i] * c[j];
                const double si = a[i] + b[i] + c[i];
                const double sj = a[j] + b[j] + c[j];
                cov[3 * i + j] += det / 120.0 * (s + si * sj);
            }
    }
    // A surface enclosing no volume, or a NaN volume, returns the zero-filled result instead of
    // dividing by it.
    if (!(std::fabs(volume) > 1e-12)) return mp;
    if (volume < 0) {  // inward winding: flip every sign
        volume = -volume;
        cx = -cx;
        cy = -cy;
        cz = -cz;
        for (double& e : cov) e = -e;
    }
    const double com[3] = {cx / volume, cy / volume, cz / volume};
    // Move the second moments to the centre of mass, then turn them into an inertia tensor.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) cov[3 * i + j] -= volume * com[i] * com[j];
    // Inertia is trace(C)·I − C; for a unit cube C has 1/12 on the diagonal after the shift,
    // giving 1/6 per axis, the same as box_mass_properties with half extents 0.5.
    const double trace = cov[0] + cov[4] + cov[8];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) mp.inertia[3 * i + j] = (i == j ? trace : 0.0) - cov[3 * i + j];
    mp.volume = static_cast<float>(volume);
    // Adds back the reference point subtracted at the start, returning the centre to the caller's
    // frame.
    mp.centre = {static_cast<float>(com[0] + ox), static_cast<float>(com[1] + oy),
                 static_cast<float>(com[2] + oz)};
    return mp;
}

}  // namespace physics
