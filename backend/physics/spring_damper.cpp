#include "backend/physics/spring_damper.h"

#include <algorithm>
#include <cmath>

#include "backend/physics/detail/impl.h"

namespace physics {

namespace {

// The share of the maximum force at `amount` on a ramp that saturates at `saturation`; a ramp of
// no length (or a bad one) is saturated at once.
float ramp(float amount, float saturation) {
    if (!(amount > 0.0f)) return 0.0f;
    if (!(saturation > 0.0f)) return 1.0f;
    return std::min(amount / saturation, 1.0f);
}

}  // namespace

float spring_force(const LinearSpring& s, float distance) {
    if (distance > s.relaxed_distance)
        return s.max_stretch_force * ramp(distance - s.relaxed_distance,
                                          s.stretch_saturation_distance - s.relaxed_distance);
    return -s.max_compress_force *
           ramp(s.relaxed_distance - distance, s.relaxed_distance - s.compress_saturation_distance);
}

float damper_force(const LinearDamper& d, float stretching_speed) {
    if (stretching_speed > 0.0f)
        return d.max_stretch_force * ramp(stretching_speed, d.stretch_saturation_velocity);
    return -d.max_compress_force * ramp(-stretching_speed, d.compress_saturation_velocity);
}

SpringDamper::SpringDamper() : impl(std::make_unique<Impl>()) {}
SpringDamper::~SpringDamper() = default;

void SpringDamper::set_linear_spring(const LinearSpring& spring) { impl->spring = spring; }
void SpringDamper::set_linear_damper(const LinearDamper& damper) { impl->damper = damper; }

void SpringDamper::set_bodies(Actor* a, const Vec3& point_a, Actor* b, const Vec3& point_b) {
    impl->attached = false;
    Scene* scene = impl->scene;
    if ((a && !scene->contains(a)) || (b && !scene->contains(b))) return;
    Actor* actors[2] = {a, b};
    const btVector3 points[2] = {to_bt(point_a), to_bt(point_b)};
    for (int i = 0; i < 2; ++i) {
        if (!finite(points[i])) return;
        impl->actor[i] = actors[i];
        // Kept in the body's own frame, so the point rides along with it.
        impl->local[i] = actors[i]
                             ? actors[i]->impl->body->getWorldTransform().inverse() * points[i]
                             : points[i];
    }
    impl->attached = a != nullptr || b != nullptr;
}

Vec3 SpringDamper::point(int i) const { return from_bt(impl->world_point(i)); }

bool SpringDamper::attached() const { return impl->attached; }

btVector3 SpringDamper::Impl::world_point(int i) const {
    if (i < 0 || i > 1) return btVector3(0, 0, 0);
    return actor[i] ? actor[i]->impl->body->getWorldTransform() * local[i] : local[i];
}

void SpringDamper::Impl::apply() {
    if (!attached) return;
    // Forces move only dynamic bodies. Between two sleeping bodies the effector rests with them;
    // a body that moves wakes its sleeping partner. Pushing a body does not wake it, so a body
    // at rest on its springs still falls asleep unless its wake counter keeps it up.
    btRigidBody* bodies[2] = {nullptr, nullptr};
    bool awake = false;
    for (int i = 0; i < 2; ++i) {
        Actor* a = actor[i];
        if (!a || !a->is_dynamic() || a->read_body_flag(BODY_KINEMATIC)) continue;
        bodies[i] = a->impl->body.get();
        awake = awake || bodies[i]->isActive();
    }
    if (!awake) return;
    const btVector3 points[2] = {world_point(0), world_point(1)};
    const btVector3 line = points[1] - points[0];
    const btScalar distance = line.length();
    // Points that meet give the force no direction.
    if (!(distance > SIMD_EPSILON) || !std::isfinite(distance)) return;
    const btVector3 toward_b = line / distance;
    btVector3 speed[2];
    for (int i = 0; i < 2; ++i)
        speed[i] = bodies[i] ? bodies[i]->getVelocityInLocalPoint(
                                   points[i] - bodies[i]->getCenterOfMassPosition())
                             : btVector3(0, 0, 0);
    const float stretching = static_cast<float>((speed[1] - speed[0]).dot(toward_b));
    const float pull =
        spring_force(spring, static_cast<float>(distance)) + damper_force(damper, stretching);
    if (pull == 0.0f || !std::isfinite(pull)) return;
    for (int i = 0; i < 2; ++i) {
        if (!bodies[i]) continue;
        if (!bodies[i]->isActive()) bodies[i]->activate(true);
        push_at(*bodies[i], toward_b * (i == 0 ? pull : -pull), points[i]);
    }
}

}  // namespace physics
