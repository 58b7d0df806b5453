#pragma once
// The description an object is built from: its type, transform, model with
// render materials, physic description, properties and the set-ups of its
// further parts.

#include <cstdint>
#include <string>
#include <vector>

#include "scene/engine_record.h"
#include "scene/matrix4.h"

class PhysicActorDesc;
class PropertyMap;

// One render material of a model, in the model's material order.
struct RenderMaterialDesc {
    std::string material_type;  // a render material type name, "ZOREL_RENDER_MATERIAL_..."
    std::string diffuse_map;    // relative to the level folder, e.g. "\textures\stone.png"
};

class ObjectSetup : public EngineRecord {
public:
    ObjectSetup() { matrix4_identity(&transform); }

    std::uint32_t type_id = 0;       // set from type_name when the object is built
    std::uint16_t part_index = 0;    // children are numbered 1, 2, ... in order
    std::uint16_t object_id = 0;     // the object's id within its level
    std::uint8_t respawn = 0;        // put back at its start after a fall
    std::uint32_t dynamic_mode = 3;  // 3 not given, 1 "false", 2 "true"
    std::string type_name;           // "ACTOR_..." or "BLOCK_..."
    std::string object_type;
    Matrix4 transform;  // a child's is relative to its parent until its parts are set up
    std::string mesh_file;
    std::vector<RenderMaterialDesc*> materials;  // not owned
    std::uint32_t* effect_count = nullptr;       // not owned
    PhysicActorDesc* physic = nullptr;           // not owned
    PropertyMap* properties = nullptr;           // not owned
    std::vector<ObjectSetup*> children;          // not owned
};
