// Any bytes as the physics cache (".x.pmap") of a triangle mesh: reading
// must refuse what does not check, and what it takes must not crash or
// corrupt the simulation of a ball rolling over the mesh.
//
// The first byte chooses the mode. Odd: the rest is the file as it stands,
// so the header and checksum checks are explored. Even: the rest gets a
// correct checksum appended, so mutations reach the records behind it. The
// seed corpus holds this mesh's own cache, as the game writes it.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "backend/physics/actor.h"
#include "backend/physics/actor_desc.h"
#include "backend/physics/cooking.h"
#include "backend/physics/scene.h"
#include "backend/physics/sdk.h"

namespace {

// A 6 x 6 floor with one raised row of vertices, so the cache holds seams
// of both kinds (flat and bent).
std::shared_ptr<physics::TriangleMesh> floor_mesh() {
    std::vector<physics::Vec3> points;
    std::vector<std::uint32_t> indices;
    const int n = 6;
    for (int z = 0; z <= n; ++z)
        for (int x = 0; x <= n; ++x) points.push_back({float(x), x == 3 ? 0.3f : 0.0f, float(z)});
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            const std::uint32_t a = z * (n + 1) + x, b = a + 1, c = a + n + 1, d = c + 1;
            indices.insert(indices.end(), {a, c, b, b, c, d});
        }
    return physics::cook_triangle_mesh(points, indices);
}

// The cache's own checksum: FNV-1a, 64 bits, little-endian after the body.
void seal(std::vector<std::uint8_t>& bytes) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (std::uint8_t b : bytes) {
        h ^= b;
        h *= 0x100000001b3ull;
    }
    for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<std::uint8_t>(h >> (8 * i)));
}

// A ball dropped on the mesh with the cached seams in use.
void roll_ball(const std::shared_ptr<physics::TriangleMesh>& mesh) {
    physics::Sdk sdk;
    physics::Scene* scene = sdk.create_scene(physics::SceneDesc{});
    physics::ActorDesc ground;
    physics::ShapeDesc shape;
    shape.kind = physics::ShapeKind::mesh;
    shape.mesh = mesh;
    ground.shapes.push_back(shape);
    scene->create_actor(ground);
    physics::ActorDesc ball;
    physics::ShapeDesc sphere;
    sphere.radius = 0.4f;
    ball.shapes.push_back(sphere);
    ball.body = physics::BodyDesc{};
    ball.density = 1.0f;
    ball.pose.t = {1.0f, 0.5f, 3.0f};
    physics::Actor* actor = scene->create_actor(ball);
    if (actor == nullptr) return;
    actor->set_linear_velocity({4.0f, 0.0f, 0.5f});
    for (int i = 0; i < 40; ++i) scene->simulate(0.0125f);
    const physics::Vec3 p = actor->global_position();
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::vector<std::uint8_t> bytes(data + 1, data + size);
    if ((data[0] & 1) == 0) seal(bytes);
    auto mesh = floor_mesh();
    if (mesh == nullptr || !mesh->load_cache(bytes)) return 0;
    if (!mesh->has_edge_info()) __builtin_trap();
    roll_ball(mesh);
    return 0;
}
