#pragma once
// The render part of an object: one model per object part with its tints.
// Rendering implements the geometry operations; physics uses them to fit
// collision shapes.

#include <cstdint>

#include "scene/matrix4.h"

class ModelHandle;
class ObjectParts;

struct ColourRGBA {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;
};

struct MeshEntry {
    ModelHandle* model = nullptr;
    ColourRGBA* colours = nullptr;  // one tint per material of the model
};

class MeshPart {
public:
    MeshPart() = default;
    MeshPart(const MeshPart&) = delete;
    MeshPart& operator=(const MeshPart&) = delete;
    virtual ~MeshPart();

    virtual std::uint32_t build(std::uint32_t model_index) = 0;
    virtual void release() = 0;
    virtual std::uint32_t get_geometry(void** indices, void** vertices, std::uint32_t* vertex_count,
                                       std::uint32_t* face_count) = 0;
    virtual std::uint32_t get_vertex_count(std::uint32_t model_index) = 0;
    virtual std::uint32_t get_face_count(std::uint32_t model_index) = 0;
    virtual std::uint32_t get_bounding_box(Vector3* min, Vector3* max) = 0;
    virtual std::uint32_t get_bounding_sphere(Vector3* centre, float* radius) = 0;

    // Gives part `part` the model with one white tint per material; RESULT_FAIL
    // for a part beyond the count or no model.
    std::uint32_t set_model(ModelHandle* model, std::uint32_t part);
    // Sizes the entries and transforms to the owner's parts.
    void attach(ObjectParts* parts);

    ObjectParts* owner = nullptr;
    std::uint32_t count = 0;
    MeshEntry* entries = nullptr;   // owned
    Matrix4* transforms = nullptr;  // owned, identity until drawn
};
