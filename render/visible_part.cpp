/*
 * Supplies the steps of the per-part draw walk. These pick visible actors, work out the rope
 * stretch, cull each part's bounding sphere, and fill a VisiblePart with the transform, scale and
 * mesh a draw needs. for_each_visible_part calls part_stretch once per object, takes its bound
 * from drawable_part_count, then calls visible_part for each index.
 */
#include "render/visible_part.h"

#include <algorithm>
#include <cmath>

#include "physic/physic_desc.h"
#include "render/cloth_grid.h"
#include "render/part_bounds.h"
#include "render/render_handles.h"
#include "render/view_frustum.h"
#include "scene/actor.h"
#include "scene/mesh_part.h"
#include "scene/object_parts.h"
#include "scene/object_setup.h"

namespace {

// Ropes of this type are drawn from a unit model stretched to their length.
constexpr const char* STRETCHED_ROPE = "ACTOR_ROPE_MEDIUM_MEDIUM";

// The distance between the end points of the rope's description.
float rope_length(const ObjectSetup& setup) {
    auto* rope = dynamic_cast<const PhysicRopeDesc*>(setup.physic);
    // A rope setup without a rope description counts as length 1, so its model still stretches by
    // ROPE_MODEL_STRETCH.
    if (rope == nullptr) return 1.0f;
    return vector3_length(vector3_sub(rope->end_point, rope->start_point));
}

}  // namespace

Actor* visible_actor(EngineObject* object) {
    auto* actor = dynamic_cast<Actor*>(object);
    if (actor == nullptr || !actor->is_visible() || actor->parts == nullptr) return nullptr;
    return actor;
}

bool take_cloth_sail(ObjectParts& parts, ClothGrid& cloth) {
    const ObjectSetup* setup = parts.get_setup(0);
    if (setup == nullptr || setup->type_id != ACTOR_CLOTH_SAIL) return false;
    cloth.copy_part_transforms(parts);
    return true;
}

PartStretch part_stretch(const ObjectParts& parts, float rope_cull_scale) {
    PartStretch stretch;
    const ObjectSetup* setup = parts.get_setup(0);
    if (setup != nullptr && setup->type_name == STRETCHED_ROPE) {
        const float length = rope_length(*setup);
        stretch.model = ROPE_MODEL_STRETCH * length;
        // For a rope 5 long, the model's z scale is 1.28 x 5 = 6.4, and the culling sphere grows
        // by 5 x rope_cull_scale.
        stretch.cull = rope_cull_scale * length;
    }
    return stretch;
}

Vector3 part_sphere_position(const ObjectParts& parts, std::uint32_t p, Vector3* offset,
                             float* radius) {
    part_bounding_sphere(parts, offset, radius, p);
    return vector3_add(matrix4_translation_of(&parts.world_transforms[p]), *offset);
}

std::uint32_t drawable_part_count(const ObjectParts& parts) {
    // Taking the smallest of the three counts keeps p in range for both world_transforms and
    // part_scales. The mesh entries are checked per part in visible_part.
    return std::min({parts.part_count, static_cast<std::uint32_t>(parts.world_transforms.size()),
                     static_cast<std::uint32_t>(parts.part_scales.size())});
}

bool visible_part(ObjectParts& parts, std::uint32_t p, const PartStretch& stretch,
                  const ViewFrustum& frustum, VisiblePart* out) {
    Vector3 centre;
    float radius = 0.0f;
    const Vector3 at = part_sphere_position(parts, p, &centre, &radius);
    const float s = parts.part_scales[p];
    // The frustum test comes before any mesh lookup. A part of scale 2 with radius 0.5 and no
    // stretch is tested with radius 1.
    if (!frustum.contains_sphere(at.x, at.y, at.z, stretch.cull * s * radius)) return false;
    const MeshPart* mesh_part = parts.mesh;
    if (mesh_part == nullptr || p >= mesh_part->count || mesh_part->entries == nullptr)
        return false;
    const MeshEntry& entry = mesh_part->entries[p];
    gpu::Mesh* mesh = model_mesh(entry.model);
    if (mesh == nullptr) return false;
    // `out` is written only here, so on false it keeps what it held before.
    out->world = &parts.world_transforms[p];
    matrix4_scaling(&out->scale, s, s, stretch.model * s);
    out->entry = &entry;
    out->mesh = mesh;
    return true;
}

bool part_model_sphere(const VisiblePart& part, Vector3* centre, float* radius) {
    gpu::Vector3 c;
    float r = 0.0f;
    if (!model_bounds(part.entry->model, &c, &r)) return false;
    Matrix4 m;
    matrix4_multiply(&m, &part.scale, part.world);
    *centre = vector3_transform_coord(Vector3(c.x, c.y, c.z), &m);
    *radius = r * matrix4_max_axis_scale(&m);
    return true;
}

Vector3 object_position(EngineObject& object) {
    Vector3 p;
    object.get_position(&p.x, &p.y, &p.z, 0);
    return p;
}
