/*
 * Gives a dynamic actor its mass, centre of mass and principal inertia from its shapes at a
 * density, or moves only its centre of mass. update_mass_from_shapes reads the actor-frame pose
 * from the body first, then gathers surface-integrated properties for convex and mesh shapes.
 * compute_mass combines those with analytic ones for primitives into com_frame, and place_children
 * re-seats compound children relative to that frame. The body is then put back at the same actor
 * pose, so changing mass never moves the actor visibly.
 */
#include <cmath>

#include "backend/physics/actor.h"
#include "backend/physics/cooking.h"
#include "backend/physics/detail/impl.h"
#include "backend/physics/detail/mass.h"
#include "backend/physics/mass_properties.h"

namespace physics {

namespace {

// Analytic properties for primitives only. A capsule's full height is twice Bullet's half height,
// the distance between cap centres. Convex and mesh shapes get a default value that compute_mass
// replaces with cooked geometry.
MassProperties shape_mass_properties(const ShapeRecord& s) {
    switch (s.kind) {
        case ShapeKind::sphere:
            return sphere_mass_properties(
                static_cast<float>(static_cast<btSphereShape*>(s.shape)->getRadius()));
        case ShapeKind::box: {
            const btVector3 h = static_cast<btBoxShape*>(s.shape)->getHalfExtentsWithMargin();
            return box_mass_properties(from_bt(h));
        }
        case ShapeKind::capsule: {
            auto* c = static_cast<btCapsuleShape*>(s.shape);
            return capsule_mass_properties(static_cast<float>(c->getRadius()),
                                           static_cast<float>(2 * c->getHalfHeight()));
        }
        case ShapeKind::convex:
        case ShapeKind::mesh:
        default:
            return MassProperties{};  // filled by the caller from the cooked geometry
    }
}

}  // namespace

// Compound children live in the body's centre-of-mass frame, so each child is com_frame⁻¹ · local;
// with com at (0,1,0) and no rotation, a shape at the actor origin sits at (0,-1,0). Without a
// compound nothing is re-placed.
void place_children(Actor::Impl& a) {
    if (!a.compound) return;
    const btTransform inv = a.com_frame.inverse();
    for (std::size_t i = 0; i < a.shapes.size(); ++i)
        a.compound->updateChildTransform(static_cast<int>(i), inv * a.shapes[i].local, false);
    a.compound->recalculateLocalAabb();
}

// A cooked entry wins only when its volume is positive. Otherwise the analytic one is used. Two
// unit-volume shapes at density 2, centred at (0,0,0) and (2,0,0), give total 4 and com (1,0,0). A
// non-positive or non-finite total returns false and leaves the actor's fields untouched.
bool compute_mass(Actor::Impl& a, float density, std::span<const MassProperties> cooked) {
    double total = 0;
    btVector3 com(0, 0, 0);
    std::vector<MassProperties> props;
    for (std::size_t i = 0; i < a.shapes.size(); ++i) {
        MassProperties mp = (i < cooked.size() && cooked[i].volume > 0)
                                ? cooked[i]
                                : shape_mass_properties(a.shapes[i]);
        props.push_back(mp);
        const double m = double(mp.volume) * density;
        total += m;
        com += (a.shapes[i].local * to_bt(mp.centre)) * btScalar(m);
    }
    if (!(total > 0) || !std::isfinite(total)) return false;
    com /= btScalar(total);

    // Inertia of every shape turned into the actor frame and moved to the common centre.
    double tensor[3][3] = {};
    for (std::size_t i = 0; i < a.shapes.size(); ++i) {
        const double m = double(props[i].volume) * density;
        const btMatrix3x3& r = a.shapes[i].local.getBasis();
        btMatrix3x3 local;
        for (int x = 0; x < 3; ++x)
            for (int y = 0; y < 3; ++y)
                local[x][y] = btScalar(props[i].inertia[3 * x + y] * density);
        const btMatrix3x3 world = r * local * r.transpose();
        const btVector3 d = a.shapes[i].local * to_bt(props[i].centre) - com;
        for (int x = 0; x < 3; ++x)
            for (int y = 0; y < 3; ++y)
                tensor[x][y] += world[x][y] + m * ((x == y ? d.length2() : 0.0) - d[x] * d[y]);
    }
    btMatrix3x3 t(tensor[0][0], tensor[0][1], tensor[0][2], tensor[1][0], tensor[1][1],
                  tensor[1][2], tensor[2][0], tensor[2][1], tensor[2][2]);
    btMatrix3x3 rot;
    rot.setIdentity();
    // Diagonalizing puts the principal axes in rot's columns and the moments on t's diagonal.
    // com_frame takes rot, so the body frame lines up with them.
    t.diagonalize(rot, btScalar(1e-9), 32);

    a.mass = static_cast<float>(total);
    a.inertia = btVector3(t[0][0], t[1][1], t[2][2]);
    a.com_frame = btTransform(rot, com);
    return true;
}

void Actor::update_mass_from_shapes(float density) {
    // Static actors and non-positive or NaN densities are ignored.
    if (!impl->dynamic || !(density > 0)) return;
    // Captured before com_frame changes, so body_from_pose below returns the actor frame to where
    // it was.
    const btTransform pose = impl->pose_from_body();
    std::vector<MassProperties> cooked = cooked_mass_properties(*impl);
    if (!compute_mass(*impl, density, cooked)) return;
    place_children(*impl);
    btRigidBody& b = *impl->body;
    // Kinematic bodies are not given these mass properties here, though impl still records them.
    if (!(impl->flags & BODY_KINEMATIC)) {
        b.setMassProps(impl->mass, impl->inertia);
        b.updateInertiaTensor();
    }
    // The body's AABB is refreshed for its new transform, and the body is activated.
    b.setCenterOfMassTransform(impl->body_from_pose(pose));
    impl->scene->impl->world->updateSingleAabb(&b);
    b.activate(true);
}

// Only com_frame's origin changes; its rotation (principal axes), mass and inertia stay. The
// linear velocity is read before the body's transform is replaced and written back after.
void Actor::set_cmass_local_position(const Vec3& p) {
    if (!impl->dynamic) return;
    const btTransform pose = impl->pose_from_body();
    const btVector3 v = impl->body->getLinearVelocity();
    impl->com_frame.setOrigin(to_bt(p));
    place_children(*impl);
    impl->body->setCenterOfMassTransform(impl->body_from_pose(pose));
    impl->body->setLinearVelocity(v);
    impl->scene->impl->world->updateSingleAabb(impl->body.get());
}

// Entries for primitive shapes stay default-constructed, which sends compute_mass to the analytic
// values.
std::vector<MassProperties> cooked_mass_properties(const Actor::Impl& a) {
    std::vector<MassProperties> out(a.shapes.size());
    for (std::size_t i = 0; i < a.shapes.size(); ++i) {
        const ShapeRecord& s = a.shapes[i];
        if (s.convex)
            out[i] = surface_mass_properties(s.convex->vertices, s.convex->triangles);
        else if (s.mesh)
            out[i] = surface_mass_properties(s.mesh->points, s.mesh->indices);
    }
    return out;
}

}  // namespace physics
