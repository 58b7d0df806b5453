#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "backend/physics/math.h"

namespace physics {

class ConvexMesh;
class TriangleMesh;

enum class ShapeKind { sphere, box, capsule, convex, mesh };

// One collision shape of an actor. Capsules lie along their local y axis; height is the
// distance between the two cap centres.
struct ShapeDesc {
    ShapeKind kind = ShapeKind::sphere;
    float radius = 0.0f;
    float height = 0.0f;
    Vec3 half_extents;
    Pose local;
    std::shared_ptr<const ConvexMesh> convex;
    std::shared_ptr<const TriangleMesh> mesh;
    std::uint16_t material = 0;
    std::uint16_t group = 0;
    bool visualize = true;
};

// Values below 0 take the SDK-wide defaults.
struct BodyDesc {
    float wake_counter = 0.4f;
    float linear_damping = 0.0f;
    float angular_damping = 0.05f;
    float max_angular_velocity = -1.0f;
    float sleep_linear_velocity = -1.0f;
    float sleep_angular_velocity = -1.0f;
    std::uint32_t flags = 0x100;
    std::uint32_t solver_iterations = 4;
};

// An actor to be made: static without a body, dynamic with one (mass from density and shapes).
class ActorDesc {
public:
    Pose pose;
    std::vector<ShapeDesc> shapes;
    std::optional<BodyDesc> body;
    float density = 0.0f;
    std::uint16_t group = 0;
};

}  // namespace physics
