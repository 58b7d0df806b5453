#pragma once
// Collision shapes fitted to an object's model. Each builder leaves an actor description with
// its shapes in the physic description (or nothing, when the model gives no geometry).

#include <cstdint>
#include <string>

class MeshPart;
class PhysicActorDesc;

std::uint32_t build_sphere_shape(PhysicActorDesc* desc, MeshPart* mesh);
std::uint32_t build_box_shape(PhysicActorDesc* desc, MeshPart* mesh);
std::uint32_t build_convex_shape(PhysicActorDesc* desc, MeshPart* mesh);
std::uint32_t build_mesh_shape(PhysicActorDesc* desc, MeshPart* mesh);
std::uint32_t build_pmap_mesh_shape(PhysicActorDesc* desc, MeshPart* mesh);
std::uint32_t build_custom_shape(PhysicActorDesc* desc, MeshPart* mesh);

// The platform slab of a model: half extents along x and z and the slab's base offset; false
// for a model that is not a platform. Separators, case and a trailing "_s" do not matter.
bool platform_slab(const std::string& model, float* hx, float* hz, float* oy);
