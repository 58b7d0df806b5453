#pragma once
// Private to backend/physics: the Bullet types behind our own. Included only by this folder's
// source files; no header outside backend/physics/detail includes it.

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/CollisionShapes/btTriangleInfoMap.h>
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>

#include "backend/physics/cooking.h"
#include "backend/physics/math.h"

namespace physics {

struct TriangleMesh::Impl {
    std::unique_ptr<btTriangleIndexVertexArray> array;
    std::unique_ptr<btBvhTriangleMeshShape> shape;
    std::unique_ptr<btTriangleInfoMap> info;
};

// False for a vector with an infinite or not-a-number component.
inline bool finite(const btVector3& v) {
    return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}

inline btVector3 to_bt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
inline Vec3 from_bt(const btVector3& v) {
    return {static_cast<float>(v.x()), static_cast<float>(v.y()), static_cast<float>(v.z())};
}
inline btTransform to_bt(const Pose& p) {
    btMatrix3x3 m(p.r[0], p.r[1], p.r[2], p.r[3], p.r[4], p.r[5], p.r[6], p.r[7], p.r[8]);
    return btTransform(m, to_bt(p.t));
}
inline Pose from_bt(const btTransform& t) {
    Pose p;
    const btMatrix3x3& m = t.getBasis();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) p.r[3 * r + c] = static_cast<float>(m[r][c]);
    p.t = from_bt(t.getOrigin());
    return p;
}

}  // namespace physics
