#pragma once
// Private to backend/physics: the overlapping-pair cache and the collision dispatcher of a scene,
// with the budgets that keep bodies piled on one spot from taking memory without bound, and the
// removal of many bodies' pairs in one pass.

#include <unordered_set>

#include "backend/physics/detail/bullet_types.h"

namespace physics {

// The pairs a budget turned away: how many, and the actors of the first, by id (an actor may
// be released before the refusal is reported).
struct Refusal {
    std::uint64_t count = 0;
    std::uint64_t first_ids[2] = {0, 0};
    bool reported = false;

    void note(const btCollisionObject* a, const btCollisionObject* b);
};

// Bullet's hashed pair cache finds the pairs of one proxy by walking every pair, and does so twice
// for each body removed: a scene of n bodies piled on one spot, torn down one body at a time,
// walks n * n * n / 6 pairs. Proxies handed to leave() lose their pairs together in one walk, and
// their own removal then walks nothing.
class PairCache : public btHashedOverlappingPairCache {
public:
    // Pairs of two static bodies are never made, as Bullet's own filter would not make them
    // (neither body ever moves; the dispatcher would never test them). Beyond the budget no new
    // pair is made.
    btBroadphasePair* addOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b) override;

    void cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    void removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy,
                                               btDispatcher* dispatcher) override;
    void processAllOverlappingPairs(btOverlapCallback* callback, btDispatcher* dispatcher) override;

    // The proxy is about to leave the broadphase: it takes no new pair from now on.
    void leave(btBroadphaseProxy* proxy) { leaving.insert(proxy); }
    // Removes every pair of the leaving proxies in one walk.
    void drop_leaving_pairs(btDispatcher* dispatcher);
    // The leaving proxies are gone from the broadphase; their addresses may be reused.
    void forget_leaving() { leaving.clear(); }
    // Every proxy leaves: the scene is being torn down.
    void drop_all_pairs(btDispatcher* dispatcher);

    Refusal refused;

private:
    bool has_left(const btBroadphaseProxy* proxy) const {
        return all_left || leaving.count(const_cast<btBroadphaseProxy*>(proxy)) != 0;
    }

    std::unordered_set<btBroadphaseProxy*> leaving;
    bool all_left = false;
};

// Past the manifold budget a new pair gets an algorithm that makes no contact, and so no manifold:
// Bullet's dispatcher would otherwise make one manifold per touching pair of child shapes, which
// for two compound crates on one spot is hundreds per pair.
class ContactDispatcher : public btCollisionDispatcher {
public:
    using btCollisionDispatcher::btCollisionDispatcher;
    btCollisionAlgorithm* findAlgorithm(const btCollisionObjectWrapper* a,
                                        const btCollisionObjectWrapper* b,
                                        btPersistentManifold* shared_manifold,
                                        ebtDispatcherQueryType type) override;

    Refusal refused;
};

}  // namespace physics
