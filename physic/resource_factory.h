#pragma once

#include <cstdint>

#include "kernel/results.h"

class Kernel;
class MeshPart;
class ObjectParts;
class ObjectSetup;
class ParticlePart;
class PhysicActorDesc;
class PhysicBody;
class PhysicObject;
struct FontRecord;
struct ModelRecord;
struct SkyBoxRecord;
struct TextureRecord;

// The builder of object parts and resources that the engine keeps twice: one from the physics
// module, one from the render module. Each overrides what it supports; the rest refuse or do
// nothing, so the engine can ask either builder without knowing which one it holds. The defaults
// are inline so that a module implementing this needs no other module's library.
class ResourceFactory {
public:
    virtual ~ResourceFactory() = default;

    virtual std::uint32_t init(Kernel* kernel) = 0;

    virtual std::uint32_t build_collision_shapes(PhysicActorDesc* /*desc*/, MeshPart* /*mesh*/,
                                                 std::uint32_t /*model_index*/) {
        return RESULT_FAIL;
    }
    virtual std::uint32_t create_physic_body(ObjectSetup* /*setup*/, PhysicBody** /*out*/) {
        return RESULT_FAIL;
    }
    virtual std::uint32_t create_sky_box(SkyBoxRecord* /*request*/) { return RESULT_FAIL; }
    virtual std::uint32_t load_model(ModelRecord* /*request*/) { return RESULT_FAIL; }
    virtual std::uint32_t load_texture(TextureRecord* /*request*/) { return RESULT_FAIL; }
    virtual std::uint32_t create_font(FontRecord* /*request*/) { return RESULT_FAIL; }
    // Answers the number of objects made (0 from a builder that makes none).
    // Each builder owns the parts it makes until they are given back, and
    // frees the rest with itself.
    virtual std::uint32_t create_physic_object(PhysicObject** /*out*/) { return 0; }
    virtual void create_particle_part(ParticlePart** /*out*/) {}
    virtual void create_mesh_part(MeshPart** /*out*/) {}
    // Frees the parts of the record that this builder made and clears their
    // pointers; parts made elsewhere are left alone.
    virtual void release_parts(ObjectParts* /*parts*/) {}
};
