/*
 * Maps an SDK-style physics interface onto Bullet: an Sdk owns a material table shared by every
 * scene and builds each scene's Bullet world. Its constructor installs process-wide Bullet
 * callbacks, so contact friction and restitution come from the materials of the actors involved.
 * An actor is found through the collision object's user pointer, and its material through
 * Sdk::material. Because the callbacks and gDeactivationTime are Bullet globals, constructing an
 * Sdk changes them for every Bullet world in the process.
 */
#include "backend/physics/sdk.h"

#include <BulletCollision/Gimpact/btGImpactCollisionAlgorithm.h>

#include "backend/physics/detail/impl.h"

extern btScalar gDeactivationTime;

namespace physics {

namespace {

// Objects with no actor in their user pointer get a default-constructed material; it is static so
// the returned reference outlives the call.
const MaterialDesc& material_of(const btCollisionObject* obj) {
    static const MaterialDesc fallback;
    auto* actor = static_cast<const Actor*>(obj->getUserPointer());
    if (!actor) return fallback;
    // An index past the table resolves to material 0 inside Sdk::material.
    return actor->impl->sdk->material(actor->material_index());
}

// The SDK's combine rules in place of Bullet's (product of restitutions, geometric mean of
// frictions). Bullet has one friction coefficient; the dynamic one is used.
btScalar combined_friction(const btCollisionObject* a, const btCollisionObject* b) {
    const MaterialDesc& ma = material_of(a);
    const MaterialDesc& mb = material_of(b);
    return combine_values(ma.dynamic_friction, ma.friction_combine, mb.dynamic_friction,
                          mb.friction_combine);
}

// Mirrors combined_friction, with restitution values and their combine modes.
btScalar combined_restitution(const btCollisionObject* a, const btCollisionObject* b) {
    const MaterialDesc& ma = material_of(a);
    const MaterialDesc& mb = material_of(b);
    return combine_values(ma.restitution, ma.restitution_combine, mb.restitution,
                          mb.restitution_combine);
}

// Smooths contacts on the inner edges of triangle meshes, so rolling bodies do not hop at seams.
bool contact_added(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int part0, int index0,
                   const btCollisionObjectWrapper* w1, int part1, int index1) {
    // The edge adjuster takes the triangle's wrapper first, so the argument order is swapped when
    // the triangle is w0.
    if (w1->getCollisionShape()->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE)
        btAdjustInternalEdgeContacts(cp, w1, w0, part1, index1);
    else if (w0->getCollisionShape()->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE)
        btAdjustInternalEdgeContacts(cp, w0, w1, part0, index0);
    return true;
}

}  // namespace

Sdk::Sdk() {
    // Entry 0 must exist before any lookup, because material() falls back to front().
    materials.emplace_back();  // the default material
    gCalculateCombinedFrictionCallback = &combined_friction;
    gCalculateCombinedRestitutionCallback = &combined_restitution;
    gContactAddedCallback = &contact_added;
    // Bodies fall asleep after this long below their sleep velocities (the SDK's wake counter).
    gDeactivationTime = 0.4f;
}

// Scenes are torn down in the body, while every other member is still alive.
Sdk::~Sdk() { scenes.clear(); }

Scene* Sdk::create_scene(const SceneDesc& desc) {
    std::unique_ptr<Scene> scene(new Scene());
    Scene::Impl& s = *scene->impl;
    s.sdk = this;
    s.config = std::make_unique<btDefaultCollisionConfiguration>();
    s.dispatcher = std::make_unique<ContactDispatcher>(s.config.get());
    // Registers GImpact's algorithm on this scene's dispatcher so GImpact mesh shapes get
    // collision pairs.
    btGImpactCollisionAlgorithm::registerAlgorithm(s.dispatcher.get());
    s.pair_cache = std::make_unique<PairCache>();
    s.broadphase = std::make_unique<btDbvtBroadphase>(s.pair_cache.get());
    s.solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    s.world = std::make_unique<World>(s.dispatcher.get(), s.broadphase.get(), s.solver.get(),
                                      s.config.get());
    s.world->setGravity(to_bt(desc.gravity));
    btContactSolverInfo& info = s.world->getSolverInfo();
    info.m_numIterations = 10;
    // The SDK bounces only above about 2 m/s of closing speed.
    info.m_restitutionVelocityThreshold = 2.0f;
    // Clearing randomised ordering makes the solver visit constraints in the same order every run.
    info.m_solverMode &= ~SOLVER_RANDMIZE_ORDER;
    s.world->setForceUpdateAllAabbs(false);
    Scene::Impl* impl = &s;
    // The raw pointer stays valid because the scene is owned by this Sdk's vector until
    // destruction.
    s.world->after_moving = [impl] { impl->project_joints(); };
    // A zero or negative step becomes 1/60 s; a zero iteration count becomes 8.
    s.step = desc.max_time_step > 0 ? desc.max_time_step : 1.0f / 60.0f;
    s.max_iterations = desc.max_iterations ? desc.max_iterations : 8;
    scenes.push_back(std::move(scene));
    return scenes.back().get();
}

std::uint16_t Sdk::create_material(const MaterialDesc& desc) {
    // Indices must fit in 16 bits: with 65535 entries nothing is added and 0 (the default) is
    // returned; with 65534 the new entry gets index 65534.
    if (materials.size() >= 0xFFFF) return 0;
    materials.push_back(desc);
    return static_cast<std::uint16_t>(materials.size() - 1);
}

void Sdk::set_default_material(const MaterialDesc& desc) { materials.front() = desc; }

const MaterialDesc& Sdk::material(std::uint16_t index) const {
    // An out-of-range index yields the default material rather than failing.
    return index < materials.size() ? materials[index] : materials.front();
}

}  // namespace physics
