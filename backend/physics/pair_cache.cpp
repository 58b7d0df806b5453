/*
 * Refuses Bullet pairs and contact algorithms beyond the scene's budgets, and keeps pairs away
 * from bodies that are leaving the world. PairCache turns a pair away when either proxy has left,
 * when both objects are static, or when the pair budget is full and the pair is new.
 * ContactDispatcher hands back an empty algorithm once the manifold budget is full. Each records
 * the first pair it refused in a Refusal, which the scene reports after the step. Pairs of leaving
 * proxies are removed together in one walk before their bodies leave the world.
 */
#include "backend/physics/detail/pair_cache.h"

#include <BulletCollision/CollisionDispatch/btEmptyCollisionAlgorithm.h>

#include "backend/physics/detail/impl.h"
#include "backend/physics/scene.h"

namespace physics {

namespace {

// Summed over every scene by processAllOverlappingPairs and never reset.
std::uint64_t g_pair_visits = 0;

const btCollisionObject* object_of(const btBroadphaseProxy* proxy) {
    return static_cast<const btCollisionObject*>(proxy->m_clientObject);
}

// Removes the pairs for which `drop` holds, freeing their algorithms and manifolds.
template <class Drop>
void remove_pairs(btOverlappingPairCache& cache, btDispatcher* dispatcher, Drop drop) {
    // Bullet removes each pair for which processOverlap returns true, so the predicate alone
    // decides removal.
    struct Remover : btOverlapCallback {
        explicit Remover(Drop& d) : drop(d) {}
        bool processOverlap(btBroadphasePair& pair) override { return drop(pair); }
        Drop& drop;
    } remover(drop);
    cache.processAllOverlappingPairs(&remover, dispatcher);
}

}  // namespace

std::uint64_t pair_visit_count() { return g_pair_visits; }

void Refusal::note(const btCollisionObject* a, const btCollisionObject* b) {
    // Only the first refusal records its pair; later ones only raise the count, which
    // report_budgets checks.
    if (count++ != 0) return;
    const btCollisionObject* objects[2] = {a, b};
    // An object whose user pointer is null, as for a released actor, leaves its slot's id
    // unchanged.
    for (int i = 0; i < 2; ++i)
        if (const auto* actor = static_cast<const Actor*>(objects[i]->getUserPointer()))
            first_ids[i] = actor->id();
}

btBroadphasePair* PairCache::addOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b) {
    // A proxy that has left gets no new pair between its release and leave_world.
    if (has_left(a) || has_left(b)) return nullptr;
    const btCollisionObject* first = object_of(a);
    const btCollisionObject* second = object_of(b);
    if (first->isStaticObject() && second->isStaticObject()) return nullptr;
    // A pair that already exists passes even at the budget: with 16384 pairs held, re-adding one
    // of them returns it, while a new one is refused.
    if (getNumOverlappingPairs() >= static_cast<int>(MAX_OVERLAPPING_PAIRS) && !findPair(a, b)) {
        refused.note(first, second);
        return nullptr;
    }
    return btHashedOverlappingPairCache::addOverlappingPair(a, b);
}

void PairCache::cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    // Skipped for leaving proxies, whose pairs go in drop_leaving_pairs' single walk rather than
    // one walk per proxy.
    if (!has_left(proxy)) btHashedOverlappingPairCache::cleanProxyFromPairs(proxy, dispatcher);
}

void PairCache::removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy,
                                                      btDispatcher* dispatcher) {
    if (!has_left(proxy))
        btHashedOverlappingPairCache::removeOverlappingPairsContainingProxy(proxy, dispatcher);
}

void PairCache::processAllOverlappingPairs(btOverlapCallback* callback, btDispatcher* dispatcher) {
    g_pair_visits += static_cast<std::uint64_t>(getNumOverlappingPairs());
    btHashedOverlappingPairCache::processAllOverlappingPairs(callback, dispatcher);
}

// leave_world runs this before removing the leaving bodies from the world.
void PairCache::drop_leaving_pairs(btDispatcher* dispatcher) {
    if (leaving.empty()) return;
    remove_pairs(*this, dispatcher, [this](const btBroadphasePair& pair) {
        return leaving.count(pair.m_pProxy0) != 0 || leaving.count(pair.m_pProxy1) != 0;
    });
}

void PairCache::drop_all_pairs(btDispatcher* dispatcher) {
    all_left = true;
    remove_pairs(*this, dispatcher, [](const btBroadphasePair&) { return true; });
}

btCollisionAlgorithm* ContactDispatcher::findAlgorithm(const btCollisionObjectWrapper* a,
                                                       const btCollisionObjectWrapper* b,
                                                       btPersistentManifold* shared_manifold,
                                                       ebtDispatcherQueryType type) {
    // An algorithm handed a manifold to share (a mesh's triangle, made and freed within the
    // step) makes none of its own; closest-point queries keep none.
    if (type == BT_CONTACT_POINT_ALGORITHMS && !shared_manifold &&
        getNumManifolds() >= static_cast<int>(MAX_CONTACT_MANIFOLDS)) {
        // The empty algorithm makes no manifold, so these shapes pass through each other; it comes
        // from the dispatcher's pool like any other algorithm.
        refused.note(a->getCollisionObject(), b->getCollisionObject());
        btCollisionAlgorithmConstructionInfo info;
        info.m_dispatcher1 = this;
        return new (allocateCollisionAlgorithm(sizeof(btEmptyAlgorithm))) btEmptyAlgorithm(info);
    }
    return btCollisionDispatcher::findAlgorithm(a, b, shared_manifold, type);
}

}  // namespace physics
