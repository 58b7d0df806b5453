// Hanging one body of a physic object on another by four springs with dampers.

#include "backend/physics/actor.h"
#include "backend/physics/scene.h"
#include "backend/physics/spring_damper.h"
#include "kernel/log.h"
#include "physic/physic_desc.h"
#include "physic/physic_object_impl.h"

namespace {

// Each spring pulls its two points toward 2.5 cm apart with a fixed half newton, and its damper
// resists their parting or closing with up to a tenth of one.
constexpr physics::LinearDamper HANGING_DAMPER{0.025f, 0.025f, 0.1f, 0.1f};
constexpr physics::LinearSpring HANGING_SPRING{0.025f, 0.025f, 0.025f, 0.5f, 0.5f};
// The four points on body a, around its position, and how far above each b holds it.
constexpr physics::Vec3 HANGING_POINTS[4] = {
    {0.2f, 0.0f, 0.2f}, {-0.2f, 0.0f, -0.2f}, {0.2f, 0.0f, -0.2f}, {-0.2f, 0.0f, 0.2f}};
constexpr float HANGING_HEIGHT = 0.05f;
// Long enough that body a never falls asleep on its springs.
constexpr float HANGING_WAKE_COUNTER = 1e10f;

}  // namespace

void PhysicObjectImpl::attach_spring_dampers(std::uint32_t index_a, std::uint32_t index_b) {
    physics::Actor* a = primary(index_a);
    physics::Actor* b = primary(index_b);
    if (!a || !b) return;
    physics::Scene* scene = a->scene();
    if (b->scene() != scene) {
        // An effector cannot reach into the scene that is not being stepped.
        morvel::trace::error("spring dampers between bodies of different scenes refused");
        return;
    }
    a->raise_body_flag(physics::BODY_DISABLE_GRAVITY);
    const physics::Vec3 p = a->global_position();
    for (const physics::Vec3& offset : HANGING_POINTS) {
        physics::SpringDamper* effector = scene->create_spring_damper();
        effector->set_linear_damper(HANGING_DAMPER);
        effector->set_linear_spring(HANGING_SPRING);
        const physics::Vec3 at{p.x + offset.x, p.y + offset.y, p.z + offset.z};
        effector->set_bodies(a, at, b, {at.x, at.y + HANGING_HEIGHT, at.z});
    }
    a->wake_up(HANGING_WAKE_COUNTER);
}
