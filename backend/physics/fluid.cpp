// A small smoothed-particle fluid. Each particle carries an equal share of mass; its density is
// the sum of its neighbours' masses weighed by a smoothing kernel, its pressure grows with the
// density above the rest density (only packing pushes: a free surface does not pull), and the
// forces are those of the usual kernels: pressure along the spiky kernel's gradient, viscosity
// along the viscosity kernel's Laplacian. Particles collide with the scene's static shapes by
// casting a ray along each move through Bullet's own queries.
//
// The fluid is small (its particle count is capped), so every pair is visited: no grid, no
// hashing, and an order fixed by the particle indices, which keeps every run the same. The step
// is split into as many fluid steps as the pressure waves need to stay stable.

#include "backend/physics/fluid.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>
#if defined(__SSE2__)
#include <pmmintrin.h>
#endif

#include "backend/physics/detail/impl.h"

namespace physics {

namespace {

constexpr btScalar PI = SIMD_PI;

// Particles whose centres (nearly) coincide push apart along x, so that the pair still
// separates, in an order that does not depend on anything but their indices.
constexpr btScalar COINCIDENT = 1e-6f;

// Fluid steps are kept below this share of the time a pressure wave takes to cross a kernel.
constexpr btScalar WAVE_STEP_SHARE = 0.4f;
constexpr int MAX_FLUID_STEPS = 8;

// Casts against static shapes only: moving bodies do not hold the fluid.
struct StaticRay : btCollisionWorld::ClosestRayResultCallback {
    using ClosestRayResultCallback::ClosestRayResultCallback;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return object && object->isStaticObject() && !object->isKinematicObject();
    }
};

// Velocity differences that viscosity has all but evened out, and kernel weights at the very
// edge of a kernel, fall into the subnormal range, where the processor works some hundred times
// slower; the fluid's sums lose nothing by taking them as zero. Set for the fluid's step only.
class FlushSubnormals {
public:
#if defined(__SSE2__)
    FlushSubnormals() : saved(_mm_getcsr()) {
        _MM_SET_FLUSH_ZERO_MODE(_MM_FLUSH_ZERO_ON);
        _MM_SET_DENORMALS_ZERO_MODE(_MM_DENORMALS_ZERO_ON);
    }
    ~FlushSubnormals() { _mm_setcsr(saved); }

private:
    unsigned saved;
#endif
};

}  // namespace

struct Fluid::Impl {
    std::vector<Vec3> written;  // the positions handed out
    std::vector<btVector3> position, velocity, force;
    std::vector<btScalar> density, pressure;
    // The pairs of particles within a kernel of each other, found by the density pass and used
    // again by the force pass.
    struct Pair {
        std::uint32_t i, j;
        btScalar r2;
    };
    std::vector<Pair> pairs;
    btScalar mass = 0, kernel = 0, rest_density = 0, stiffness = 0, viscosity = 0, damping = 0;
    btScalar restitution = 0, friction = 0, keep_off = 0, max_move = 0;
    btVector3 acceleration{0, 0, 0};
    btScalar poly6 = 0, spiky = 0, laplacian = 0;  // kernel constants

    void densities();
    void forces();
    void move(btCollisionWorld& world, const btVector3& gravity, btScalar dt, btScalar max_speed);
    // Keeps a particle out of the static shapes along its move from `from`.
    void collide(btCollisionWorld& world, std::size_t i, const btVector3& from);
};

Fluid::Fluid() : impl(std::make_unique<Impl>()) {}
Fluid::~Fluid() = default;

const std::vector<Vec3>& Fluid::particles() const { return impl->written; }

Vec3 Fluid::velocity(std::uint32_t particle) const {
    return particle < impl->velocity.size() ? from_bt(impl->velocity[particle]) : Vec3{};
}

bool init_fluid(Fluid& fluid, const FluidDesc& d) {
    auto positive = [](float v) { return v > 0.0f && std::isfinite(v); };
    auto sound = [](float v) { return v >= 0.0f && std::isfinite(v); };
    if (!positive(d.rest_particles_per_metre) || !positive(d.rest_density) ||
        !positive(d.kernel_radius_multiplier) || !sound(d.stiffness) || !sound(d.viscosity) ||
        !sound(d.damping) || !sound(d.static_restitution) || !sound(d.static_friction) ||
        !sound(d.collision_distance_multiplier) || !positive(d.motion_limit_multiplier) ||
        !finite(to_bt(d.external_acceleration)))
        return false;
    Fluid::Impl& f = *fluid.impl;
    const btScalar spacing = 1.0f / d.rest_particles_per_metre;
    f.mass = d.rest_density * spacing * spacing * spacing;
    f.kernel = d.kernel_radius_multiplier * spacing;
    f.rest_density = d.rest_density;
    f.stiffness = d.stiffness;
    f.viscosity = d.viscosity;
    f.damping = d.damping;
    f.restitution = std::min(d.static_restitution, 1.0f);
    f.friction = std::min(d.static_friction, 1.0f);
    f.keep_off = d.collision_distance_multiplier * spacing;
    f.max_move = d.motion_limit_multiplier * spacing;
    f.acceleration = to_bt(d.external_acceleration);
    const btScalar h = f.kernel, h3 = h * h * h, h6 = h3 * h3, h9 = h6 * h3;
    f.poly6 = 315.0f / (64.0f * PI * h9);
    f.spiky = 45.0f / (PI * h6);
    f.laplacian = 45.0f / (PI * h6);
    for (const Vec3& p : d.particles) {
        if (f.position.size() >= d.max_particles) break;
        const btVector3 at = to_bt(p);
        if (!finite(at)) continue;
        f.position.push_back(at);
    }
    const std::size_t n = f.position.size();
    f.velocity.assign(n, btVector3(0, 0, 0));
    f.force.assign(n, btVector3(0, 0, 0));
    f.density.assign(n, 0);
    f.pressure.assign(n, 0);
    f.written.resize(n);
    for (std::size_t i = 0; i < n; ++i) f.written[i] = from_bt(f.position[i]);
    return true;
}

void Fluid::Impl::densities() {
    const std::size_t n = position.size();
    const btScalar h2 = kernel * kernel;
    std::fill(density.begin(), density.end(), mass * poly6 * h2 * h2 * h2);  // each its own
    pairs.clear();
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j) {
            const btScalar r2 = (position[j] - position[i]).length2();
            if (r2 >= h2) continue;
            pairs.push_back({static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(j), r2});
            const btScalar q = h2 - r2;
            const btScalar w = mass * poly6 * q * q * q;
            density[i] += w;
            density[j] += w;
        }
    for (std::size_t i = 0; i < n; ++i)
        pressure[i] = std::max<btScalar>(0, stiffness * (density[i] - rest_density));
}

void Fluid::Impl::forces() {
    std::fill(force.begin(), force.end(), btVector3(0, 0, 0));
    for (const Pair& pair : pairs) {
        const std::uint32_t i = pair.i, j = pair.j;
        // Every density holds at least the particle's own share, so it is never 0.
        if (!(density[i] > 0) || !(density[j] > 0)) continue;
        const btScalar r = std::sqrt(pair.r2);
        const btVector3 away =
            r > COINCIDENT ? (position[j] - position[i]) / r : btVector3(1, 0, 0);
        const btScalar edge = kernel - r;
        // Pressure pushes i away from j and j away from i.
        const btScalar push = mass * (pressure[i] + pressure[j]) * 0.5f * spiky * edge * edge;
        force[i] -= away * (push / density[j]);
        force[j] += away * (push / density[i]);
        // Viscosity pulls each toward the other's velocity.
        const btVector3 drag = (velocity[j] - velocity[i]) * (viscosity * mass * laplacian * edge);
        force[i] += drag / density[j];
        force[j] -= drag / density[i];
    }
}

void Fluid::Impl::collide(btCollisionWorld& world, std::size_t i, const btVector3& from) {
    btVector3& p = position[i];
    const btVector3 path = p - from;
    const btScalar length = path.length();
    if (!(length > COINCIDENT)) return;
    // The ray reaches past the move by the distance kept from shapes.
    const btVector3 to = p + path * (keep_off / length);
    StaticRay ray(from, to);
    // Bullet's default cast misses a surface when the ray starts within the shape's margin of
    // it, which is where a particle resting on a floor sits; the GJK cast does not.
    ray.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    world.rayTest(from, to, ray);
    if (!ray.hasHit()) return;
    btVector3 normal = ray.m_hitNormalWorld;
    if (!(normal.length2() > COINCIDENT)) return;
    normal.normalize();
    p = ray.m_hitPointWorld + normal * keep_off;
    btVector3& v = velocity[i];
    const btScalar into = v.dot(normal);
    if (into >= 0) return;
    const btVector3 along = v - normal * into;
    v = along * (1.0f - friction) - normal * (into * restitution);
}

void Fluid::Impl::move(btCollisionWorld& world, const btVector3& gravity, btScalar dt,
                       btScalar max_speed) {
    const std::size_t n = position.size();
    const btScalar keep = std::exp(-damping * dt);
    for (std::size_t i = 0; i < n; ++i) {
        const btVector3 from = position[i];
        const btVector3 old_velocity = velocity[i];
        const btVector3 pushed = density[i] > 0 ? force[i] / density[i] : btVector3(0, 0, 0);
        btVector3 v = velocity[i] + (pushed + gravity + acceleration) * dt;
        v *= keep;
        const btScalar speed = v.length();
        if (speed > max_speed) v *= max_speed / speed;
        velocity[i] = v;
        position[i] = from + v * dt;
        collide(world, i, from);
        if (!finite(position[i]) || !finite(velocity[i])) {
            // Nothing above should give this; should it, the particle stays where it was.
            position[i] = from;
            velocity[i] = finite(old_velocity) ? old_velocity : btVector3(0, 0, 0);
        }
    }
}

void step_fluid(Fluid& fluid, btDiscreteDynamicsWorld& world, float dt) {
    Fluid::Impl& f = *fluid.impl;
    if (f.position.empty() || !(dt > 0)) return;
    // A pressure wave crosses a kernel in kernel / sqrt(stiffness); the steps stay well within.
    int steps = 1;
    if (f.stiffness > 0) {
        const btScalar wave = f.kernel / std::sqrt(f.stiffness);
        steps = static_cast<int>(std::ceil(dt / (WAVE_STEP_SHARE * wave)));
        steps = std::clamp(steps, 1, MAX_FLUID_STEPS);
    }
    const btScalar h = dt / steps;
    const btVector3 gravity = world.getGravity();
    [[maybe_unused]] const FlushSubnormals flush;
    // The motion limit holds for the scene's whole step.
    const btScalar max_speed = f.max_move / dt;
    for (int s = 0; s < steps; ++s) {
        f.densities();
        f.forces();
        f.move(world, gravity, h, max_speed);
    }
    for (std::size_t i = 0; i < f.position.size(); ++i) f.written[i] = from_bt(f.position[i]);
}

}  // namespace physics
