/*
 * Fits a collision shape to an object's model and stores it as the physic description's actor
 * description. Each builder makes a fresh actor description, adds one shape carrying the material
 * index and hands it over through keep_shape. When the model gives no usable bounds or geometry,
 * the builder stops early, leaves actor_desc as it was and still returns RESULT_OK. The convex
 * builder first looks the model up in a fixed platform table and collides it as a thin slab; other
 * models get the hull of their vertices.
 */
#include "physic/collision_geometry.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <vector>

#include "backend/physics/actor_desc.h"
#include "backend/physics/cooking.h"
#include "kernel/log.h"
#include "kernel/results.h"
#include "physic/physic_desc.h"
#include "physic/pmap_cache.h"
#include "scene/mesh_part.h"

namespace {

// hz and hx are the slab's half extents along z and x, and oy is its base offset.
struct PlatformRow {
    const char* model;
    float hz, hx, oy;
};

// Platforms collide as a slab 0.1 thick whose top lies 2.0 above the model origin.
constexpr PlatformRow PLATFORMS[] = {
    {"data/models/platform_4x4", 2.0f, 2.0f, 0.0f},
    {"data/models/platform_4x8", 2.0f, 4.0f, 0.0f},
    {"data/models/platform_4x12", 2.0f, 6.0f, 0.0f},
    {"data/models/platform_6x6", 3.0f, 3.0f, 0.0f},
    {"data/models/platform_6x8", 3.0f, 4.0f, 1.025f},
    {"data/models/platform_6x12", 3.0f, 6.0f, 0.0f},
    {"data/models/platform_8x8", 4.0f, 4.0f, 0.0f},
    {"data/models/platform_8x12", 4.0f, 6.0f, 0.0f},
    {"data/models/platform_10x12", 5.0f, 6.0f, 0.0f},
    {"data/models/platform_12x12", 6.0f, 6.0f, 0.0f},
};

// A fresh actor description: dynamic with the description's density, static without one.
std::shared_ptr<physics::ActorDesc> new_actor_desc(const PhysicActorDesc& desc) {
    auto actor = std::make_shared<physics::ActorDesc>();
    // A zero density gives no body description, so the actor is static.
    if (desc.density != 0.0f) {
        actor->body = physics::BodyDesc{};
        actor->density = desc.density;
    }
    return actor;
}

physics::ShapeDesc new_shape(const PhysicActorDesc& desc, physics::ShapeKind kind) {
    physics::ShapeDesc s;
    s.kind = kind;
    // Only the low 16 bits of the material index survive the cast.
    s.material = static_cast<std::uint16_t>(desc.material_index);
    return s;
}

// Every builder ends alike: its one shape goes into the actor description, which the physic
// description then keeps.
std::uint32_t keep_shape(PhysicActorDesc* desc, std::shared_ptr<physics::ActorDesc> actor,
                         const physics::ShapeDesc& shape) {
    actor->shapes.push_back(shape);
    desc->actor_desc = std::move(actor);
    return RESULT_OK;
}

// The model's positions and widened indices; false when the mesh part gives none.
bool read_geometry(MeshPart* mesh, std::vector<physics::Vec3>& points,
                   std::vector<std::uint32_t>& indices) {
    // Vertices are read as packed x, y, z float triples, and indices as 16-bit values, three per
    // face, widened to 32 bits for cooking.
    void* index_data = nullptr;
    void* vertex_data = nullptr;
    std::uint32_t vertex_count = 0, face_count = 0;
    if (mesh->get_geometry(&index_data, &vertex_data, &vertex_count, &face_count) != RESULT_OK)
        return false;
    if (!index_data || !vertex_data || vertex_count == 0 || face_count == 0) return false;
    const auto* v = static_cast<const float*>(vertex_data);
    const auto* idx = static_cast<const std::uint16_t*>(index_data);
    points.resize(vertex_count);
    for (std::uint32_t i = 0; i < vertex_count; ++i)
        points[i] = {v[3 * i], v[3 * i + 1], v[3 * i + 2]};
    indices.assign(idx, idx + std::size_t(face_count) * 3);
    return true;
}

std::shared_ptr<physics::TriangleMesh> cook_model_mesh(MeshPart* mesh) {
    std::vector<physics::Vec3> points;
    std::vector<std::uint32_t> indices;
    if (!read_geometry(mesh, points, indices)) return nullptr;
    return physics::cook_triangle_mesh(points, indices);
}

// Backslashes become slashes, letters fold to lower case, and one trailing "_s" is dropped when
// something precedes it: Data\Models\Platform_6x8_S folds to data/models/platform_6x8.
std::string fold_model_name(const std::string& model) {
    std::string s = model;
    for (char& c : s) {
        if (c == '\\') c = '/';
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (s.size() > 2 && s.compare(s.size() - 2, 2, "_s") == 0) s.resize(s.size() - 2);
    return s;
}

}  // namespace

// The outputs are written only on a match.
bool platform_slab(const std::string& model, float* hx, float* hz, float* oy) {
    const std::string folded = fold_model_name(model);
    for (const PlatformRow& row : PLATFORMS) {
        if (folded == row.model) {
            *hx = row.hx;
            *hz = row.hz;
            *oy = row.oy;
            return true;
        }
    }
    return false;
}

std::uint32_t build_sphere_shape(PhysicActorDesc* desc, MeshPart* mesh) {
    auto actor = new_actor_desc(*desc);
    // A dynamic sphere runs one solver iteration.
    if (actor->body) actor->body->solver_iterations = 1;
    if (mesh->get_bounding_sphere(&desc->centre, &desc->radius) != RESULT_OK) return RESULT_OK;
    physics::ShapeDesc s = new_shape(*desc, physics::ShapeKind::sphere);
    s.radius = desc->radius;
    return keep_shape(desc, actor, s);
}

std::uint32_t build_box_shape(PhysicActorDesc* desc, MeshPart* mesh) {
    auto actor = new_actor_desc(*desc);
    // The bounding-sphere call's result is ignored; only the box bounds decide whether a shape is
    // made, and the box gets just half extents, not the bounds' midpoint.
    mesh->get_bounding_sphere(&desc->centre, &desc->radius);
    Vector3 lo, hi;
    if (mesh->get_bounding_box(&lo, &hi) != RESULT_OK) return RESULT_OK;
    physics::ShapeDesc s = new_shape(*desc, physics::ShapeKind::box);
    s.half_extents = {(hi.x - lo.x) * 0.5f, (hi.y - lo.y) * 0.5f, (hi.z - lo.z) * 0.5f};
    return keep_shape(desc, actor, s);
}

std::uint32_t build_convex_shape(PhysicActorDesc* desc, MeshPart* mesh) {
    auto actor = new_actor_desc(*desc);
    mesh->get_bounding_sphere(&desc->centre, &desc->radius);
    std::vector<physics::Vec3> points;
    float hx = 0, hz = 0, oy = 0;
    if (platform_slab(desc->model, &hx, &hz, &oy)) {
        // The slab spans oy+1.9 to oy+2.0 in height, across x plus or minus hx and z plus or minus
        // hz. For platform_6x8, hx 4, hz 3 and oy 1.025 give y from 2.925 to 3.025.
        const float y0 = oy + 1.9f, y1 = oy + 2.0f;
        points = {{-hx, y0, -hz}, {-hx, y0, hz}, {-hx, y1, -hz}, {-hx, y1, hz},
                  {hx, y0, -hz},  {hx, y0, hz},  {hx, y1, -hz},  {hx, y1, hz}};
    } else {
        // Not a platform: the hull of the model itself rather than no collision at all.
        morvel::trace::error("\"%s\" has no platform slab; using the hull of its model",
                             desc->model.c_str());
        std::vector<std::uint32_t> indices;
        // The fallback hull takes every model vertex; the indices are read but not used.
        if (!read_geometry(mesh, points, indices)) return RESULT_OK;
    }
    std::shared_ptr<physics::ConvexMesh> hull = physics::cook_convex(points);
    if (!hull) {
        morvel::trace::error("Could not cook a hull for \"%s\"", desc->model.c_str());
        return RESULT_OK;
    }
    physics::ShapeDesc s = new_shape(*desc, physics::ShapeKind::convex);
    s.convex = hull;
    return keep_shape(desc, actor, s);
}

namespace {

std::uint32_t build_triangle_mesh(PhysicActorDesc* desc, MeshPart* mesh, bool with_cache) {
    auto actor = new_actor_desc(*desc);
    mesh->get_bounding_sphere(&desc->centre, &desc->radius);
    std::shared_ptr<physics::TriangleMesh> cooked = cook_model_mesh(mesh);
    if (!cooked) {
        morvel::trace::error("Could not cook the mesh of \"%s\"", desc->model.c_str());
        return RESULT_OK;
    }
    // The pmap variant alters the cooked mesh through the cache before it is stored.
    if (with_cache) apply_pmap_cache(desc->model, *cooked);
    physics::ShapeDesc s = new_shape(*desc, physics::ShapeKind::mesh);
    s.mesh = cooked;
    return keep_shape(desc, actor, s);
}

}  // namespace

std::uint32_t build_mesh_shape(PhysicActorDesc* desc, MeshPart* mesh) {
    return build_triangle_mesh(desc, mesh, false);
}

std::uint32_t build_pmap_mesh_shape(PhysicActorDesc* desc, MeshPart* mesh) {
    return build_triangle_mesh(desc, mesh, true);
}

// No shape is built: only the bounding sphere is recorded, and actor_desc is left as it was.
std::uint32_t build_custom_shape(PhysicActorDesc* desc, MeshPart* mesh) {
    mesh->get_bounding_sphere(&desc->centre, &desc->radius);
    return RESULT_OK;
}
