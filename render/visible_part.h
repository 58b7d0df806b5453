#pragma once
// The walk over an object's parts that the render paths draw with: a part is
// drawn when it has a model and its collision sphere reaches into the view
// frustum. Ropes of one type are drawn from a unit model stretched to their
// length.

#include <cstddef>
#include <cstdint>

#include "kernel/core_interface.h"
#include "kernel/interfaces.h"
#include "scene/actor.h"
#include "scene/matrix4.h"
#include "scene/object_parts.h"

class Actor;
class ClothGrid;
class EngineObject;
class ObjectParts;
class ViewFrustum;
struct MeshEntry;

namespace gpu {
class Mesh;
}

// The unit rope model is this much shorter than the rope it stands for.
constexpr float ROPE_MODEL_STRETCH = 1.28f;

// A part that is drawn: its world transform, the scale it is drawn with, its
// model entry and the model's mesh.
struct VisiblePart {
    const Matrix4* world = nullptr;
    Matrix4 scale;
    const MeshEntry* entry = nullptr;
    gpu::Mesh* mesh = nullptr;
};

// How far an object's parts are stretched along z: the model, and the
// collision sphere it is culled with. 1 for everything but stretched ropes.
struct PartStretch {
    float model = 1.0f;
    float cull = 1.0f;
};

// The actor when it is visible and has parts, else null.
Actor* visible_actor(EngineObject* object);

// True for the cloth sail's parts, whose transforms then go to the cloth:
// the sail is drawn as the cloth grid, not part by part.
bool take_cloth_sail(ObjectParts& parts, ClothGrid& cloth);

// The stretch of an object's parts. A stretched rope's culling sphere grows
// with its length times `rope_cull_scale` (the render paths differ here).
PartStretch part_stretch(const ObjectParts& parts, float rope_cull_scale);

// Where part p's collision sphere is in the world: the part's origin plus
// `offset` (not rotated with the part). `offset` and `radius` as
// part_bounding_sphere gives them, untouched when it has none.
Vector3 part_sphere_position(const ObjectParts& parts, std::uint32_t p, Vector3* offset,
                             float* radius);

// How many parts have both a world transform and a scale to draw with.
std::uint32_t drawable_part_count(const ObjectParts& parts);

// Fills `out` when part p has a model and its collision sphere reaches into the frustum.
bool visible_part(ObjectParts& parts, std::uint32_t p, const PartStretch& stretch,
                  const ViewFrustum& frustum, VisiblePart* out);

// Calls `draw` with every visible part of the object, in part order.
template <class Draw>
void for_each_visible_part(ObjectParts& parts, const ViewFrustum& frustum, float rope_cull_scale,
                           Draw&& draw) {
    const PartStretch stretch = part_stretch(parts, rope_cull_scale);
    const std::uint32_t count = drawable_part_count(parts);
    VisiblePart part;
    for (std::uint32_t p = 0; p < count; ++p) {
        if (visible_part(parts, p, stretch, frustum, &part))
            draw(static_cast<const VisiblePart&>(part));
    }
}

// Where the object is in the world.
Vector3 object_position(EngineObject& object);

// Calls `draw` with every visible part of every visible object of the scene,
// in the core's order. With `mark_drawn` each object's `part_flags` end up 1
// for the parts drawn and 0 for the others.
template <class Draw>
void for_each_visible_scene_part(const ViewFrustum& frustum, float rope_cull_scale, Draw&& draw,
                                 bool mark_drawn = false) {
    if (g_core == nullptr) return;
    g_core->begin_iteration();
    while (EngineObject* object = g_core->next_object()) {
        Actor* actor = visible_actor(object);
        if (actor == nullptr) continue;
        ObjectParts& parts = *actor->parts;
        if (mark_drawn) parts.part_flags.assign(parts.part_flags.size(), 0);
        for_each_visible_part(parts, frustum, rope_cull_scale, [&](const VisiblePart& part) {
            if (mark_drawn) {
                const auto i = static_cast<std::size_t>(part.world - parts.world_transforms.data());
                if (i < parts.part_flags.size()) parts.part_flags[i] = 1;
            }
            draw(part);
        });
    }
}

// A sphere around everything the part draws, in the world: its model's
// bounds carried by the part's scale and world transform. False when the
// model has no bounds.
bool part_model_sphere(const VisiblePart& part, Vector3* centre, float* radius);
