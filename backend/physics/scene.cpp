#include "backend/physics/scene.h"

#include <BulletCollision/Gimpact/btGImpactCollisionAlgorithm.h>
#include <BulletCollision/Gimpact/btGImpactShape.h>
#include <LinearMath/btConvexHullComputer.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "backend/physics/detail/impl.h"
#include "backend/physics/detail/mass.h"
#include "backend/physics/sdk.h"

namespace physics {

namespace {

// A pair counts as touching while one of its contact points is this close or closer.
constexpr btScalar TOUCH_DISTANCE = 0.005f;

// Small margins keep thin boards their real thickness; Bullet's default of 0.04 is thicker than
// many of our boards.
btScalar box_margin(const Vec3& h) {
    const float smallest = std::min({h.x, h.y, h.z});
    return std::min(0.01f, 0.25f * smallest);
}

bool valid(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Bullet collides a hull at its points grown by the margin. The points are first drawn in by that
// margin, so the surface stays where the hull was cooked (a platform's top at its height, not
// 4 mm above it) and only the edges round off. A hull too thin for the full margin takes a
// smaller one: at most a quarter of its inner radius.
constexpr btScalar HULL_MARGIN = 0.004f;
constexpr btScalar HULL_MARGIN_CLAMP = 0.25f;

std::unique_ptr<btCollisionShape> make_hull(const ConvexMesh& convex) {
    std::vector<float> coords;
    coords.reserve(convex.vertices.size() * 3);
    for (const Vec3& v : convex.vertices) coords.insert(coords.end(), {v.x, v.y, v.z});
    btConvexHullComputer inner;
    const btScalar shrink =
        inner.compute(coords.data(), 3 * sizeof(float), static_cast<int>(convex.vertices.size()),
                      HULL_MARGIN, HULL_MARGIN_CLAMP);
    auto hull = std::make_unique<btConvexHullShape>();
    if (shrink > 0 && inner.vertices.size() >= 4) {
        for (int i = 0; i < inner.vertices.size(); ++i) hull->addPoint(inner.vertices[i], false);
        hull->setMargin(shrink);
    } else {
        for (const Vec3& v : convex.vertices) hull->addPoint(to_bt(v), false);
        hull->setMargin(HULL_MARGIN);
    }
    hull->recalcLocalAabb();
    return hull;
}

std::unique_ptr<btCollisionShape> make_shape(const ShapeDesc& s, bool dynamic) {
    switch (s.kind) {
        case ShapeKind::sphere:
            if (!(s.radius > 0) || !std::isfinite(s.radius)) return nullptr;
            return std::make_unique<btSphereShape>(s.radius);
        case ShapeKind::box: {
            if (!valid(s.half_extents) || !(s.half_extents.x > 0) || !(s.half_extents.y > 0) ||
                !(s.half_extents.z > 0))
                return nullptr;
            auto box = std::make_unique<btBoxShape>(to_bt(s.half_extents));
            box->setMargin(box_margin(s.half_extents));
            return box;
        }
        case ShapeKind::capsule:
            if (!(s.radius > 0) || !(s.height >= 0) || !std::isfinite(s.height)) return nullptr;
            return std::make_unique<btCapsuleShape>(s.radius, s.height);
        case ShapeKind::convex:
            if (!s.convex || s.convex->vertices.size() < 4) return nullptr;
            return make_hull(*s.convex);
        case ShapeKind::mesh:
            if (!s.mesh || !s.mesh->impl->array) return nullptr;
            if (dynamic) {
                auto gimpact = std::make_unique<btGImpactMeshShape>(s.mesh->impl->array.get());
                gimpact->setMargin(0.004f);
                gimpact->updateBound();
                return gimpact;
            }
            return nullptr;  // static meshes share the cooked shape
    }
    return nullptr;
}

class LineCollector : public btIDebugDraw {
public:
    explicit LineCollector(DebugSink& s) : sink(s) {}
    void drawLine(const btVector3& from, const btVector3& to, const btVector3& colour) override {
        auto channel = [](btScalar c) {
            return static_cast<std::uint32_t>(std::clamp(c, btScalar(0), btScalar(1)) * 255.0f);
        };
        const std::uint32_t argb = 0xFF000000u | (channel(colour.x()) << 16) |
                                   (channel(colour.y()) << 8) | channel(colour.z());
        sink.line(from_bt(from), from_bt(to), argb);
    }
    void drawContactPoint(const btVector3&, const btVector3&, btScalar, int,
                          const btVector3&) override {}
    void reportErrorWarning(const char*) override {}
    void draw3dText(const btVector3&, const char*) override {}
    void setDebugMode(int mode) override { debug_mode = mode; }
    int getDebugMode() const override { return debug_mode; }

private:
    DebugSink& sink;
    int debug_mode = DBG_DrawWireframe | DBG_DrawConstraints | DBG_DrawConstraintLimits;
};

}  // namespace

void World::integrateTransforms(btScalar time_step) {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        if (!body->isActive() || body->isStaticOrKinematicObject()) continue;
        auto* actor = static_cast<Actor*>(body->getUserPointer());
        if (!actor) continue;
        // The SDK's damping, exp(-d t) for any d >= 0.
        const btScalar lin = std::exp(-actor->linear_damping() * time_step);
        const btScalar ang = std::exp(-actor->angular_damping() * time_step);
        body->setLinearVelocity(body->getLinearVelocity() * lin);
        body->setAngularVelocity(body->getAngularVelocity() * ang);
        const float cap = actor->max_angular_velocity();
        btVector3 w = body->getAngularVelocity() * body->getAngularFactor();
        const btScalar len = w.length();
        if (cap >= 0 && len > cap) w *= cap / len;
        body->setAngularVelocity(w);
        body->setLinearVelocity(body->getLinearVelocity() * body->getLinearFactor());
    }
    btDiscreteDynamicsWorld::integrateTransforms(time_step);
}

void World::removeConstraint(btTypedConstraint* constraint) {
    if (m_constraints.size() == 0 || m_constraints[m_constraints.size() - 1] != constraint) {
        btDiscreteDynamicsWorld::removeConstraint(constraint);
        return;
    }
    m_constraints.pop_back();
    constraint->getRigidBodyA().removeConstraintRef(constraint);
    constraint->getRigidBodyB().removeConstraintRef(constraint);
}

void World::predictUnconstraintMotion(btScalar time_step) {
    step_start.resize(m_nonStaticRigidBodies.size());
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
        step_start[i] = m_nonStaticRigidBodies[i]->getWorldTransform();
    btDiscreteDynamicsWorld::predictUnconstraintMotion(time_step);
}

namespace {

// The angle a body turned from `from` to `to`. Taken from the sine of the half angle, which keeps
// its precision for the small turns of a body at rest where the cosine has none.
btScalar turned_angle(const btTransform& from, const btTransform& to) {
    btQuaternion q;
    (to.getBasis() * from.getBasis().transpose()).getRotation(q);
    const btScalar sine = btVector3(q.x(), q.y(), q.z()).length();
    return 2 * std::atan2(sine, std::fabs(q.w()));
}

// True when the body moved less in the step than its sleep velocities allow. For a free body
// this is the test on its velocities; a body that a projected joint keeps putting back (a rope
// hanging between two posts) keeps a speed from the solver that carries it nowhere, and comes to
// rest all the same.
bool moved_below_sleep_velocities(const btRigidBody& body, const btTransform& start,
                                  btScalar time_step) {
    const btTransform& now = body.getWorldTransform();
    const btScalar linear = body.getLinearSleepingThreshold() * time_step;
    if ((now.getOrigin() - start.getOrigin()).length2() >= linear * linear) return false;
    return turned_angle(start, now) < body.getAngularSleepingThreshold() * time_step;
}

}  // namespace

void World::updateActivationState(btScalar time_step) {
    if (after_moving) after_moving();
    // Bullet's own test, with the distance moved in place of the velocities.
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        const int state = body->getActivationState();
        if (state != ISLAND_SLEEPING && state != DISABLE_DEACTIVATION) {
            const bool rest = i < step_start.size() &&
                              moved_below_sleep_velocities(*body, step_start[i], time_step);
            if (rest) {
                body->setDeactivationTime(body->getDeactivationTime() + time_step);
            } else {
                body->setDeactivationTime(0);
                body->setActivationState(0);
            }
        }
        if (body->wantsSleeping()) {
            if (body->isStaticOrKinematicObject()) {
                body->setActivationState(ISLAND_SLEEPING);
            } else {
                if (body->getActivationState() == ACTIVE_TAG)
                    body->setActivationState(WANTS_DEACTIVATION);
                if (body->getActivationState() == ISLAND_SLEEPING) {
                    body->setAngularVelocity(btVector3(0, 0, 0));
                    body->setLinearVelocity(btVector3(0, 0, 0));
                }
            }
        } else if (body->getActivationState() != DISABLE_DEACTIVATION) {
            body->setActivationState(ACTIVE_TAG);
        }
    }
}

Scene::Scene() : impl(std::make_unique<Impl>()) {
    for (std::uint32_t& row : impl->collide) row = 0xFFFFFFFFu;
}

Scene::~Scene() {
    // Constraints before the bodies they hold, bodies before their shapes. Newest first: each is
    // then the world's last and comes off without a search.
    for (auto j = impl->joints.rbegin(); j != impl->joints.rend(); ++j)
        if ((*j)->impl->attached) impl->world->removeConstraint((*j)->impl->constraint.get());
    impl->joints.clear();
    impl->tear_down();
}

Sdk& Scene::sdk() const { return *impl->sdk; }

void Scene::set_timing(float step, std::uint32_t max_iterations) {
    if (!(step > 0) || !std::isfinite(step)) return;
    impl->step = step;
    impl->max_iterations = std::max<std::uint32_t>(1, max_iterations);
    impl->accumulator = 0;
}

float Scene::step_length() const { return impl->step; }

void Scene::simulate(float dt) {
    impl->leave_world();
    if (dt > 0 && std::isfinite(dt)) {
        impl->accumulator += dt;
        std::uint32_t steps = 0;
        // A hair of tolerance so that a step of exactly the step length is never lost to
        // rounding in the running sum.
        while (impl->accumulator >= impl->step * 0.9999f && steps < impl->max_iterations) {
            impl->accumulator = std::max(0.0f, impl->accumulator - impl->step);
            ++steps;
            impl->wake_moved_kinematics();
            impl->keep_awake(impl->step);
            impl->apply_spring_dampers();
            impl->world->stepSimulation(impl->step, 0, impl->step);
            for (auto& fluid : impl->fluids) step_fluid(*fluid, *impl->world, impl->step);
            impl->scan_contacts();
        }
        // Time beyond the iteration limit is dropped, as the SDK drops it.
        impl->accumulator = std::min(impl->accumulator, impl->step);
    }
    impl->world->clearForces();
    impl->report_budgets();
}

void Scene::set_gravity(const Vec3& g) {
    impl->world->setGravity(to_bt(g));
    for (auto& a : impl->actors)
        if (a->impl->dynamic && (a->impl->flags & BODY_DISABLE_GRAVITY))
            a->impl->body->setGravity(btVector3(0, 0, 0));
}

Vec3 Scene::gravity() const { return from_bt(impl->world->getGravity()); }

void Scene::set_group_collision_flag(std::uint32_t a, std::uint32_t b, bool collide) {
    if (a > 31 || b > 31) return;
    if (collide) {
        impl->collide[a] |= 1u << b;
        impl->collide[b] |= 1u << a;
    } else {
        impl->collide[a] &= ~(1u << b);
        impl->collide[b] &= ~(1u << a);
    }
    // Actors already in the scene take the new table.
    for (auto& actor : impl->actors) {
        impl->remove_body(*actor);
        impl->add_body(*actor);
    }
}

bool Scene::group_collision_flag(std::uint32_t a, std::uint32_t b) const {
    return a > 31 || b > 31 || (impl->collide[a] & (1u << b)) != 0;
}

void Scene::set_actor_group_pair_flags(std::uint32_t a, std::uint32_t b, std::uint32_t flags) {
    if (a > 31 || b > 31) return;
    impl->notify[a][b] = flags;
    impl->notify[b][a] = flags;
}

std::uint32_t Scene::actor_group_pair_flags(std::uint32_t a, std::uint32_t b) const {
    return (a > 31 || b > 31) ? 0 : impl->notify[a][b];
}

void Scene::set_contact_report(ContactSink* sink) { impl->sink = sink; }

void Scene::set_budget_report(BudgetSink* sink) { impl->budget_sink = sink; }

std::uint32_t Scene::pair_count() const {
    return static_cast<std::uint32_t>(impl->pair_cache->getNumOverlappingPairs());
}

std::uint32_t Scene::manifold_count() const {
    return static_cast<std::uint32_t>(impl->dispatcher->getNumManifolds());
}

Actor* Scene::create_actor(const ActorDesc& desc) {
    // A level that follows another takes no pair with the bodies that the old one left.
    impl->leave_world();
    if (desc.shapes.empty()) return nullptr;
    const bool dynamic = desc.body.has_value() && desc.density > 0;
    for (float e : desc.pose.r)
        if (!std::isfinite(e)) return nullptr;
    if (!valid(desc.pose.t)) return nullptr;

    std::unique_ptr<Actor> actor(new Actor());
    Actor::Impl& a = *actor->impl;
    a.scene = this;
    a.sdk = impl->sdk;
    a.id = impl->next_actor_id++;
    a.dynamic = dynamic;
    a.group = std::min<std::uint16_t>(desc.group, 31);

    for (const ShapeDesc& s : desc.shapes) {
        ShapeRecord rec{s.kind, nullptr, to_bt(s.local), s.material, s.convex, s.mesh};
        if (s.kind == ShapeKind::mesh && !dynamic) {
            if (!s.mesh || !s.mesh->impl->shape) return nullptr;
            rec.shape = s.mesh->impl->shape.get();
        } else {
            std::unique_ptr<btCollisionShape> shape = make_shape(s, dynamic);
            if (!shape) return nullptr;
            rec.shape = shape.get();
            a.owned_shapes.push_back(std::move(shape));
        }
        a.shapes.push_back(rec);
    }

    if (dynamic) {
        if (!compute_mass(a, desc.density, cooked_mass_properties(a))) return nullptr;
    } else if (a.shapes.size() == 1) {
        // A single static shape is used directly (a mesh then keeps its seam correction).
        a.com_frame = a.shapes.front().local;
    }
    btCollisionShape* root = nullptr;
    if (dynamic || a.shapes.size() > 1) {
        a.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(a.shapes.size()));
        const btTransform inv = a.com_frame.inverse();
        for (const ShapeRecord& s : a.shapes) a.compound->addChildShape(inv * s.local, s.shape);
        root = a.compound.get();
    } else {
        root = a.shapes.front().shape;
    }

    btRigidBody::btRigidBodyConstructionInfo info(dynamic ? a.mass : 0.0f, nullptr, root,
                                                  dynamic ? a.inertia : btVector3(0, 0, 0));
    info.m_startWorldTransform = a.body_from_pose(to_bt(desc.pose));
    info.m_friction = impl->sdk->material(a.shapes.front().material).dynamic_friction;
    info.m_restitution = impl->sdk->material(a.shapes.front().material).restitution;
    a.body = std::make_unique<btRigidBody>(info);
    a.body->setUserPointer(actor.get());
    if (root->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE)
        a.body->setCollisionFlags(a.body->getCollisionFlags() |
                                  btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    bool visualize = true;
    for (const ShapeDesc& s : desc.shapes) visualize = visualize && s.visualize;
    actor->set_shape_visualization(visualize);

    if (dynamic) {
        const BodyDesc& b = *desc.body;
        a.body->setDeactivationTime(0);
        actor->set_linear_damping(b.linear_damping);
        actor->set_angular_damping(b.angular_damping);
        a.max_angular_velocity = b.max_angular_velocity;
        actor->set_sleep_linear_velocity(b.sleep_linear_velocity);
        actor->set_sleep_angular_velocity(b.sleep_angular_velocity);
    }
    impl->add_body(*actor);
    if (dynamic) {
        const std::uint32_t flags = desc.body->flags & 0xFF;
        if (flags) actor->raise_body_flag(flags);
    }
    impl->members.insert(actor.get());
    impl->actors.push_back(std::move(actor));
    // A body made on a crowded spot may have met the pair budget, also while nothing steps.
    impl->report_budgets();
    return impl->actors.back().get();
}

void Scene::release_actor(Actor* actor) {
    auto it = std::find_if(impl->actors.begin(), impl->actors.end(),
                           [actor](const auto& p) { return p.get() == actor; });
    if (it == impl->actors.end()) return;
    for (auto& j : impl->joints) {
        Joint::Impl& ji = *j->impl;
        if (ji.attached && (ji.actor0 == actor || ji.actor1 == actor)) {
            impl->world->removeConstraint(ji.constraint.get());
            ji.attached = false;
        }
        if (ji.actor0 == actor) ji.actor0 = nullptr;
        if (ji.actor1 == actor) ji.actor1 = nullptr;
    }
    for (auto& e : impl->spring_dampers)
        if (e->impl->actor[0] == actor || e->impl->actor[1] == actor) {
            e->impl->actor[0] = e->impl->actor[1] = nullptr;
            e->impl->attached = false;
        }
    std::erase(impl->kept_awake, actor);
    impl->members.erase(actor);
    const std::uint64_t id = actor->id();
    std::erase_if(impl->touching, [id](const auto& p) { return p.first == id || p.second == id; });
    btRigidBody& body = *actor->impl->body;
    // Nothing may reach the actor through its body any more; the body itself waits.
    body.setUserPointer(nullptr);
    if (btBroadphaseProxy* proxy = body.getBroadphaseHandle()) impl->pair_cache->leave(proxy);
    impl->leaving.push_back(std::move(*it));
    impl->actors.erase(it);
}

bool Scene::contains(const Actor* actor) const { return impl->members.contains(actor); }

std::uint32_t Scene::actor_count() const { return static_cast<std::uint32_t>(impl->actors.size()); }

Fluid* Scene::create_fluid(const FluidDesc& desc) {
    std::unique_ptr<Fluid> fluid(new Fluid());
    if (!init_fluid(*fluid, desc)) return nullptr;
    impl->fluids.push_back(std::move(fluid));
    return impl->fluids.back().get();
}

void Scene::release_fluid(Fluid* fluid) {
    std::erase_if(impl->fluids, [fluid](const auto& f) { return f.get() == fluid; });
}

std::uint32_t Scene::fluid_count() const { return static_cast<std::uint32_t>(impl->fluids.size()); }

SpringDamper* Scene::create_spring_damper() {
    std::unique_ptr<SpringDamper> effector(new SpringDamper());
    effector->impl->scene = this;
    impl->spring_dampers.push_back(std::move(effector));
    return impl->spring_dampers.back().get();
}

std::uint32_t Scene::spring_damper_count() const {
    return static_cast<std::uint32_t>(impl->spring_dampers.size());
}

void Scene::Impl::apply_spring_dampers() {
    for (auto& e : spring_dampers) e->impl->apply();
}

void Scene::Impl::keep_awake(float step) {
    // Bullet would let a body sleep after a while at rest; the SDK's wake counter keeps it
    // awake for as long as it was set to, in simulated time.
    std::erase_if(kept_awake, [step](Actor* a) {
        Actor::Impl& ai = *a->impl;
        ai.body->activate(true);
        ai.wake_counter -= step;
        if (ai.wake_counter > 0.0f) return false;
        ai.wake_counter = 0.0f;
        return true;
    });
}

void Scene::debug_render(DebugSink& sink) {
    impl->leave_world();
    LineCollector collector(sink);
    impl->world->setDebugDrawer(&collector);
    impl->world->debugDrawWorld();
    impl->world->setDebugDrawer(nullptr);
}

void Scene::Impl::add_body(Actor& actor) {
    const std::uint16_t g = actor.impl->group;
    world->addRigidBody(actor.impl->body.get(), int(1u << g), int(collide[g]));
    // Adding resets the body's gravity to the world's.
    if (actor.impl->flags & BODY_DISABLE_GRAVITY) actor.impl->body->setGravity(btVector3(0, 0, 0));
}

void Scene::Impl::remove_body(Actor& actor) { world->removeRigidBody(actor.impl->body.get()); }

void Scene::Impl::leave_world() {
    if (leaving.empty()) return;
    pair_cache->drop_leaving_pairs(dispatcher.get());
    for (auto& actor : leaving) remove_body(*actor);
    pair_cache->forget_leaving();
    leaving.clear();
}

void Scene::Impl::tear_down() {
    pair_cache->drop_all_pairs(dispatcher.get());
    // Bullet's world lets each of its bodies go as it is destroyed, now without a walk over the
    // pairs for each; removing them one by one first would search its body list for each.
    world.reset();
    actors.clear();
    leaving.clear();
}

void Scene::Impl::report_budgets() {
    auto report = [this](Refusal& refused, Budget budget, std::uint32_t limit) {
        if (refused.count == 0 || refused.reported) return;
        refused.reported = true;
        if (!budget_sink) return;
        Actor* pair[2] = {nullptr, nullptr};
        for (int i = 0; i < 2; ++i)
            for (auto& a : actors)
                if (a->id() == refused.first_ids[i]) pair[i] = a.get();
        budget_sink->on_budget_reached(budget, limit, pair[0], pair[1]);
    };
    report(pair_cache->refused, Budget::pairs, MAX_OVERLAPPING_PAIRS);
    report(dispatcher->refused, Budget::manifolds, MAX_CONTACT_MANIFOLDS);
}

void Scene::Impl::wake_moved_kinematics() {
    bool any = false;
    for (auto& a : actors) {
        if (!a->impl->moved) continue;
        any = true;
        a->impl->body->setWorldTransform(a->impl->target);
    }
    if (!any) return;
    // Bullet does not join kinematic bodies into islands, so what rests on a moving one would
    // sleep on; wake it.
    btDispatcher* d = world->getDispatcher();
    for (int i = 0; i < d->getNumManifolds(); ++i) {
        btPersistentManifold* m = d->getManifoldByIndexInternal(i);
        auto* a0 = static_cast<Actor*>(m->getBody0()->getUserPointer());
        auto* a1 = static_cast<Actor*>(m->getBody1()->getUserPointer());
        if (a0 && a0->impl->moved && a1) a1->wake_up();
        if (a1 && a1->impl->moved && a0) a0->wake_up();
    }
    for (auto& a : actors) a->impl->moved = false;
}

void Scene::Impl::scan_contacts() {
    std::set<std::pair<std::uint64_t, std::uint64_t>> now;
    std::vector<std::pair<Actor*, Actor*>> started;
    btDispatcher* d = world->getDispatcher();
    for (int i = 0; i < d->getNumManifolds(); ++i) {
        btPersistentManifold* m = d->getManifoldByIndexInternal(i);
        bool touch = false;
        for (int p = 0; p < m->getNumContacts() && !touch; ++p)
            touch = m->getContactPoint(p).getDistance() <= TOUCH_DISTANCE;
        if (!touch) continue;
        auto* a = static_cast<Actor*>(m->getBody0()->getUserPointer());
        auto* b = static_cast<Actor*>(m->getBody1()->getUserPointer());
        if (!a || !b) continue;
        if (!(notify[a->impl->group][b->impl->group] & NOTIFY_ON_START_TOUCH)) continue;
        const std::pair<std::uint64_t, std::uint64_t> key = std::minmax(a->id(), b->id());
        if (!now.insert(key).second) continue;  // several manifolds of one pair
        if (sink) sink->on_touching(a, b);
        if (!touching.count(key)) started.emplace_back(a, b);
    }
    touching = std::move(now);
    if (sink)
        for (auto& [a, b] : started) sink->on_contact_start(a, b);
}

}  // namespace physics
