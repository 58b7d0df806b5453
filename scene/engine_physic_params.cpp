// The fluid-surface parameters of an object's mesh.

#include <memory>

#include "kernel/interfaces.h"
#include "kernel/results.h"
#include "physic/fluid_surface_params.h"
#include "physic/physic_interface.h"
#include "scene/engine_interface.h"
#include "scene/mesh_part.h"
#include "scene/object_parts.h"

// On RESULT_OK the caller owns the FluidSurfaceParams stored in *out and
// frees it with delete; on every other answer nothing is stored and nothing
// is left to free.
std::uint32_t EngineInterface::create_physic_params(void** out, ObjectParts* parts) {
    if (out == nullptr || parts == nullptr || parts->mesh == nullptr || g_physic == nullptr)
        return RESULT_FAIL;
    // A surface builder sizes its mesh from model 0's counts. The physics
    // has no such builder, so the counts are asked for and not kept.
    [[maybe_unused]] const std::uint32_t vertex_count = parts->mesh->get_vertex_count(0);
    [[maybe_unused]] const std::uint32_t face_count = parts->mesh->get_face_count(0);
    auto record = std::make_unique<FluidSurfaceParams>();
    const std::uint32_t result = g_physic->create_fluid_surface(record.get());
    if (result != RESULT_OK) return result;
    *out = record.release();
    return result;
}
